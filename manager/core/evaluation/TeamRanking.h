#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TournamentFile;

// The club team ranking: a team is the best archers of one club in one bow, across all classes.
// Teams are ranked by the sum of their members' totals, ties by their kills, then by their body
// hits; teams equal in all three share a place (1, 2, 2, 4). Places count within a bow. The rule
// only reads: members are ranked by the key their points give now, the same key the evaluation
// computes before it numbers places, and nothing is written.
namespace TeamRanking {

inline constexpr int kDefaultSize = 3;
inline constexpr int kMinSize = 2;
inline constexpr int kMaxSize = 6;

struct Team {
    QString verein;
    QString bogen;
    QList<Archer> members; // best first, with their current ranking keys
    qint64 total = 0;      // members' totals (of an incomplete team: of the archers it has)
    qint64 kill = 0;
    qint64 koerper = 0;
    std::optional<int> place; // none: "unvollständig", fewer archers than a team needs

    bool complete() const { return place.has_value(); }
};

// The teams of `size` archers among `archers` (any order). An archer counts for the team of his
// club and bow only, and only with points; archers without a club belong to no team. Bows follow
// `bowOrder` (the tournament's list), bows not in it come after, alphabetically. Within a bow the
// ranked teams come first, best first, then the incomplete ones by club name.
QList<Team> rank(const QList<Archer> &archers, int size, const QStringList &bowOrder = {});

// The teams of the open tournament, of one bow or of all (`bogen` empty). Throws StoreError.
QList<Team> read(TournamentFile &file, int size, const std::optional<QString> &bogen = {});

// Whether `size` is a team size the user may choose.
bool validSize(int size);

} // namespace TeamRanking
