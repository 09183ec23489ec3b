/*
 * Maps the single settings row to TournamentSettings and back, with ListMemo turning the three
 * list columns into one text each and back again. The table name becomes part of the SQL text,
 * since SQL cannot bind an identifier, so it must be a plain name without double quotes.
 */
#include "manager/store/SettingsRow.h"

#include "manager/store/Database.h"
#include "manager/store/ListMemo.h"

namespace SettingsRow {

TournamentSettings read(Database &db, const QString &table)
{
    TournamentSettings s;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(table));
    // With no row the struct's own defaults are returned, for example a dauer of 1.
    if (!q.next())
        return s;
    s.name = q.value("Name").toString();
    s.veranstalter = q.value("Veranstalter").toString();
    s.dauer = q.value("Dauer").toInt();
    s.klassen = ListMemo::decode(q.value("Klassen").toString());
    s.bogen = ListMemo::decode(q.value("Bogen").toString());
    s.anzZiele = q.value("AnzZiele").toInt();
    s.ziele = ListMemo::decode(q.value("Ziele").toString());
    return s;
}

void write(Database &db, const QString &table, const TournamentSettings &s, bool withName)
{
    QVariantMap values{{QStringLiteral("Veranstalter"), s.veranstalter},
                       {QStringLiteral("Dauer"), s.dauer},
                       {QStringLiteral("Klassen"), ListMemo::encode(s.klassen)},
                       {QStringLiteral("Bogen"), ListMemo::encode(s.bogen)},
                       {QStringLiteral("AnzZiele"), s.anzZiele},
                       {QStringLiteral("Ziele"), ListMemo::encode(s.ziele)}};
    // An empty name is still written when withName is true; only a missing key keeps the column
    // out of the write.
    if (withName)
        values.insert(QStringLiteral("Name"), s.name);
    db.writeSingleRow(table, values);
}

} // namespace SettingsRow
