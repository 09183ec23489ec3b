#pragma once

#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/DayRecord.h"
#include "manager/core/results/ResultsStore.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

class TournamentFile;

// The day totals of an archer where phones and the paper card meet. Every way a day total gets
// into the file goes through here: the desk's typed card total, the calculator's "Übernehmen",
// a phone's value and the desk's choice between phone and card. Each keeps its entry (in a file
// that keeps entries) and leaves the archer's day column at the value DayRecord says stands;
// a phone's value changes only its own day. Kills and body hits are counted over the per-target
// rows whenever those change, as the calculator counts them. A file that never used scoring
// from phones gets no entries and stays as the calculator and the desk always wrote it.
// Each call is one transaction; a failed write throws StoreError and changes nothing.
namespace DayTotals {

// The kept entries of one archer's day (nothing in a file without them).
DayRecord record(TournamentFile &file, ArcherId id, int day);

// The desk typed the card's day total `value` for `day`; empty: it deleted the total. A value
// the column shows already is kept as the card's all the same (the card confirms the phones'
// sum); in a file without entries it writes nothing. Returns the row as stored.
ResultRow typeCardTotal(TournamentFile &file, ArcherId id, int day, std::optional<int> value,
                        const QDateTime &now = QDateTime::currentDateTimeUtc());

// The calculator's "Übernehmen": the archer's per-target rows as stored are summed; the days in
// `taken` are the card's and take their sums (each kept as a card total), the others keep their
// stored totals. `replaced` receives the notes of typed totals a sum took the place of.
ResultRow takeOverCard(TournamentFile &file, ArcherId id, const EnteredDays &taken,
                       QStringList *replaced = nullptr,
                       const QDateTime &now = QDateTime::currentDateTimeUtc());

// The days the calculator takes from the card: the day it was opened for and every day whose
// values were changed in it, as long as the day has values at all.
EnteredDays takenDays(int openedDay, const EnteredDays &changed, const EnteredDays &entered);

// A phone's value `entry` for one target of `archer` (inside the caller's transaction; `rows`
// are his per-target rows, made already, and receive the value where it goes into them). A day
// total in the row that the entries do not account for is kept as the card's first.
void enterPhoneValue(TournamentFile &file, ArcherId archer, QList<TargetPoints> &rows,
                     const ScoreEntry &entry);

// The desk's choice of `value`, the phones' sum or the card's total, for the archer's day.
// Choosing the phones puts their values back into the day's per-target rows; the day column
// shows the chosen value. Throws StoreError when `value` is neither of the two.
void settle(TournamentFile &file, ArcherId id, int day, int value,
            const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace DayTotals
