#pragma once

#include "manager/store/Records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class TournamentFile;

// The second scorer: the phone's day total of an archer against the day total the desk holds
// (typed from the paper card or taken over from the calculator). A difference stays open until
// the desk chooses one of the two values; equal values need no choice.
namespace ScoreCheck {

struct Difference {
    ArcherId archer = 0;
    int day = 1;
    int phone = 0; // sum of the phone's latest value per target
    int card = 0;  // the day total stored in the archer's row

    bool operator==(const Difference &) const = default;
    // "Handy: 412, Karte: 410"
    QString text() const;
};

// Every open difference, by archer and day.
QList<Difference> open(TournamentFile &file);
// The open differences of every archer, keyed by his number (for the results window).
QHash<ArcherId, QList<Difference>> openByArcher(TournamentFile &file);
// The open differences of one archer (after a save of his points: reads his entries only).
QList<Difference> openOf(TournamentFile &file, ArcherId archer);

// The desk's choice of `value` (the phone's or the card's total) for the archer's day. Choosing
// the phone's total puts the phone's values back into the day's per-target rows and takes them
// over as the calculator does; choosing the card's keeps the row. The choice is kept with the
// entries. Throws StoreError when `value` is neither of the two or the write fails.
void settle(TournamentFile &file, ArcherId archer, int day, int value,
            const QDateTime &now = QDateTime::currentDateTimeUtc());

// "Bei 3 Schützen weichen Handy und Karte voneinander ab." (empty when none).
QString openNote(int archers);

} // namespace ScoreCheck
