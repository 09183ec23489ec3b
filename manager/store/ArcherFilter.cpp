/*
 * Turns a list of conditions into the text of a WHERE clause and a list of bind values that keeps
 * step with it. The conditions are joined with AND.
 */
#include "manager/store/ArcherFilter.h"

#include "manager/store/Schema.h"

#include <QStringList>
#include <stdexcept>

namespace ArcherFilters {
namespace {

const char *sqlOperator(ArcherCondition::Op op)
{
    switch (op) {
    case ArcherCondition::Op::Equal:
        return "=";
    case ArcherCondition::Op::NotEqual:
        return "<>";
    case ArcherCondition::Op::Greater:
        return ">";
    case ArcherCondition::Op::Less:
        return "<";
    }
    return "=";
}

} // namespace

QString whereClause(const ArcherFilter &filter, QVariantList &binds)
{
    if (filter.isEmpty())
        return {};
    static const Schema::Table &table =
        Schema::table(Schema::Kind::Tournament, QStringLiteral("Schütze"));
    QStringList parts;
    for (const ArcherCondition &c : filter) {
        // Column names come from the program, never from the user; checking them against the
        // schema keeps it that way.
        if (!table.column(c.column))
            throw std::logic_error("filter on an unknown column");
        // Text and value are added in the same pass, so placeholders and binds line up: Op::Less
        // on column C gives `"C" < ?`. Values already in binds must belong to placeholders earlier
        // in the statement.
        parts << QStringLiteral("\"%1\" %2 ?").arg(c.column, QLatin1String(sqlOperator(c.op)));
        binds << c.value;
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace ArcherFilters
