/*
 * Groups archers into one team per club and bow, keeps the best of each and numbers the teams
 * within their bow. rank() works in passes that build on each other: collect the archers, pick and
 * sum the members, sort the teams, then take the places from the sorted order. read() feeds it the
 * archers and the bow list of a tournament, narrowed to one bow if asked.
 */
#include "manager/core/evaluation/TeamRanking.h"

#include "manager/store/ArcherOrder.h"
#include "manager/store/RankingKey.h"
#include "manager/store/TournamentFile.h"

#include <QHash>
#include <algorithm>
#include <tuple>

namespace TeamRanking {
namespace {

// Club and bow as a team is told apart: blanks around and case do not make another team.
QString groupKey(const QString &text)
{
    return text.trimmed().toCaseFolded();
}

// Higher sums first; equal sums are a shared place.
auto sums(const Team &t)
{
    return std::make_tuple(t.total, t.kill, t.koerper);
}

} // namespace

bool validSize(int size)
{
    return size >= kMinSize && size <= kMaxSize;
}

QList<Team> rank(const QList<Archer> &archers, int size, const QStringList &bowOrder)
{
    // Club and bow, in the order they first appear; each holds its archers with points.
    QHash<std::pair<QString, QString>, qsizetype> index;
    QList<Team> teams;
    for (const Archer &stored : archers) {
        const RankingKey key = RankingKey::of(stored);
        if (!key.punkteGes || stored.verein.trimmed().isEmpty())
            continue;
        // The copy carries the key computed now, so the sort and the sums below do not depend on a
        // total or key stored earlier.
        Archer a = stored;
        a.punkteGes = key.punkteGes;
        a.wertung = key.wertung;
        const std::pair<QString, QString> k(groupKey(a.bogen), groupKey(a.verein));
        auto it = index.constFind(k);
        if (it == index.constEnd()) {
            // The value is the position the new team is about to take in `teams`. A position stays
            // valid while that list grows; a pointer might not.
            it = index.insert(k, teams.size());
            Team t;
            t.verein = a.verein.trimmed();
            t.bogen = a.bogen.trimmed();
            teams << t;
        }
        teams[*it].members << a;
    }

    for (Team &t : teams) {
        std::stable_sort(t.members.begin(), t.members.end(), [](const Archer &a, const Archer &b) {
            return ArcherOrders::less(a, b, ArcherOrder::ByWertung);
        });
        // Decided before the list is cut. With size 3, a club with five archers keeps its best
        // three and forms no second team; a club with two keeps both and stays incomplete.
        const bool complete = t.members.size() >= size;
        if (complete)
            t.members.resize(size);
        for (const Archer &a : t.members) {
            t.total += a.punkteGes.value_or(0);
            t.kill += a.kill;
            t.koerper += a.koerper;
        }
        // Having a value at all makes complete() true, and the sort below asks for that before
        // real places exist.
        if (complete)
            t.place = 0; // numbered below
    }

    QList<QString> foldedOrder;
    for (const QString &b : bowOrder)
        foldedOrder << groupKey(b);
    const auto bowRank = [&](const Team &t) {
        // Bows missing from the order share the last rank; the comparison by name then separates
        // them.
        const qsizetype i = foldedOrder.indexOf(groupKey(t.bogen));
        return i < 0 ? foldedOrder.size() : i;
    };
    std::stable_sort(teams.begin(), teams.end(), [&](const Team &a, const Team &b) {
        if (const qsizetype ra = bowRank(a), rb = bowRank(b); ra != rb)
            return ra < rb;
        if (groupKey(a.bogen) != groupKey(b.bogen))
            return ArcherOrders::compareNames(a.bogen, b.bogen) < 0;
        if (a.complete() != b.complete())
            return a.complete();
        if (a.complete() && sums(a) != sums(b))
            return sums(a) > sums(b);
        return ArcherOrders::compareNames(a.verein, b.verein) < 0;
    });

    // Standard competition places within each bow; the ranked teams open their bow.
    qsizetype bowStart = 0;
    for (qsizetype i = 0; i < teams.size(); ++i) {
        Team &t = teams[i];
        if (i > 0 && groupKey(teams.at(i - 1).bogen) != groupKey(t.bogen))
            bowStart = i;
        if (!t.complete())
            continue;
        // The previous place is already final, as the loop runs forward. Equal sums at the second
        // and third position give 1, 2, 2, and the fourth team gets 3 + 1 = 4.
        const bool tied = i > bowStart && sums(teams.at(i - 1)) == sums(t);
        t.place = tied ? teams.at(i - 1).place : std::optional<int>(int(i - bowStart + 1));
    }
    return teams;
}

QList<Team> read(TournamentFile &file, int size, const std::optional<QString> &bogen)
{
    const TournamentSettings settings = file.settings();
    QList<Archer> archers = file.archers();
    if (bogen) {
        const QString wanted = groupKey(*bogen);
        archers.removeIf([&](const Archer &a) { return groupKey(a.bogen) != wanted; });
    }
    return rank(archers, size, settings.bogen);
}

} // namespace TeamRanking
