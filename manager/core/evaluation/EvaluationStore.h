#pragma once

#include "manager/store/ArcherFilter.h"
#include "manager/store/Records.h"

#include <QList>
#include <functional>
#include <optional>

class TournamentFile;

// What the evaluation desk writes into the tournament file. Every call is all-or-nothing: on a
// failure it throws StoreError (German text) and the file is as it was.
namespace EvaluationStore {

// Called while a walk writes its rows, so a window can show how far it is.
using Progress = std::function<void(int done, int total)>;

// Ranks the archers that pass `filter`: recomputes each one's ranking key, orders them best
// first and numbers their places (1, 2, 2, 4), writing all rows in one transaction. Returns
// the archers as stored, in ranking order.
QList<Archer> numberPlaces(TournamentFile &file, const ArcherFilter &filter,
                           const Progress &progress = {});
// The same ranking without a write: the archers with the keys and places numberPlaces would
// give them, in ranking order.
QList<Archer> rankedPlaces(TournamentFile &file, const ArcherFilter &filter);

// One class and bow as the desk ranks it with both selected.
struct ClassRanking {
    QString klasse;
    QString bogen;
    QList<Archer> archers; // in ranking order, with keys and places as rankedPlaces gives them
};
// The desk's ranking of every class and bow that has archers, from one read of the file: the
// classes in the tournament's order, within each its bows in the tournament's order; classes and
// bows the settings do not list follow in German alphabetical order.
QList<ClassRanking> rankingsByClassAndBow(TournamentFile &file);

// Empties Platz of every archer and recomputes every ranking key, in one transaction.
void emptyPlaces(TournamentFile &file, const Progress &progress = {});

// The archers of `rows` whose points cannot come from their score cards: a day total out of
// range, more kills and body hits than targets shot, or a per-target value outside 0 to 20.
// In the order of `rows`. Throws StoreError.
QList<Archer> implausible(TournamentFile &file, const QList<Archer> &rows);

// The columns the desk lets the user correct in place.
enum class Correction { Kill, Punkte1, Punkte2 };

// Writes one corrected value (empty = the cell was cleared) and the archer's recomputed
// ranking key. Returns the archer as stored; throws StoreError when he is gone.
Archer correct(TournamentFile &file, ArcherId id, Correction column, std::optional<qint64> value);

} // namespace EvaluationStore
