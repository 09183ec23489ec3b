#pragma once

#include "manager/store/Records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The access of one group to its scoring page on one day.
struct GroupAccess {
    int gruppe = 0;
    int tag = 1;
    QString token;

    bool operator==(const GroupAccess &) const = default;
};

// One entry of points as it arrived, for one archer and day: a phone's value for one target
// ("Handy"), the card's day total the desk took from the paper card ("Karte", no target; the
// device tells how: typed as a day total, taken over from the calculator, or found in the file),
// the card's total deleted at the desk ("Karte gelöscht", value 0), or the day total the desk
// chose when the phone and the card disagreed ("Pult", no target).
struct ScoreEntry {
    enum class Source { Phone, Desk, Card, CardDeleted, Unknown };

    QString entry; // the id the sender chose; an entry sent twice is stored once
    ArcherId archer = 0;
    int tag = 1;
    std::optional<int> nr; // empty: a day total chosen at the desk
    int wert = 0;
    QDateTime zeit;
    Source source = Source::Phone;
    QString device;
    qint64 rowId = 0; // arrival order

    bool operator==(const ScoreEntry &) const = default;
};

// The two tables of scoring from phones: the groups' accesses ("Zugänge") and every entry
// ("Einträge"). They are not part of the template: a file gets them the first time an access is
// made or an entry stored, so a file that never used phone scoring stays exactly as it was.
// Reads of a file without them find nothing.
namespace PhoneScoringTables {

inline const QString kAccessTable = QStringLiteral("Zugänge");
inline const QString kEntryTable = QStringLiteral("Einträge");

bool exist(Database &db);
// Creates both tables when they are missing (inside the caller's transaction, if any).
void create(Database &db);

QList<GroupAccess> accesses(Database &db);
std::optional<GroupAccess> accessByToken(Database &db, const QString &token);
// Stores these accesses, each taking the place of an older one of its group and day.
void storeAccesses(Database &db, const QList<GroupAccess> &accesses);
// Replaces every access by these: the old tokens stop working at once.
void replaceAccesses(Database &db, const QList<GroupAccess> &accesses);

bool hasEntry(Database &db, const QString &entry);
void addEntry(Database &db, const ScoreEntry &entry);
// Entries in arrival order: of one archer and day, or all of them.
QList<ScoreEntry> entries(Database &db, ArcherId archer, int tag);
QList<ScoreEntry> entries(Database &db);

} // namespace PhoneScoringTables
