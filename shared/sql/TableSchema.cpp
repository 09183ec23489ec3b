/*
 * Turns table descriptions into SQLite tables and indexes, and writes empty database files from
 * them. create builds and runs the SQL, throwing StoreError at the first statement that fails;
 * writeTemplate runs it on a temporary file and replaces the target only after success. cut
 * applies the declared text widths, which SQLite does not enforce.
 */
#include "shared/sql/TableSchema.h"

#include "shared/TextCut.h"
#include "shared/sql/EngineText.h"
#include "shared/sql/StoreError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace TableSchema {
namespace {

using T = Type;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString columnSql(const Column &c)
{
    const QString q = quoted(c.name);
    switch (c.type) {
    case T::Text:
        // SQLite accepts the width as part of the type name but stores longer texts all the same;
        // cut does the shortening.
        return q + QStringLiteral(" TEXT(%1)").arg(c.width);
    case T::Memo:
        return q + QStringLiteral(" TEXT");
    case T::Word:
        // "Dauer" takes 1 or 2; every other word column the unsigned 16-bit range.
        if (c.name == QLatin1String("Dauer"))
            return q + QStringLiteral(" INTEGER CHECK (%1 BETWEEN 0 AND 2)").arg(q);
        // An SQLite integer holds up to 64 bits, so the narrower range has to come from the CHECK:
        // 65536 is refused, while NULL passes.
        return q + QStringLiteral(" INTEGER CHECK (%1 BETWEEN 0 AND 65535)").arg(q);
    case T::Int:
        return q + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(q);
    case T::Int64:
        return q + QStringLiteral(" INTEGER");
    case T::Float:
        return q + QStringLiteral(" REAL");
    case T::Bool:
        return q + QStringLiteral(" BOOLEAN CHECK (%1 IN (0, 1))").arg(q);
    case T::AutoInc:
        // AUTOINCREMENT keeps the number of a deleted row from being given out again.
        return q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return q;
}

bool isTextColumn(const Table &t, const QString &name)
{
    const Column *c = t.column(name);
    return c && (c->type == T::Text || c->type == T::Memo);
}

} // namespace

const Column *Table::column(const QString &n) const
{
    // The match is exact, including case. The pointer leads into this table's own list, so it is
    // valid only while that list stays unchanged.
    for (const Column &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

Column text(const char *name, int width)
{
    return {QString::fromUtf8(name), T::Text, width};
}

Column column(const char *name, Type type)
{
    return {QString::fromUtf8(name), type, 0};
}

IndexColumn ascending(const char *column)
{
    return {QString::fromUtf8(column), false};
}

IndexColumn descending(const char *column)
{
    return {QString::fromUtf8(column), true};
}

Index index(const char *name, std::initializer_list<IndexColumn> columns)
{
    return {QString::fromUtf8(name), QList<IndexColumn>(columns)};
}

void create(QSqlDatabase &db, const QList<Table> &tables)
{
    QSqlQuery q(db);
    for (const Table &t : tables) {
        QStringList cols;
        for (const Column &c : t.columns)
            cols << columnSql(c);
        // No transaction is opened here: after a failure the tables already made remain unless the
        // caller began one.
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), cols.join(", "))))
            throw StoreError(EngineText::german(q.lastError()));
        for (const Index &i : t.indexes) {
            QStringList parts;
            for (const IndexColumn &ic : i.columns) {
                // Text keys compare without regard to case, as the lists show them.
                QString part = quoted(ic.column);
                if (isTextColumn(t, ic.column))
                    part += QStringLiteral(" COLLATE NOCASE");
                // A descending text column Name becomes "Name" COLLATE NOCASE DESC; the collation
                // has to come before the direction.
                parts << part + (ic.descending ? QStringLiteral(" DESC") : QString());
            }
            if (!q.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(quoted(i.name), quoted(t.name), parts.join(", "))))
                throw StoreError(EngineText::german(q.lastError()));
        }
    }
}

bool writeTemplate(const QString &path, const QList<Table> &tables)
{
    const QString temp = path + QStringLiteral(".tmp");
    // Tables in a leftover temporary file would make CREATE TABLE fail.
    QFile::remove(temp);
    bool ok = false;
    {
        // The target path doubles as the connection's name. The inner block makes sure db is gone
        // before removeDatabase, which warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(temp);
        if (db.open()) {
            try {
                create(db, tables);
                ok = true;
            } catch (const StoreError &e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.message()));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(path);
    // On failure the existing target has not been touched.
    if (!ok)
        return false;
    // QFile::rename does not overwrite, so the old file must go first.
    QFile::remove(path);
    return QFile::rename(temp, path);
}

QString cut(const Column &column, const QString &text)
{
    // Only Text columns carry a width. The others made by column() have 0, and cutting a memo to
    // that would empty it.
    if (column.type != T::Text)
        return text;
    return TextCut::left(text, column.width);
}

} // namespace TableSchema
