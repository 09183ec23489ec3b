#pragma once

#include "manager/store/PhoneScoringTables.h"
#include "manager/store/Records.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class TournamentFile;

// Points entered on a group's scoring page, one target of one archer at a time. An entry is
// kept with its time, source and device; its value goes into the archer's per-target row until
// the desk has entered the paper card's values in the calculator, and his day shows the phones'
// sum until the desk holds the card's total (DayTotals).
namespace PhoneEntry {

// The largest body a page may send.
inline constexpr int kMaxBody = 4096;

struct Request {
    QString entry; // chosen by the phone; the same entry sent again is stored once
    ArcherId archer = 0;
    int day = 1;
    int target = 0;
    int value = 0;
    QString device; // chosen by the page, kept with the entry
};

// What became of a request; a refusal carries a German message for the page.
struct Outcome {
    enum class Kind {
        Stored,        // written now
        AlreadyStored, // the same entry arrived before: nothing written again
        Refused,       // the request may not write this (nothing written)
        NotStored      // the file refused the write (disk full, read-only): nothing changed
    };
    Kind kind = Kind::Refused;
    QString message;
    int status = 422; // of a refusal: 403 the token may not write this, 422 a wrong value

    bool ok() const { return kind == Kind::Stored || kind == Kind::AlreadyStored; }
    // The HTTP status that answers it.
    int httpStatus() const;
    static Outcome refused(const QString &message, int status = 422);
    // The file refused the write. The phone hears only that: the reason (a path on this
    // computer, the engine's words) goes to the program's log.
    static Outcome notStored(const QString &reason);
    // The file is served for reading only (write-protected, a read-only share): scoring from
    // phones is off for it, and the phone keeps the entry for a later try.
    static Outcome scoringOff();
};

// "Erfassung per Handy ist für diese Datei aus: " and why.
QString scoringOff(const QString &why);

// Reads one entry from a page's JSON body: {"entry", "archer", "day", "target", "value"} and an
// optional "device". A value must be a whole number from 0 to 20, written as a number or a text.
std::variant<Request, Outcome> parse(const QByteArray &body);

// Stores one entry for the group and day of `token`. Everything the token may not write (an
// archer of another group, another day, a target the course does not have, a renewed token) is
// refused and nothing is written.
Outcome apply(TournamentFile &file, const QString &token, const Request &request,
              const QDateTime &now = QDateTime::currentDateTimeUtc());

// What a group's page shows.
struct GroupArcher {
    Archer archer;
    QList<std::optional<int>> values; // per target of `targets`, the day's stored value
};
struct GroupPage {
    GroupAccess access;
    QString turnier;
    QList<int> targets;      // in the group's start order
    QStringList targetNames; // per target of `targets`
    QList<GroupArcher> archers;
};
// The page of `token`: the archers now in its group who shoot on its day, in name order.
// Nothing for an unknown or renewed token.
std::optional<GroupPage> page(TournamentFile &file, const QString &token);
// The page's data as the scoring page reads it: {"turnier", "gruppe", "tag", "scheiben":
// [{"nr", "name"}] in start order, "schuetzen": [{"ID", "name", "werte": [value or null per
// target]}]}.
QJsonObject toJson(const GroupPage &page);

} // namespace PhoneEntry
