#include "manager/core/groups/GroupForming.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace GroupForming {

namespace {

// The weights of the cost. Each of the first three outweighs everything below it; a bow class more
// in a group weighs as much as ten club pairs.
constexpr qint64 kOverWeight = 10'000'000; // an archer beyond the largest size on a day
constexpr qint64 kFamilyWeight = 100'000;  // a family in one group more
constexpr qint64 kBalanceWeight = 10'000;  // an archer outside the balanced head count of a day
constexpr qint64 kClubWeight = 100;        // a club pair, or a club in one group more
constexpr qint64 kBowWeight = 1000;        // one bow class more in a group
// Where bows (or clubs) are to stay apart, n of one in a group earn n² of this: a group's few of
// another bow then have somewhere better to go, one archer at a time, long before the last of
// them leaves and the group holds one bow less.
constexpr qint64 kConcentrationWeight = 1;

// How long the search goes on: moves per unit, and at most this many in all.
constexpr int kMovesPerUnit = 60;
constexpr int kMostMoves = 150'000;
// Moves without a better arrangement after which a run stops.
constexpr int kPatiencePerUnit = 25;
// Fresh starts of the greedy placement for small fields, where they cost little.
constexpr int kRunsSmall = 24;
constexpr int kRunsMedium = 4;

// The days an archer shoots, as one of three kinds.
enum Kind { BothDays = 0, FirstDay = 1, SecondDay = 2 };

qint64 pairs(qint64 n)
{
    return n * (n - 1) / 2;
}

// Pairs of one club (or one family) who shoot together on at least one day.
qint64 togetherPairs(const int *byKind)
{
    const qint64 both = byKind[BothDays];
    return pairs(both + byKind[FirstDay]) + pairs(both + byKind[SecondDay]) - pairs(both);
}

struct Person {
    int entrant = 0;
    int kind = FirstDay;
    std::array<bool, 2> days{false, false};
    int club = -1;   // -1: no club
    int family = -1; // -1: in no family of two or more
    int bow = 0;
    bool kept = false;
};

// A key that folds case and the blanks around it, so that "BSV Öhringen " and "bsv öhringen"
// are one club.
QString foldKey(const QString &text)
{
    return text.trimmed().toCaseFolded();
}

int indexOf(QHash<QString, int> &indices, const QString &key)
{
    const auto it = indices.constFind(key);
    if (it != indices.cend())
        return it.value();
    const int index = int(indices.size());
    indices.insert(key, index);
    return index;
}

// Balanced head counts of one day: every group that kept archers do not already fill ends with
// `level` or one more, and `extra` of them with one more.
struct Level {
    int level = 0;
    int extra = 0;
};

Level waterLevel(const std::vector<int> &kept, int adding)
{
    auto need = [&](int level) {
        qint64 n = 0;
        for (int k : kept)
            n += std::max(0, level - k);
        return n;
    };
    Level l;
    if (kept.empty())
        return l;
    while (need(l.level + 1) <= adding)
        ++l.level;
    l.extra = int(adding - need(l.level));
    return l;
}

class Problem {
public:
    Problem(const Course &course, const QList<Entrant> &entrants, const Options &options);

    QString error;
    QList<Skipped> skipped;
    std::vector<int> numbers; // slot → group number

    void solve();
    // Puts the movable archers where `groups` says (outside the groups used: nowhere).
    void adopt(const QList<std::optional<int>> &groups);
    qint64 totalCost() const;
    Quality quality() const;
    QList<std::optional<int>> groupsAfter() const;
    int keptCount() const { return m_keptEntrants; }
    int placedCount() const { return int(m_movable.size()); }

private:
    struct Key {
        int kind; // 0 size, 1 club, 2 family, 3 bow
        int slot;
        int index;
        bool operator==(const Key &) const = default;
    };

    void setUp();
    bool chooseGroups(const QList<int> &keptNumbers);
    // The balanced head counts of every group used; returns a day on which the groups cannot
    // take the new archers within the largest size, or -1.
    int setBounds(const std::array<int, 2> &adding);
    QString dayText(int day) const;
    int most() const { return m_options.maxSize; }
    void buildUnits();
    void resetCounts();
    void count(int person, int slot, int sign);
    qint64 term(const Key &key) const;
    void collectKeys(int person, int slot, std::vector<Key> &keys) const;
    // Moves every (person, slot) pair, and returns the change of cost; undone unless `keep`.
    qint64 move(const std::vector<std::pair<int, int>> &moves, bool keep);
    void greedy();
    void search();
    // A swap that pulls a lone archer into a group where his bow (or club) is at home; false when
    // there is none for this unit.
    bool pullSwap(int unit, std::vector<std::pair<int, int>> &change);
    std::vector<std::pair<int, int>> unitMoves(int unit, int slot) const;
    int unitSlot(int unit) const { return m_slot[size_t(m_units[size_t(unit)].front())]; }

    const Course &m_course;
    const QList<Entrant> &m_entrants;
    const Options &m_options;
    QRandomGenerator m_random;
    int m_days = 1;
    int m_keptEntrants = 0;
    std::vector<Person> m_people;
    std::vector<int> m_movable; // people to place
    std::vector<std::vector<int>> m_units;
    std::vector<int> m_slot; // per person; -1: none
    QStringList m_familyNames;
    int m_clubs = 0;
    int m_families = 0;
    int m_bows = 0;
    // Per slot and day.
    std::vector<int> m_heads;
    std::vector<int> m_low;
    std::vector<int> m_high;
    // Per slot: clubs and families by kind of days, bows.
    std::vector<int> m_clubCount;
    std::vector<int> m_familyCount;
    std::vector<int> m_bowCount;
    // The archers who go alone, by bow and by club, and by their kind of days.
    std::vector<std::vector<int>> m_singlesByBow;
    std::vector<std::vector<int>> m_singlesByClub;
};

Problem::Problem(const Course &course, const QList<Entrant> &entrants, const Options &options)
    : m_course(course), m_entrants(entrants), m_options(options), m_random(options.seed),
      m_days(course.days == 2 ? 2 : 1)
{
    setUp();
}

void Problem::setUp()
{
    const int targets = m_course.targets;
    if (m_options.minSize < 1 || m_options.maxSize > kLargestSize ||
        m_options.minSize > m_options.maxSize) {
        error = QStringLiteral("Gruppengröße %1 bis %2: die kleinste Gruppe muss 1 bis %3 "
                               "Schützen haben und darf nicht größer als die größte sein.")
                    .arg(m_options.minSize)
                    .arg(m_options.maxSize)
                    .arg(kLargestSize);
        return;
    }
    QSet<QString> klassen, bogen;
    for (const QString &k : m_course.klassen)
        klassen.insert(k.trimmed());
    for (const QString &b : m_course.bogen)
        bogen.insert(b.trimmed());

    QHash<QString, int> clubIndex, bowIndex, familyIndex;
    QHash<QString, int> familySize;
    QList<int> keptNumbers;
    for (int i = 0; i < m_entrants.size(); ++i) {
        const Entrant &e = m_entrants.at(i);
        const std::array<bool, 2> days = attends(e.anwTage, m_days);
        const bool inGroup = e.gruppe && *e.gruppe >= 1 && *e.gruppe <= targets;
        const bool kept = m_options.keep && inGroup;
        if (kept)
            ++m_keptEntrants;
        std::optional<Skip> skip;
        if (!days[0] && !days[1])
            skip = Skip::NoDay;
        else if (!klassen.contains(e.klasse.trimmed()))
            skip = Skip::UnknownClass;
        else if (!bogen.contains(e.bogen.trimmed()))
            skip = Skip::UnknownBow;
        if (skip)
            skipped.append({i, *skip});
        // One who shoots on no day counts nowhere, whatever his group; one left out for his
        // class counts where he is kept.
        if ((!days[0] && !days[1]) || (skip && !kept))
            continue;
        Person p;
        p.entrant = i;
        p.days = days;
        p.kind = days[0] && days[1] ? BothDays : days[0] ? FirstDay : SecondDay;
        p.kept = kept;
        if (const QString club = foldKey(e.verein); !club.isEmpty()) {
            p.club = indexOf(clubIndex, club);
            if (m_options.families)
                ++familySize[club + QLatin1Char('\n') + foldKey(surname(e.name))];
        }
        p.bow = indexOf(bowIndex, e.bogen.trimmed());
        if (kept && !keptNumbers.contains(*e.gruppe))
            keptNumbers.append(*e.gruppe);
        if (!kept)
            m_movable.push_back(int(m_people.size()));
        m_people.push_back(p);
    }
    m_clubs = int(clubIndex.size());
    m_bows = int(bowIndex.size());
    if (m_options.families) {
        for (Person &p : m_people) {
            const Entrant &e = m_entrants.at(p.entrant);
            const QString club = foldKey(e.verein);
            if (club.isEmpty())
                continue;
            const QString key = club + QLatin1Char('\n') + foldKey(surname(e.name));
            if (familySize.value(key) < 2)
                continue;
            const int before = int(familyIndex.size());
            p.family = indexOf(familyIndex, key);
            if (p.family == before)
                m_familyNames << surname(e.name);
        }
    }
    m_families = int(familyIndex.size());
    std::sort(keptNumbers.begin(), keptNumbers.end());
    if (!chooseGroups(keptNumbers))
        return;
    buildUnits();
    m_slot.assign(m_people.size(), -1);
    std::unordered_map<int, int> slotOf;
    for (size_t s = 0; s < numbers.size(); ++s)
        slotOf[numbers[s]] = int(s);
    for (size_t p = 0; p < m_people.size(); ++p)
        if (m_people[p].kept)
            m_slot[p] = slotOf.at(*m_entrants.at(m_people[p].entrant).gruppe);
    resetCounts();
}

bool Problem::chooseGroups(const QList<int> &keptNumbers)
{
    const int targets = m_course.targets;
    std::array<int, 2> heads{0, 0};
    std::array<int, 2> adding{0, 0};
    for (const Person &p : m_people)
        for (int d = 0; d < m_days; ++d)
            if (p.days[size_t(d)])
                ++(p.kept ? heads : adding)[size_t(d)];
    int busiest = 0;
    int busiestDay = 0;
    for (int d = 0; d < m_days; ++d)
        if (heads[size_t(d)] + adding[size_t(d)] > busiest) {
            busiest = heads[size_t(d)] + adding[size_t(d)];
            busiestDay = d;
        }
    const int most = m_options.maxSize;
    int groups = int(keptNumbers.size());
    if (!m_movable.empty()) {
        if (targets < 1) {
            error = QStringLiteral("Das Turnier hat keine Scheiben, also keine Gruppen.");
            return false;
        }
        const int fewest = (busiest + most - 1) / most;
        if (fewest > targets) {
            error = QStringLiteral("Zu viele Schützen: %1%2, aber %3 Scheiben mit höchstens %4 "
                                   "Schützen je Gruppe fassen nur %5.")
                        .arg(busiest)
                        .arg(dayText(busiestDay))
                        .arg(targets)
                        .arg(most)
                        .arg(targets * most);
            return false;
        }
        // As many groups as the smallest size allows: short waits at the targets.
        groups = std::max(groups, std::clamp(busiest / m_options.minSize, fewest, targets));
    }
    for (;; ++groups) {
        const QList<int> used = usedNumbers(groups, targets, keptNumbers, m_options.spread);
        numbers.assign(used.cbegin(), used.cend());
        const int shortDay = setBounds(adding);
        if (shortDay < 0 || m_movable.empty())
            return true;
        if (groups >= targets) {
            error = QStringLiteral("Die vorhandenen Gruppen lassen%1 zu wenig Platz für %2 "
                                   "weitere Schützen mit höchstens %3 je Gruppe. Ohne "
                                   "„Vorhandene behalten“ werden alle Gruppen neu gebildet.")
                        .arg(dayText(shortDay))
                        .arg(adding[size_t(shortDay)])
                        .arg(most);
            return false;
        }
    }
}

int Problem::setBounds(const std::array<int, 2> &adding)
{
    const size_t slotCount = numbers.size();
    m_low.assign(slotCount * 2, 0);
    m_high.assign(slotCount * 2, 0);
    int shortDay = -1;
    for (int d = 0; d < m_days; ++d) {
        std::vector<int> kept(slotCount, 0);
        for (const Person &p : m_people)
            if (p.kept && p.days[size_t(d)])
                ++kept[size_t(
                    std::find(numbers.begin(), numbers.end(), *m_entrants.at(p.entrant).gruppe) -
                    numbers.begin())];
        const Level l = waterLevel(kept, adding[size_t(d)]);
        for (size_t s = 0; s < slotCount; ++s) {
            const size_t i = s * 2 + size_t(d);
            const bool full = kept[s] > l.level;
            m_low[i] = full ? kept[s] : l.level;
            m_high[i] = full ? kept[s] : l.level + (l.extra > 0 ? 1 : 0);
            // New archers would have to go beyond the largest size.
            if (m_high[i] > most() && m_high[i] > kept[s])
                shortDay = d;
        }
    }
    return shortDay;
}

QString Problem::dayText(int day) const
{
    return m_days == 2 ? QStringLiteral(" am Tag %1").arg(day + 1) : QString();
}

void Problem::buildUnits()
{
    // Families go as one unit (or as few as the largest group allows), everyone else alone.
    std::vector<std::vector<int>> byFamily(static_cast<size_t>(m_families));
    for (int p : m_movable) {
        if (m_people[size_t(p)].family >= 0)
            byFamily[size_t(m_people[size_t(p)].family)].push_back(p);
        else
            m_units.push_back({p});
    }
    for (std::vector<int> &family : byFamily) {
        if (family.empty())
            continue;
        std::array<int, 2> perDay{0, 0};
        for (int p : family)
            for (int d = 0; d < 2; ++d)
                perDay[size_t(d)] += m_people[size_t(p)].days[size_t(d)] ? 1 : 0;
        const int most = m_options.maxSize;
        const int parts = std::max(1, (std::max(perDay[0], perDay[1]) + most - 1) / most);
        // Dealt in turns by kind, so every part holds about as many on each day.
        std::stable_sort(family.begin(), family.end(), [&](int a, int b) {
            return m_people[size_t(a)].kind < m_people[size_t(b)].kind;
        });
        std::vector<std::vector<int>> split(static_cast<size_t>(parts));
        for (size_t i = 0; i < family.size(); ++i)
            split[i % size_t(parts)].push_back(family[i]);
        for (std::vector<int> &part : split)
            m_units.push_back(std::move(part));
    }
}

void Problem::resetCounts()
{
    const size_t slotCount = numbers.size();
    m_heads.assign(slotCount * 2, 0);
    m_clubCount.assign(slotCount * size_t(m_clubs) * 3, 0);
    m_familyCount.assign(slotCount * size_t(m_families) * 3, 0);
    m_bowCount.assign(slotCount * size_t(m_bows), 0);
    for (size_t p = 0; p < m_people.size(); ++p)
        if (m_slot[p] >= 0)
            count(int(p), m_slot[p], 1);
}

void Problem::count(int person, int slot, int sign)
{
    const Person &p = m_people[size_t(person)];
    const size_t s = size_t(slot);
    for (int d = 0; d < 2; ++d)
        if (p.days[size_t(d)])
            m_heads[s * 2 + size_t(d)] += sign;
    if (p.club >= 0)
        m_clubCount[(s * size_t(m_clubs) + size_t(p.club)) * 3 + size_t(p.kind)] += sign;
    if (p.family >= 0)
        m_familyCount[(s * size_t(m_families) + size_t(p.family)) * 3 + size_t(p.kind)] += sign;
    m_bowCount[s * size_t(m_bows) + size_t(p.bow)] += sign;
}

qint64 Problem::term(const Key &key) const
{
    const size_t s = size_t(key.slot);
    switch (key.kind) {
    case 0: {
        const size_t i = s * 2 + size_t(key.index);
        const int heads = m_heads[i];
        return kBalanceWeight * (std::max(0, heads - m_high[i]) + std::max(0, m_low[i] - heads)) +
               kOverWeight * std::max(0, heads - m_options.maxSize);
    }
    case 1: {
        const int *byKind = &m_clubCount[(s * size_t(m_clubs) + size_t(key.index)) * 3];
        if (m_options.clubs == Clubs::Mix)
            return kClubWeight * togetherPairs(byKind);
        const qint64 n = byKind[0] + byKind[1] + byKind[2];
        return (n > 0 ? kClubWeight : 0) - kConcentrationWeight * n * n;
    }
    case 2: {
        const int *byKind = &m_familyCount[(s * size_t(m_families) + size_t(key.index)) * 3];
        const bool present = byKind[0] + byKind[1] + byKind[2] > 0;
        // The pairs of one family are no club pairs.
        const qint64 own = m_options.clubs == Clubs::Mix ? kClubWeight * togetherPairs(byKind) : 0;
        return (present ? kFamilyWeight : 0) - own;
    }
    default: {
        if (m_options.bows != Bows::Apart)
            return 0;
        const qint64 n = m_bowCount[s * size_t(m_bows) + size_t(key.index)];
        return (n > 0 ? kBowWeight : 0) - kConcentrationWeight * n * n;
    }
    }
}

void Problem::collectKeys(int person, int slot, std::vector<Key> &keys) const
{
    if (slot < 0)
        return;
    const Person &p = m_people[size_t(person)];
    auto add = [&keys](const Key &k) {
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(k);
    };
    for (int d = 0; d < 2; ++d)
        if (p.days[size_t(d)])
            add({0, slot, d});
    if (p.club >= 0)
        add({1, slot, p.club});
    if (p.family >= 0)
        add({2, slot, p.family});
    add({3, slot, p.bow});
}

qint64 Problem::move(const std::vector<std::pair<int, int>> &moves, bool keep)
{
    thread_local std::vector<Key> keys;
    keys.clear();
    for (const auto &[person, slot] : moves) {
        collectKeys(person, m_slot[size_t(person)], keys);
        collectKeys(person, slot, keys);
    }
    qint64 before = 0;
    for (const Key &k : keys)
        before += term(k);
    thread_local std::vector<int> from;
    from.clear();
    for (const auto &[person, slot] : moves) {
        from.push_back(m_slot[size_t(person)]);
        if (m_slot[size_t(person)] >= 0)
            count(person, m_slot[size_t(person)], -1);
        m_slot[size_t(person)] = slot;
        if (slot >= 0)
            count(person, slot, 1);
    }
    qint64 after = 0;
    for (const Key &k : keys)
        after += term(k);
    if (!keep) {
        for (size_t i = moves.size(); i-- > 0;) {
            const int person = moves[i].first;
            if (m_slot[size_t(person)] >= 0)
                count(person, m_slot[size_t(person)], -1);
            m_slot[size_t(person)] = from[i];
            if (from[i] >= 0)
                count(person, from[i], 1);
        }
    }
    return after - before;
}

std::vector<std::pair<int, int>> Problem::unitMoves(int unit, int slot) const
{
    std::vector<std::pair<int, int>> moves;
    for (int p : m_units[size_t(unit)])
        moves.emplace_back(p, slot);
    return moves;
}

qint64 Problem::totalCost() const
{
    qint64 cost = 0;
    for (size_t s = 0; s < numbers.size(); ++s) {
        for (int d = 0; d < m_days; ++d)
            cost += term({0, int(s), d});
        for (int c = 0; c < m_clubs; ++c)
            cost += term({1, int(s), c});
        for (int f = 0; f < m_families; ++f)
            cost += term({2, int(s), f});
        for (int b = 0; b < m_bows; ++b)
            cost += term({3, int(s), b});
    }
    // An archer left without a group (only an arrangement given from outside can do that).
    for (int p : m_movable)
        if (m_slot[size_t(p)] < 0)
            cost += kOverWeight;
    return cost;
}

void Problem::greedy()
{
    std::vector<int> order(m_units.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[m_random.bounded(quint32(i))]);
    const auto &people = m_people;
    auto lead = [&](int unit) -> const Person & {
        return people[size_t(m_units[size_t(unit)][0])];
    };
    // Large units first, while every group still has room for them; then those on both days,
    // whose places the archers of one day fill up after them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const size_t sa = m_units[size_t(a)].size();
        const size_t sb = m_units[size_t(b)].size();
        return sa != sb ? sa > sb : lead(a).kind < lead(b).kind;
    });
    // Bows kept apart and clubs kept together: one after the other, so that each fills its
    // groups before the next one comes; the search alone would have to undo a mix archer by
    // archer.
    if (m_options.clubs == Clubs::Together)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lead(a).club < lead(b).club; });
    if (m_options.bows == Bows::Apart)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lead(a).bow < lead(b).bow; });
    const int slotCount = int(numbers.size());
    for (int unit : order) {
        qint64 best = 0;
        int bestSlot = -1;
        int ties = 0;
        for (int s = 0; s < slotCount; ++s) {
            const qint64 delta = move(unitMoves(unit, s), false);
            if (bestSlot < 0 || delta < best) {
                best = delta;
                bestSlot = s;
                ties = 1;
            } else if (delta == best && m_random.bounded(quint32(++ties)) == 0) {
                bestSlot = s; // each of the equal ones alike likely
            }
        }
        move(unitMoves(unit, bestSlot), true);
    }
}

bool Problem::pullSwap(int unit, std::vector<std::pair<int, int>> &change)
{
    // A lone archer whose bow (or, to keep clubs together, whose club) is not the one most of
    // his group has, swapped with an archer of the same days who has it: random swaps alone find
    // such a pair too rarely among thousands.
    if (m_units[size_t(unit)].size() != 1)
        return false;
    const int person = m_units[size_t(unit)][0];
    const Person &p = m_people[size_t(person)];
    const size_t g = size_t(m_slot[size_t(person)]);
    const bool byBow = m_options.bows == Bows::Apart &&
                       (m_options.clubs != Clubs::Together || m_random.bounded(2u) == 0);
    int own = byBow ? p.bow : p.club;
    if (own < 0)
        return false;
    int most = own;
    int mostCount = 0;
    const int kinds = byBow ? m_bows : m_clubs;
    for (int a = 0; a < kinds; ++a) {
        int n = 0;
        if (byBow)
            n = m_bowCount[g * size_t(m_bows) + size_t(a)];
        else
            for (int k = 0; k < 3; ++k)
                n += m_clubCount[(g * size_t(m_clubs) + size_t(a)) * 3 + size_t(k)];
        if (n > mostCount) {
            most = a;
            mostCount = n;
        }
    }
    if (most == own)
        return false;
    const std::vector<int> &candidates =
        (byBow ? m_singlesByBow : m_singlesByClub)[size_t(most) * 3 + size_t(p.kind)];
    if (candidates.empty())
        return false;
    const int other = candidates[m_random.bounded(quint32(candidates.size()))];
    const int h = m_slot[size_t(other)];
    if (h == int(g))
        return false;
    change.emplace_back(person, h);
    change.emplace_back(other, int(g));
    return true;
}

void Problem::search()
{
    const int units = int(m_units.size());
    const int slotCount = int(numbers.size());
    if (units == 0 || slotCount < 2)
        return;
    m_singlesByBow.assign(size_t(m_bows) * 3, {});
    m_singlesByClub.assign(size_t(std::max(0, m_clubs)) * 3, {});
    for (const std::vector<int> &unit : m_units) {
        if (unit.size() != 1)
            continue;
        const Person &p = m_people[size_t(unit[0])];
        m_singlesByBow[size_t(p.bow) * 3 + size_t(p.kind)].push_back(unit[0]);
        if (p.club >= 0)
            m_singlesByClub[size_t(p.club) * 3 + size_t(p.kind)].push_back(unit[0]);
    }
    const bool pulling = m_options.bows == Bows::Apart || m_options.clubs == Clubs::Together;
    const quint32 kindsOfMove = pulling ? 3 : 2;
    const int moves = std::min(kMostMoves, kMovesPerUnit * units + 2000);
    const int patience = kPatiencePerUnit * units + 500;
    int sinceBetter = 0;
    std::vector<std::pair<int, int>> change;
    for (int i = 0; i < moves && sinceBetter < patience; ++i) {
        const int u = int(m_random.bounded(quint32(units)));
        const int from = unitSlot(u);
        change.clear();
        const quint32 kind = m_random.bounded(kindsOfMove);
        if (kind == 0) {
            int to = int(m_random.bounded(quint32(slotCount - 1)));
            if (to >= from)
                ++to;
            change = unitMoves(u, to);
        } else if (kind == 1) {
            const int v = int(m_random.bounded(quint32(units)));
            const int other = unitSlot(v);
            if (other == from) {
                ++sinceBetter;
                continue;
            }
            change = unitMoves(u, other);
            for (int p : m_units[size_t(v)])
                change.emplace_back(p, from);
        } else if (!pullSwap(u, change)) {
            ++sinceBetter;
            continue;
        }
        const qint64 delta = move(change, false);
        if (delta > 0) {
            ++sinceBetter;
            continue;
        }
        // Equal arrangements are taken too: the search wanders over them to better ones.
        move(change, true);
        sinceBetter = delta < 0 ? 0 : sinceBetter + 1;
    }
}

void Problem::solve()
{
    if (!error.isEmpty() || m_units.empty())
        return;
    const int runs = m_units.size() <= 30 ? kRunsSmall : m_units.size() <= 300 ? kRunsMedium : 1;
    std::vector<int> best;
    qint64 bestCost = 0;
    for (int run = 0; run < runs; ++run) {
        for (int p : m_movable)
            m_slot[size_t(p)] = -1;
        resetCounts();
        greedy();
        search();
        const qint64 cost = totalCost();
        if (best.empty() || cost < bestCost) {
            best = m_slot;
            bestCost = cost;
        }
    }
    m_slot = best;
    resetCounts();
}

void Problem::adopt(const QList<std::optional<int>> &groups)
{
    if (!error.isEmpty())
        return;
    for (int p : m_movable) {
        const std::optional<int> g = groups.value(m_people[size_t(p)].entrant);
        const auto it = g ? std::find(numbers.begin(), numbers.end(), *g) : numbers.end();
        m_slot[size_t(p)] = it == numbers.end() ? -1 : int(it - numbers.begin());
    }
    resetCounts();
}

QList<std::optional<int>> Problem::groupsAfter() const
{
    QList<std::optional<int>> groups;
    groups.reserve(m_entrants.size());
    for (const Entrant &e : m_entrants) {
        const bool inGroup = e.gruppe && *e.gruppe >= 1 && *e.gruppe <= m_course.targets;
        groups.append(m_options.keep && inGroup ? e.gruppe : std::nullopt);
    }
    for (size_t p = 0; p < m_people.size(); ++p)
        if (!m_people[p].kept && m_slot[p] >= 0)
            groups[m_people[p].entrant] = numbers[size_t(m_slot[p])];
    return groups;
}

Quality Problem::quality() const
{
    Quality q;
    q.days = m_days;
    if (!error.isEmpty())
        return q;
    const size_t slotCount = numbers.size();
    qint64 clubPairs = 0;
    std::vector<int> clubGroups(size_t(m_clubs), 0);
    std::vector<std::array<int, 2>> clubHeads(size_t(m_clubs), {0, 0});
    std::vector<int> familyGroups(size_t(m_families), 0);
    for (size_t s = 0; s < slotCount; ++s) {
        for (int c = 0; c < m_clubs; ++c) {
            const int *byKind = &m_clubCount[(s * size_t(m_clubs) + size_t(c)) * 3];
            clubPairs += togetherPairs(byKind);
            if (byKind[0] + byKind[1] + byKind[2] > 0)
                ++clubGroups[size_t(c)];
        }
        for (int f = 0; f < m_families; ++f) {
            const int *byKind = &m_familyCount[(s * size_t(m_families) + size_t(f)) * 3];
            clubPairs -= togetherPairs(byKind);
            if (byKind[0] + byKind[1] + byKind[2] > 0)
                ++familyGroups[size_t(f)];
        }
        int bows = 0;
        for (int b = 0; b < m_bows; ++b)
            bows += m_bowCount[s * size_t(m_bows) + size_t(b)] > 0 ? 1 : 0;
        if (bows >= 2) {
            while (q.bowMixes.size() <= bows)
                q.bowMixes.append(0);
            ++q.bowMixes[bows];
        }
        for (int d = 0; d < m_days; ++d) {
            const int heads = m_heads[s * 2 + size_t(d)];
            q.smallest[size_t(d)] = s == 0 ? heads : std::min(q.smallest[size_t(d)], heads);
            q.largest[size_t(d)] = std::max(q.largest[size_t(d)], heads);
        }
    }
    q.clubPairs = int(clubPairs);
    for (const Person &p : m_people)
        if (p.club >= 0 && m_slot[size_t(&p - m_people.data())] >= 0)
            for (int d = 0; d < 2; ++d)
                clubHeads[size_t(p.club)][size_t(d)] += p.days[size_t(d)] ? 1 : 0;
    for (int c = 0; c < m_clubs; ++c) {
        const int heads = std::max(clubHeads[size_t(c)][0], clubHeads[size_t(c)][1]);
        const int needed = (heads + m_options.maxSize - 1) / m_options.maxSize;
        if (clubGroups[size_t(c)] > needed)
            ++q.clubsSplit;
    }
    for (int f = 0; f < m_families; ++f)
        if (familyGroups[size_t(f)] > 1)
            q.familiesSplit << m_familyNames.at(f);
    q.familiesSplit.sort(Qt::CaseInsensitive);
    q.familiesSplit.removeDuplicates();
    return q;
}

Result finish(Problem &problem, const QList<Entrant> &entrants)
{
    Result r;
    r.error = problem.error;
    r.skipped = problem.skipped;
    if (!r.ok())
        return r;
    r.groups = problem.groupsAfter();
    r.kept = problem.keptCount();
    r.placed = problem.placedCount();
    r.quality = problem.quality();
    r.cost = problem.totalCost();
    QMap<int, Group> used;
    for (int i = 0; i < entrants.size(); ++i) {
        if (!r.groups.at(i))
            continue;
        Group &g = used[*r.groups.at(i)];
        g.number = *r.groups.at(i);
        g.members.append(i);
        const std::array<bool, 2> days = attends(entrants.at(i).anwTage, r.quality.days);
        for (int d = 0; d < 2; ++d)
            g.heads[size_t(d)] += days[size_t(d)] ? 1 : 0;
    }
    r.used = used.values();
    return r;
}

} // namespace

QList<int> Result::changed(const QList<Entrant> &entrants) const
{
    QList<int> out;
    for (int i = 0; i < groups.size() && i < entrants.size(); ++i)
        if (groups.at(i) != entrants.at(i).gruppe)
            out.append(i);
    return out;
}

Result form(const Course &course, const QList<Entrant> &entrants, const Options &options)
{
    Problem problem(course, entrants, options);
    problem.solve();
    return finish(problem, entrants);
}

Assessment assess(const Course &course, const QList<Entrant> &entrants, const Options &options,
                  const QList<std::optional<int>> &groups)
{
    Problem problem(course, entrants, options);
    problem.adopt(groups);
    return {problem.error.isEmpty() ? problem.totalCost() : 0, problem.quality()};
}

QString surname(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (trimmed.at(i).isSpace() || trimmed.at(i) == QLatin1Char(','))
            return trimmed.left(i);
    return trimmed;
}

std::array<bool, 2> attends(int anwTage, int days)
{
    const bool first = anwTage == 1 || anwTage == 12;
    const bool second = days == 2 && (anwTage == 2 || anwTage == 12);
    return {first, second};
}

QList<int> spreadNumbers(int groups, int targets)
{
    QList<int> numbers;
    if (groups < 1 || targets < 1)
        return numbers;
    groups = std::min(groups, targets);
    // Group i starts at target 1 + i · targets / groups, rounded half up.
    for (int i = 0; i < groups; ++i)
        numbers.append(1 + int((2 * qint64(i) * targets + groups) / (2 * qint64(groups))));
    return numbers;
}

QList<int> usedNumbers(int groups, int targets, const QList<int> &kept, bool spread)
{
    QList<int> used;
    for (int g : kept)
        if (g >= 1 && g <= targets && !used.contains(g))
            used.append(g);
    std::sort(used.begin(), used.end());
    groups = std::min(groups, targets);
    const int adding = groups - int(used.size());
    if (adding <= 0)
        return used;
    if (!spread) {
        for (int c = 1; c <= targets && int(used.size()) < groups; ++c)
            if (!used.contains(c))
                used.append(c);
    } else if (used.isEmpty()) {
        used = spreadNumbers(groups, targets);
    } else {
        // The new groups go into the stretches of the course between kept ones, each next one
        // where it leaves the widest spacing, and stand evenly within their stretch.
        const qsizetype n = used.size();
        std::vector<int> length(static_cast<size_t>(n));
        std::vector<int> count(static_cast<size_t>(n), 0);
        for (qsizetype i = 0; i < n; ++i)
            length[size_t(i)] = (used.at((i + 1) % n) - used.at(i) + targets - 1) % targets + 1;
        for (int k = 0; k < adding; ++k) {
            size_t best = 0;
            for (size_t i = 1; i < size_t(n); ++i)
                // length / (count + 1) compared without fractions.
                if (qint64(length[i]) * (count[best] + 1) > qint64(length[best]) * (count[i] + 1) &&
                    count[i] + 1 < length[i])
                    best = i;
            ++count[best];
        }
        const QList<int> old = used;
        for (qsizetype i = 0; i < n; ++i) {
            const int a = count[size_t(i)];
            for (int j = 1; j <= a; ++j) {
                const int offset =
                    int((2 * qint64(length[size_t(i)]) * j + (a + 1)) / (2 * qint64(a + 1)));
                used.append((old.at(i) - 1 + offset) % targets + 1);
            }
        }
    }
    std::sort(used.begin(), used.end());
    return used;
}

} // namespace GroupForming
