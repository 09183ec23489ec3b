#pragma once

#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/ResultsView.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/Records.h"

#include <QList>
#include <optional>

class TournamentFile;

// One row of the results grid: the archer, with his day points as stored (an empty day stays
// empty, which the grid shows as an empty cell).
struct ResultRow {
    Archer archer;
    std::optional<int> punkte1;
    std::optional<int> punkte2;
};

// Reading and writing results. Every write is durable when the call returns; a failed write
// throws StoreError with a German text naming the file and the reason, and changes nothing.
namespace ResultsStore {

// The archers a view lists, in `order`.
QList<ResultRow> rows(TournamentFile &tournament, const ResultsView::Condition &where,
                      ArcherOrder order);
std::optional<ResultRow> row(TournamentFile &tournament, ArcherId id);
// The same for an archer who must be there: throws StoreError when he is gone.
ResultRow storedRow(TournamentFile &tournament, ArcherId id);
// The group of every archer (for the group list).
QList<std::optional<int>> groups(TournamentFile &tournament);

// Stores an archer's day points as typed, with the ranking key recomputed from them and his
// stored kills and body hits. Returns the row as stored.
ResultRow saveDayPoints(TournamentFile &tournament, ArcherId id, std::optional<int> punkte1,
                        std::optional<int> punkte2);
// Hands the calculator's sums over: the day points TakenDays gives for `entered` and the stored
// row (a day without per-target values keeps its typed total), kills, body hits, total and
// ranking key, in one write. `replaced`, when given, receives the notes of typed totals a sum
// took the place of. Returns the row as stored.
ResultRow takeOver(TournamentFile &tournament, ArcherId id, const CalculatorSums &sums,
                   const EnteredDays &entered, QStringList *replaced = nullptr);

// The archer's per-target rows in the order they were made. The first time he has none, his
// `anzZiele` rows, numbered 1 to `anzZiele` and empty, are made together; later calls never add
// or remove one.
QList<TargetPoints> openTargetRows(TournamentFile &tournament, ArcherId id, int anzZiele);
// Stores the two day values of one per-target row as typed.
void saveTargetRow(TournamentFile &tournament, const TargetPoints &row);

} // namespace ResultsStore
