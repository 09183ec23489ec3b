#include "manager/store/Schema.h"

#include "manager/store/StoreError.h"
#include "shared/TextCut.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace Schema {
namespace {

using T = Type;

Column text(const char *name, int width)
{
    return {QString::fromUtf8(name), T::Text, width};
}
Column col(const char *name, Type type)
{
    return {QString::fromUtf8(name), type, 0};
}

Index index(const char *name, std::initializer_list<IndexColumn> columns)
{
    return {QString::fromUtf8(name), QList<IndexColumn>(columns)};
}
IndexColumn asc(const char *c)
{
    return {QString::fromUtf8(c), false};
}
IndexColumn desc(const char *c)
{
    return {QString::fromUtf8(c), true};
}

QList<Table> tournamentTables()
{
    Table turnier{QStringLiteral("Turnier"),
                  {text("Name", 50), text("Veranstalter", 50), col("Dauer", T::Word),
                   col("Klassen", T::Memo), col("Bogen", T::Memo), col("AnzZiele", T::Word),
                   col("Ziele", T::Memo)},
                  {}};
    Table schuetze{QStringLiteral("Schütze"),
                   {col("ID", T::AutoInc), text("Name", 50), text("Verein", 50), text("Klasse", 20),
                    text("Bogen", 20), col("AnwTage", T::Word), col("Gruppe", T::Word),
                    col("Platz", T::Word), col("Punkte1", T::Int), col("Punkte2", T::Int),
                    col("PunkteGes", T::Int), col("Kill", T::Int64), col("Körper", T::Int64),
                    col("Wertung", T::Float), col("SZ_Druck1", T::Bool), col("SZ_Druck2", T::Bool)},
                   {index("ByName", {asc("Name"), asc("Gruppe")}),
                    index("ByWertung", {desc("Wertung"), asc("Name")}),
                    index("ByBogen", {asc("Bogen"), asc("Name")}),
                    index("ByKlasse", {asc("Klasse"), asc("Name")}),
                    index("ByVerein", {asc("Verein"), asc("Name")}),
                    index("ByGruppe", {asc("Gruppe"), asc("Name")}),
                    index("ByAnwTage", {asc("AnwTage"), asc("Name")}), index("ByID", {asc("ID")})}};
    Table punkte{QStringLiteral("Punkte"),
                 {col("ID", T::Int), col("Nr", T::Int), col("Tag1", T::Int), col("Tag2", T::Int)},
                 {index("PunkteByID", {asc("ID")})}};
    return {turnier, schuetze, punkte};
}

QList<Table> configTables()
{
    QList<Column> cfg;
    for (const char *key :
         {"Main", "Neu", "Anmeldung", "Gruppe", "Karten", "Punkte", "Auswertung"}) {
        const QString k = QString::fromUtf8(key);
        cfg << Column{k + "X", T::Word, 0} << Column{k + "Y", T::Word, 0}
            << Column{k + "State", T::Int, 0};
    }
    cfg << col("Schriftgröße", T::Int);
    Table config{QStringLiteral("cfg"), cfg, {}};
    Table pool{QStringLiteral("Pool"),
               {text("Name", 50), text("Verein", 50), text("Klasse", 10), text("Bogen", 10)},
               {index("Name", {asc("Name")})}};
    Table defaults{QStringLiteral("Einstellungen"),
                   {text("Name", 50), text("Veranstalter", 50), col("Dauer", T::Word),
                    col("Klassen", T::Memo), col("Bogen", T::Memo), col("AnzZiele", T::Word),
                    col("Ziele", T::Memo)},
                   {}};
    return {config, pool, defaults};
}

QList<Table> stationTables()
{
    Table schuetze{QStringLiteral("Schütze"),
                   {col("ID", T::Word), text("Name", 50), col("Gruppe", T::Word)},
                   {index("ByID", {asc("ID")}), index("ByName", {asc("Name")}),
                    index("ByGruppe", {asc("Gruppe")})}};
    return {schuetze};
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString columnSql(const Column &c)
{
    const QString q = quoted(c.name);
    switch (c.type) {
    case T::Text:
        return q + QStringLiteral(" TEXT(%1)").arg(c.width);
    case T::Memo:
        return q + QStringLiteral(" TEXT");
    case T::Word:
        // "Dauer" takes 1 or 2; every other word column the unsigned 16-bit range.
        if (c.name == QLatin1String("Dauer"))
            return q + QStringLiteral(" INTEGER CHECK (%1 BETWEEN 0 AND 2)").arg(q);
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
    for (const Column &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

const QList<Table> &tables(Kind kind)
{
    static const QList<Table> tournament = tournamentTables();
    static const QList<Table> config = configTables();
    static const QList<Table> station = stationTables();
    switch (kind) {
    case Kind::Tournament:
        return tournament;
    case Kind::Config:
        return config;
    case Kind::Station:
        break;
    }
    return station;
}

const Table &table(Kind kind, const QString &name)
{
    for (const Table &t : tables(kind))
        if (t.name == name)
            return t;
    throw std::logic_error("unknown table");
}

QStringList requiredTables(Kind kind)
{
    QStringList names;
    for (const Table &t : tables(kind))
        names << t.name;
    return names;
}

void create(QSqlDatabase &db, Kind kind)
{
    QSqlQuery q(db);
    for (const Table &t : tables(kind)) {
        QStringList cols;
        for (const Column &c : t.columns)
            cols << columnSql(c);
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), cols.join(", "))))
            throw StoreError(q.lastError().text());
        for (const Index &i : t.indexes) {
            QStringList parts;
            for (const IndexColumn &ic : i.columns) {
                // Text keys compare without regard to case, as the lists show them.
                QString part = quoted(ic.column);
                if (isTextColumn(t, ic.column))
                    part += QStringLiteral(" COLLATE NOCASE");
                parts << part + (ic.descending ? QStringLiteral(" DESC") : QString());
            }
            if (!q.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(quoted(i.name), quoted(t.name), parts.join(", "))))
                throw StoreError(q.lastError().text());
        }
    }
}

QString cut(const Column &column, const QString &text)
{
    if (column.type != T::Text)
        return text;
    return TextCut::left(text, column.width);
}

QString storedIndexName(const QString &table, const QString &indexName)
{
    if (table == QLatin1String("Punkte") && indexName == QLatin1String("ByID"))
        return QStringLiteral("PunkteByID");
    return indexName;
}

} // namespace Schema
