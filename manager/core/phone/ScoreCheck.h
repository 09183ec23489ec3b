#pragma once

#include "manager/store/Records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class TournamentFile;

// The second scorer: the phones' day total of an archer against the card's day total the desk
// took from the paper card (typed, or summed in the calculator). A difference stays open,
// whichever side changes later, until the desk chooses one of the two values; equal values
// need no choice.
namespace ScoreCheck {

struct Difference {
    ArcherId archer = 0;
    int day = 1;
    int phone = 0; // sum of the phones' latest value per target
    int card = 0;  // the card's day total

    bool operator==(const Difference &) const = default;
    // "Handy: 412, Karte: 410"
    QString text() const;
};

// What the results desk marks on one archer.
struct ArcherStatus {
    QList<Difference> differences; // open, by day
    QList<int> awaitingCard;       // days with phone values but no card total yet

    bool isEmpty() const { return differences.isEmpty() && awaitingCard.isEmpty(); }
    bool operator==(const ArcherStatus &) const = default;
};

// Every open difference, by archer and day.
QList<Difference> open(TournamentFile &file);
// The open differences of every archer, keyed by his number.
QHash<ArcherId, QList<Difference>> openByArcher(TournamentFile &file);
// The open differences of one archer (after a save of his points: reads his entries only).
QList<Difference> openOf(TournamentFile &file, ArcherId archer);
// The same with the days that wait for the card: of every archer that has any, and of one.
QHash<ArcherId, ArcherStatus> statusByArcher(TournamentFile &file);
ArcherStatus statusOf(TournamentFile &file, ArcherId archer);

// The desk's choice of `value` (the phones' or the card's total) for the archer's day, kept
// with the entries (see DayTotals::settle). Throws StoreError when `value` is neither of the
// two or the write fails.
void settle(TournamentFile &file, ArcherId archer, int day, int value,
            const QDateTime &now = QDateTime::currentDateTimeUtc());

// "Bei 3 Schützen weichen Handy und Karte voneinander ab." (empty when none).
QString openNote(int archers);

} // namespace ScoreCheck
