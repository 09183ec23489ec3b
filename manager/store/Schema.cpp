/*
 * Builds the table descriptions of both databases from code and serves them from two lists that
 * live as long as the program. Lookup by name, the list of required tables and the creation of a
 * new database all go through tables(), so a table added in one of the builder functions reaches
 * all three.
 */
#include "manager/store/Schema.h"

#include "manager/store/StoreError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace Schema {
namespace {

using T = Type;
using TableSchema::index;
using TableSchema::text;

Column col(const char *name, Type type)
{
    return TableSchema::column(name, type);
}
IndexColumn asc(const char *c)
{
    return TableSchema::ascending(c);
}
IndexColumn desc(const char *c)
{
    return TableSchema::descending(c);
}

QList<Table> tournamentTables()
{
    Table turnier{QStringLiteral("Turnier"),
                  {text("Name", 50), text("Veranstalter", 50), col("Dauer", T::Word),
                   col("Klassen", T::Memo), col("Bogen", T::Memo), col("AnzZiele", T::Word),
                   col("Ziele", T::Memo)},
                  {}};
    // Kill and Körper are 64 bits wide like the matching fields of Archer. The four text widths
    // given here are also the ones TournamentFile cuts to before it inserts an archer.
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
                 // The archer's whole number, as Schütze keeps it: rows of an archer beyond 32 bits
                 // must not be refused or land on another one.
                 {col("ID", T::Int64), col("Nr", T::Int), col("Tag1", T::Int), col("Tag2", T::Int)},
                 {index("PunkteByID", {asc("ID")})}};
    return {turnier, schuetze, punkte};
}

// The cfg columns are generated: each window key gives three, so "Main" becomes MainX, MainY and
// MainState, and seven keys give 21 columns before the font size is added.
QList<Table> configTables()
{
    QList<Column> cfg;
    for (const char *key :
         {"Main", "Neu", "Anmeldung", "Gruppe", "Karten", "Punkte", "Auswertung"}) {
        const QString k = QString::fromUtf8(key);
        // Built as Column directly because these names are put together as QString, while col()
        // takes a plain C string.
        cfg << Column{k + "X", T::Word, 0} << Column{k + "Y", T::Word, 0}
            << Column{k + "State", T::Int, 0};
    }
    cfg << col("Schriftgröße", T::Int);
    Table config{QStringLiteral("cfg"), cfg, {}};
    // Class and bow as wide as the archer's own columns, so a pool entry always fills in again.
    // Older files declare 10; SQLite keeps whatever the program writes, so they work alike.
    Table pool{QStringLiteral("Pool"),
               {text("Name", 50), text("Verein", 50), text("Klasse", 20), text("Bogen", 20)},
               {index("Name", {asc("Name")})}};
    Table defaults{QStringLiteral("Einstellungen"),
                   {text("Name", 50), text("Veranstalter", 50), col("Dauer", T::Word),
                    col("Klassen", T::Memo), col("Bogen", T::Memo), col("AnzZiele", T::Word),
                    col("Ziele", T::Memo)},
                   {}};
    return {config, pool, defaults};
}

} // namespace

const QList<Table> &tables(Kind kind)
{
    // Both lists are built on the first call, whichever kind is asked for, and are const from then
    // on. Callers may therefore keep references and pointers into them, as
    // TournamentFile::insertArcher does with its columns.
    static const QList<Table> tournament = tournamentTables();
    static const QList<Table> config = configTables();
    return kind == Kind::Tournament ? tournament : config;
}

// The comparison is exact, including case. An unknown name throws instead of returning a fallback,
// so the reference always belongs to one of the lists in tables().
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
    TableSchema::create(db, tables(kind));
}

// SQLite keeps index names unique across the whole database, and Schütze already has a ByID. The
// name returned here must stay equal to the one tournamentTables() gives the index of Punkte.
QString storedIndexName(const QString &table, const QString &indexName)
{
    if (table == QLatin1String("Punkte") && indexName == QLatin1String("ByID"))
        return QStringLiteral("PunkteByID");
    return indexName;
}

} // namespace Schema
