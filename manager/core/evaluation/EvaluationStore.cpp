/*
 * Ranks the archers of a tournament, writes or clears their places, picks out rows with impossible
 * points and stores single corrections. The ranking itself is done by rankRows on a list in
 * memory: numberPlaces writes its outcome back, while rankedPlaces and rankingsByClassAndBow only
 * hand it out. numberPlaces and emptyPlaces read and write inside one transaction, so the places
 * belong to exactly the rows that were read.
 */
#include "manager/core/evaluation/EvaluationStore.h"

#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace EvaluationStore {
namespace {

// The archer with the ranking key his points give (what the store writes when it numbers).
Archer withCurrentKey(Archer a)
{
    // The key is computed anew from the row, so an outdated key in the file cannot influence the
    // order.
    const RankingKey key = RankingKey::of(a);
    a.punkteGes = key.punkteGes;
    a.wertung = key.wertung;
    return a;
}

// The archers as stored, the place each one gets, and the archers in ranking order with their
// current keys and new places.
struct Ranking {
    // stored and places run in parallel, index by index; inOrder has its own order, so an index
    // into it means nothing in the other two.
    QList<Archer> stored;
    QList<std::optional<int>> places;
    QList<Archer> inOrder;
};

Ranking rankRows(QList<Archer> stored)
{
    Ranking r;
    r.stored = std::move(stored);
    // Keys first, then the order: places always follow the keys that end up in the file.
    QList<Archer> ranked;
    // Positions are sorted instead of archers, so each place can be handed back to the stored row
    // it belongs to.
    QList<qsizetype> order(r.stored.size());
    ranked.reserve(r.stored.size());
    for (qsizetype i = 0; i < r.stored.size(); ++i) {
        order[i] = i;
        ranked << withCurrentKey(r.stored.at(i));
    }
    // Stable, so archers that compare equal stay in the order they were passed in and a repeated
    // ranking gives the same list.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return ArcherOrders::less(ranked.at(a), ranked.at(b), ArcherOrder::ByWertung);
    });
    QList<double> keys;
    keys.reserve(order.size());
    for (qsizetype i : order)
        keys << ranked.at(i).wertung;
    const QList<int> numbered = EvaluationRules::places(keys);
    // Carries the places back to storage positions: with order = {2, 0, 1} and numbered = {1, 2,
    // 2}, row 2 gets place 1 and rows 0 and 1 share place 2, so places = {2, 2, 1}.
    r.places.resize(r.stored.size());
    for (qsizetype place = 0; place < order.size(); ++place)
        r.places[order.at(place)] = numbered.at(place);
    r.inOrder.reserve(order.size());
    // Each position occurs once in order, so no archer is moved out of ranked twice; ranked is not
    // read after this.
    for (qsizetype i : order) {
        r.inOrder << std::move(ranked[i]);
        r.inOrder.last().platz = r.places.at(i);
    }
    return r;
}

Ranking rank(TournamentFile &file, const ArcherFilter &filter)
{
    return rankRows(file.archers(ArcherOrder::Storage, filter));
}

// Position of `value` in the tournament's list; values it does not list come after all of them.
qsizetype listed(const QStringList &order, const QString &value)
{
    const qsizetype at = order.indexOf(value);
    return at < 0 ? order.size() : at;
}

} // namespace

QList<Archer> numberPlaces(TournamentFile &file, const ArcherFilter &filter,
                           const Progress &progress)
{
    QList<Archer> ranked;
    file.db().transaction([&] {
        // The read belongs inside the transaction too; outside it, the places could be computed
        // from rows that have changed by the time of the write.
        Ranking r = rank(file, filter);
        file.writePlaces(r.stored, r.places, progress);
        ranked = std::move(r.inOrder);
    });
    return ranked;
}

QList<Archer> rankedPlaces(TournamentFile &file, const ArcherFilter &filter)
{
    return rank(file, filter).inOrder;
}

QList<ClassRanking> rankingsByClassAndBow(TournamentFile &file)
{
    const TournamentSettings settings = file.settings();
    // Grouped by exact text, as the desk's filter compares class and bow.
    QMap<QPair<QString, QString>, QList<Archer>> groups;
    // One read serves all groups; the key takes its copies of class and bow before the archer is
    // moved into his list.
    for (Archer &a : file.archers(ArcherOrder::Storage))
        groups[{a.klasse, a.bogen}] << std::move(a);
    QList<ClassRanking> out;
    out.reserve(groups.size());
    for (auto it = groups.begin(); it != groups.end(); ++it)
        out << ClassRanking{it.key().first, it.key().second,
                            rankRows(std::move(it.value())).inOrder};
    const auto before = [&](const QString &a, const QString &b, const QStringList &order) {
        // With three listed values, listed ones get 0 to 2 and every unlisted one gets 3, so two
        // unlisted values tie here and the name comparison decides.
        const qsizetype pa = listed(order, a), pb = listed(order, b);
        if (pa != pb)
            return pa < pb;
        return ArcherOrders::compareNames(a, b) < 0;
    };
    // The bow counts only within one class. Different texts that compare equal as names keep the
    // order of the map's keys.
    std::stable_sort(out.begin(), out.end(), [&](const ClassRanking &a, const ClassRanking &b) {
        if (a.klasse != b.klasse)
            return before(a.klasse, b.klasse, settings.klassen);
        return before(a.bogen, b.bogen, settings.bogen);
    });
    return out;
}

void emptyPlaces(TournamentFile &file, const Progress &progress)
{
    file.db().transaction([&] {
        const QList<Archer> stored = file.archers();
        // One empty optional per archer: the list must be as long as stored, because places are
        // matched to rows by position.
        file.writePlaces(stored, QList<std::optional<int>>(stored.size()), progress);
    });
}

QList<Archer> implausible(TournamentFile &file, const QList<Archer> &rows)
{
    const TournamentSettings settings = file.settings();
    QSet<ArcherId> badTargets;
    // Both days are held against the same upper limit. In SQL a comparison with NULL is not true,
    // so a day without a value does not put its archer here.
    QSqlQuery q = file.db().exec(
        QStringLiteral("SELECT DISTINCT \"ID\" FROM \"Punkte\" WHERE \"Tag1\" < 0 OR "
                       "\"Tag1\" > ? OR \"Tag2\" < 0 OR \"Tag2\" > ?"),
        {ResultsRules::kMaxTargetPoints, ResultsRules::kMaxTargetPoints});
    while (q.next())
        badTargets.insert(q.value(0).toLongLong());
    QList<Archer> out;
    // The target values come from the file, the other check uses the archer as passed in; one of
    // them is enough to report him, and he appears once.
    for (const Archer &a : rows)
        if (badTargets.contains(a.id) ||
            ResultsRules::implausibleArcher(a, settings.anzZiele, settings.dauer))
            out << a;
    return out;
}

Archer correct(TournamentFile &file, ArcherId id, Correction column, std::optional<qint64> value)
{
    // Day points are narrowed to int below, so 2147483648 has to be refused here instead of
    // turning into another number. Kills stay 64 bits wide and skip this check.
    if (value && column != Correction::Kill &&
        (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()))
        throw StoreError(QStringLiteral("Der Wert %1 ist für Punkte zu groß.").arg(*value));
    if (value && column == Correction::Kill && *value < 0)
        throw StoreError(QStringLiteral("Die Zahl der Killtreffer kann nicht negativ sein."));

    // An empty value stays empty, which clears the cell. The kill branch does not use points but
    // passes the unnarrowed value.
    const std::optional<int> points = value ? std::optional<int>(int(*value)) : std::nullopt;
    switch (column) {
    case Correction::Kill:
        return file.writePoints(id, PointsWrite().kill(value));
    case Correction::Punkte1:
        return file.writePoints(id, PointsWrite().punkte1(points));
    case Correction::Punkte2:
        return file.writePoints(id, PointsWrite().punkte2(points));
    }
    return file.writePoints(id, PointsWrite());
}

} // namespace EvaluationStore
