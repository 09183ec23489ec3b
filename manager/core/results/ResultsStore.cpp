/*
 * Reads and writes archers' results in the "Schütze" table of an open tournament. Query records
 * become a ResultRow through readRow(), which keeps an empty day apart from a stored 0. The
 * functions that store day points write first and then read the row again through storedRow(), so
 * the caller gets what the file holds. Where a write depends on values read before it, reading and
 * writing share one transaction. An archer who is no longer there ends in the StoreError made by
 * archerGone().
 */
#include "manager/core/results/ResultsStore.h"

#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QSqlQuery>
#include <algorithm>

namespace ResultsStore {
namespace {

std::optional<int> optionalInt(const QVariant &v)
{
    // toInt() alone would turn NULL into 0, and a day nobody has entered would look like a day
    // with 0 points.
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

ResultRow readRow(const QSqlQuery &q)
{
    return {TournamentFile::readArcher(q), optionalInt(q.value("Punkte1")),
            optionalInt(q.value("Punkte2"))};
}

StoreError archerGone(ArcherId id)
{
    return StoreError(
        QStringLiteral("Der Teilnehmer mit der Nummer %1 ist nicht mehr angemeldet.").arg(id));
}

} // namespace

QList<ResultRow> rows(TournamentFile &tournament, const ResultsView::Condition &where,
                      ArcherOrder order)
{
    QString sql = QStringLiteral("SELECT * FROM \"Schütze\"");
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    // Gives the rows a fixed starting order, which is also the result for ArcherOrder::Storage.
    sql += QStringLiteral(" ORDER BY rowid");
    QList<ResultRow> list;
    QSqlQuery q = tournament.db().exec(sql, where.values);
    while (q.next())
        list << readRow(q);
    // Sorted in memory by the shared archer order. The sort is stable, so archers who compare
    // equal stay in rowid order.
    if (order != ArcherOrder::Storage)
        std::stable_sort(list.begin(), list.end(), [order](const ResultRow &a, const ResultRow &b) {
            return ArcherOrders::less(a.archer, b.archer, order);
        });
    return list;
}

std::optional<ResultRow> row(TournamentFile &tournament, ArcherId id)
{
    QSqlQuery q =
        tournament.db().exec(QStringLiteral("SELECT * FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

ResultRow storedRow(TournamentFile &tournament, ArcherId id)
{
    std::optional<ResultRow> stored = row(tournament, id);
    if (!stored)
        throw archerGone(id);
    return *stored;
}

QList<std::optional<int>> groups(TournamentFile &tournament)
{
    QList<std::optional<int>> list;
    // DISTINCT treats NULLs as equal, so archers without a group add one empty entry at most.
    // Group 0 stays an entry of its own.
    QSqlQuery q =
        tournament.db().exec(QStringLiteral("SELECT DISTINCT \"Gruppe\" FROM \"Schütze\""));
    while (q.next())
        list << optionalInt(q.value(0));
    return list;
}

ResultRow saveDayPoints(TournamentFile &tournament, ArcherId id, std::optional<int> punkte1,
                        std::optional<int> punkte2)
{
    tournament.writePoints(id, PointsWrite().punkte1(punkte1).punkte2(punkte2));
    return storedRow(tournament, id);
}

ResultRow takeOver(TournamentFile &tournament, ArcherId id, const CalculatorSums &sums,
                   const EnteredDays &entered, QStringList *replaced)
{
    // Lives outside the lambda because its notes are needed after the transaction.
    TakenDays days;
    // Read and written together, so the kept totals are the ones in the row.
    tournament.db().transaction([&] {
        const ResultRow before = storedRow(tournament, id);
        days = TakenDays::of(sums, entered, before.punkte1, before.punkte2);
        tournament.writePoints(id, PointsWrite()
                                       .punkte1(days.punkte1)
                                       .punkte2(days.punkte2)
                                       .kill(sums.kills)
                                       .koerper(sums.bodyHits));
    });
    // Reached only when the transaction did not throw, so a failed write leaves the caller's list
    // as it was. The list is replaced, not appended to.
    if (replaced)
        *replaced = days.replaced;
    return storedRow(tournament, id);
}

QList<TargetPoints> openTargetRows(TournamentFile &tournament, ArcherId id, int anzZiele)
{
    QList<TargetPoints> list = tournament.targetPoints(id);
    // Rows that exist are returned as they are, even if their number differs from `anzZiele`, and
    // then no transaction is opened.
    if (!list.isEmpty() || anzZiele <= 0)
        return list;
    tournament.db().transaction([&] {
        if (!tournament.archer(id))
            throw archerGone(id);
        // Checked again inside the transaction, so his rows are only ever made once.
        if (!tournament.targetPoints(id).isEmpty())
            return;
        QList<TargetPoints> empty;
        for (int nr = 1; nr <= anzZiele; ++nr)
            empty << TargetPoints{0, id, nr, std::nullopt, std::nullopt};
        tournament.insertTargetPoints(id, empty);
    });
    // Read back instead of returning `empty`: the rows may also have been made by someone else
    // before the transaction began.
    return tournament.targetPoints(id);
}

void saveTargetRow(TournamentFile &tournament, const TargetPoints &row)
{
    if (!tournament.updateTargetPoints(row))
        throw StoreError(
            QStringLiteral("Die Punkte der Scheibe %1 sind nicht mehr gespeichert.").arg(row.nr));
}

} // namespace ResultsStore
