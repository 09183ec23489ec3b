/*
 * Moves group accesses and score entries between C++ structs and two SQLite tables. Reads first
 * ask exist and come back empty without the tables; writes open a transaction, call create and
 * then store, so new tables and their first rows are committed together. These transactions nest,
 * and the inner ones join the outermost. Accesses replace one another, while entries are only ever
 * appended here.
 */
#include "manager/store/PhoneScoringTables.h"

#include "manager/store/Database.h"

#include <QSqlQuery>

namespace PhoneScoringTables {
namespace {

struct SourceName {
    ScoreEntry::Source source;
    const char *text;
};
// These texts are what the Quelle column holds, used for both writing and reading. Changing one
// makes rows already stored with the old text read as Unknown.
constexpr SourceName kSources[] = {{ScoreEntry::Source::Phone, "Handy"},
                                   {ScoreEntry::Source::Desk, "Pult"},
                                   {ScoreEntry::Source::Card, "Karte"},
                                   {ScoreEntry::Source::CardDeleted, "Karte gelöscht"}};

QString sourceText(ScoreEntry::Source s)
{
    for (const SourceName &n : kSources)
        if (n.source == s)
            return QString::fromUtf8(n.text);
    return {};
}

// A source this program does not know (written by another one) is read as such, so that no
// rule takes it for a phone's value or a card's total.
ScoreEntry::Source sourceOf(const QString &text)
{
    for (const SourceName &n : kSources)
        if (text == QString::fromUtf8(n.text))
            return n.source;
    return ScoreEntry::Source::Unknown;
}

// Reads by position, so the indexes must follow the column order of kEntryColumns.
ScoreEntry readEntry(const QSqlQuery &q)
{
    ScoreEntry e;
    e.rowId = q.value(0).toLongLong();
    e.entry = q.value(1).toString();
    e.archer = q.value(2).toLongLong();
    e.tag = q.value(3).toInt();
    // NULL leaves nr empty; toInt alone would turn it into 0 and lose the difference between no
    // target and a number.
    if (!q.value(4).isNull())
        e.nr = q.value(4).toInt();
    e.wert = q.value(5).toInt();
    e.zeit = QDateTime::fromString(q.value(6).toString(), Qt::ISODateWithMs);
    e.source = sourceOf(q.value(7).toString());
    e.device = q.value(8).toString();
    return e;
}

const QString kEntryColumns = QStringLiteral("SELECT rowid, \"Eintrag\", \"ID\", \"Tag\", \"Nr\", "
                                             "\"Wert\", \"Zeit\", \"Quelle\", \"Gerät\" FROM "
                                             "\"Einträge\"");

} // namespace

// Both tables must be there: with just one the count is 1 and the answer is false, so create goes
// on and its IF NOT EXISTS adds the other.
bool exist(Database &db)
{
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"),
                {kAccessTable, kEntryTable});
    return q.next() && q.value(0).toInt() == 2;
}

void create(Database &db)
{
    if (exist(db))
        return;
    db.transaction([&] {
        // The primary key allows one access per group and day, and UNIQUE on Token means a token
        // leads to at most one of them.
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zugänge\" (\"Gruppe\" INTEGER NOT "
                               "NULL, \"Tag\" INTEGER NOT NULL, \"Token\" TEXT NOT NULL UNIQUE, "
                               "PRIMARY KEY (\"Gruppe\", \"Tag\"))"));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Einträge\" (\"Eintrag\" TEXT NOT NULL "
                               "UNIQUE, \"ID\" INTEGER NOT NULL, \"Tag\" INTEGER NOT NULL, \"Nr\" "
                               "INTEGER, \"Wert\" INTEGER NOT NULL, \"Zeit\" TEXT NOT NULL, "
                               "\"Quelle\" TEXT NOT NULL, \"Gerät\" TEXT)"));
        // Serves the lookup by archer and day in entries.
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"EinträgeByID\" ON \"Einträge\" "
                               "(\"ID\", \"Tag\")"));
    });
}

QList<GroupAccess> accesses(Database &db)
{
    QList<GroupAccess> list;
    if (!exist(db))
        return list;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT \"Gruppe\", \"Tag\", \"Token\" FROM \"Zugänge\" ORDER BY \"Gruppe\", \"Tag\""));
    while (q.next())
        list << GroupAccess{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    return list;
}

std::optional<GroupAccess> accessByToken(Database &db, const QString &token)
{
    if (token.isEmpty() || !exist(db))
        return std::nullopt;
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "SELECT \"Gruppe\", \"Tag\", \"Token\" FROM \"Zugänge\" WHERE \"Token\" = ?"),
                {token});
    if (!q.next())
        return std::nullopt;
    return GroupAccess{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
}

// OR REPLACE removes every row that clashes with the new one, by group and day or by token. With
// group 1, day 1, token "x" stored, adding group 2, day 1, token "x" drops group 1's row. An empty
// list returns before create, so no tables are made for it.
void storeAccesses(Database &db, const QList<GroupAccess> &list)
{
    if (list.isEmpty())
        return;
    db.transaction([&] {
        create(db);
        for (const GroupAccess &a : list)
            db.exec(QStringLiteral("INSERT OR REPLACE INTO \"Zugänge\" (\"Gruppe\", \"Tag\", "
                                   "\"Token\") VALUES (?, ?, ?)"),
                    {a.gruppe, a.tag, a.token});
    });
}

// Clearing and storing share one transaction, so a failure in between brings the old accesses
// back. The tables must exist before the DELETE; an empty list therefore still creates them and
// leaves no access at all.
void replaceAccesses(Database &db, const QList<GroupAccess> &list)
{
    db.transaction([&] {
        create(db);
        db.exec(QStringLiteral("DELETE FROM \"Zugänge\""));
        storeAccesses(db, list);
    });
}

bool hasEntry(Database &db, const QString &entry)
{
    if (!exist(db))
        return false;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT 1 FROM \"Einträge\" WHERE \"Eintrag\" = ?"), {entry});
    return q.next();
}

// A plain INSERT, unlike the one for accesses: an id already stored breaks the UNIQUE rule on
// Eintrag and throws, so a repeated entry has to be recognised with hasEntry beforehand. The time
// is written in UTC with milliseconds: 14:30 at two hours ahead of UTC is stored as 12:30.
void addEntry(Database &db, const ScoreEntry &e)
{
    db.transaction([&] {
        create(db);
        db.exec(QStringLiteral("INSERT INTO \"Einträge\" (\"Eintrag\", \"ID\", \"Tag\", \"Nr\", "
                               "\"Wert\", \"Zeit\", \"Quelle\", \"Gerät\") VALUES (?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                {e.entry, e.archer, e.tag, e.nr ? QVariant(*e.nr) : QVariant(), e.wert,
                 e.zeit.toUTC().toString(Qt::ISODateWithMs), sourceText(e.source), e.device});
    });
}

// Sorted by rowid and not by Zeit: an entry stored later comes later even when its own time is
// earlier.
QList<ScoreEntry> entries(Database &db, ArcherId archer, int tag)
{
    QList<ScoreEntry> list;
    if (!exist(db))
        return list;
    QSqlQuery q = db.exec(kEntryColumns + QStringLiteral(" WHERE \"ID\" = ? AND \"Tag\" = ? "
                                                         "ORDER BY rowid"),
                          {archer, tag});
    while (q.next())
        list << readEntry(q);
    return list;
}

QList<ScoreEntry> entries(Database &db)
{
    QList<ScoreEntry> list;
    if (!exist(db))
        return list;
    QSqlQuery q = db.exec(kEntryColumns + QStringLiteral(" ORDER BY rowid"));
    while (q.next())
        list << readEntry(q);
    return list;
}

} // namespace PhoneScoringTables
