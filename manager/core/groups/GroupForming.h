#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// "Gruppen bilden": the shooting groups of a tournament formed by the organiser's rules.
//
// Hard rules: every archer who attends a day and has a known class and bow gets exactly one
// group 1 … AnzZiele (one group for both days of a two-day tournament); no group holds more than
// the largest size on a day unless kept archers already fill it; kept archers stay. The groups
// used are as many as the smallest size allows, at most one per target, spread over the course
// on request.
//
// Everything else is weighed, most important first: families together, head counts per day
// balanced (differing by at most one), then clubs mixed or together and bow classes apart. The
// arrangement is found by a greedy placement (largest units first, each into the group where
// it costs least) followed by a bounded local search of moves and swaps; both draw their order
// from a random generator seeded by the options, so the same seed gives the same groups.
namespace GroupForming {

inline constexpr int kDefaultMinSize = 3;
inline constexpr int kDefaultMaxSize = 5;
inline constexpr int kLargestSize = 99;
inline constexpr quint32 kDefaultSeed = 1;

enum class Clubs { Mix, Together };
enum class Bows { Apart, Mixed };

struct Options {
    int minSize = kDefaultMinSize;
    int maxSize = kDefaultMaxSize;
    Clubs clubs = Clubs::Mix;
    Bows bows = Bows::Apart;
    bool families = true; // one club, one surname: one group
    bool keep = true;     // archers in a group stay there
    bool spread = true;   // fewer groups than targets start spread over the course
    quint32 seed = kDefaultSeed;

    friend bool operator==(const Options &, const Options &) = default;
};

// What the rule needs of the tournament.
struct Course {
    int targets = 0; // AnzZiele
    int days = 1;    // Dauer
    QStringList klassen;
    QStringList bogen;
};

// What the rule needs of one archer.
struct Entrant {
    ArcherId id = 0;
    QString name;
    QString verein;
    QString klasse;
    QString bogen;
    int anwTage = 12;
    std::optional<int> gruppe;
};

// Why an archer is left out.
enum class Skip { NoDay, UnknownClass, UnknownBow };

struct Skipped {
    int entrant = 0; // index into the entrants
    Skip reason = Skip::NoDay;
};

struct Group {
    int number = 0;                 // the group, which starts at the target of the same number
    QList<int> members;             // indices into the entrants, in their order
    std::array<int, 2> heads{0, 0}; // archers on day 1 and day 2
};

// How good an arrangement is, in the terms the organiser reads.
struct Quality {
    int clubPairs = 0;                 // two archers of one club (not one family) shooting together
    int clubsSplit = 0;                // clubs spread over more groups than their size needs
    QList<int> bowMixes;               // [n]: groups holding n bow classes (n ≥ 2)
    QStringList familiesSplit;         // surnames of the families in more than one group
    std::array<int, 2> smallest{0, 0}; // head counts per day over the groups used
    std::array<int, 2> largest{0, 0};
    int days = 1;
};

struct Result {
    QString error; // one German line when the rules cannot be met; then nothing else is set
    QList<std::optional<int>> groups; // per entrant: his group after forming (none: no group)
    QList<Group> used;                // the groups holding archers, by number
    QList<Skipped> skipped;
    int kept = 0;   // archers who stayed in their group
    int placed = 0; // archers who got a group now
    Quality quality;
    qint64 cost = 0; // the weighed sum the search minimised (for tests and comparisons)

    bool ok() const { return error.isEmpty(); }
    // The archers whose group changes.
    QList<int> changed(const QList<Entrant> &entrants) const;
};

// Forms the groups.
Result form(const Course &course, const QList<Entrant> &entrants, const Options &options);

// The weighed cost and quality of a given arrangement under the same rules (`groups` per
// entrant; skipped and kept archers as `form` would leave them). For tests that search
// exhaustively and for comparing arrangements.
struct Assessment {
    qint64 cost = 0;
    Quality quality;
};
Assessment assess(const Course &course, const QList<Entrant> &entrants, const Options &options,
                  const QList<std::optional<int>> &groups);

// ---- the small rules it is made of ----------------------------------------------------------

// The surname: the part of the name before the first blank or comma ("Huber, Anna" and
// "Huber Anna" give "Huber").
QString surname(const QString &name);
// Whether the archer comes on day 1 / day 2 of a tournament of `days` days.
std::array<bool, 2> attends(int anwTage, int days);
// `groups` group numbers spread evenly over a course of `targets` (group g starts at target g):
// 10 on 28 give 1, 4, 7, 9, 12, 15, 18, 21, 23, 26.
QList<int> spreadNumbers(int groups, int targets);
// The groups used: those in `kept` and as many more as make `groups`, spread evenly over the
// stretches of the course between the kept ones, or the lowest numbers free.
QList<int> usedNumbers(int groups, int targets, const QList<int> &kept, bool spread);

} // namespace GroupForming
