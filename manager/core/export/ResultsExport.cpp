/*
 * Turns a tournament's results or its team ranking into rows of text fields and writes them as a
 * CSV file. For archers, bytes() reads the stored rows, ranked() sorts them and numbers the
 * places, and sheet() formats them; teams arrive already ranked and are only formatted. write()
 * serves a tournament that is already open, while run() and runTeams() open one read-only through
 * exportFrom(). In each case the output path is checked first and the content is complete in
 * memory before the target is touched. `error` is written without a null check, so callers must
 * pass a valid pointer.
 */
#include "manager/core/export/ResultsExport.h"

#include "manager/core/csv/Csv.h"
#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/results/ResultsView.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/OutputGuard.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "shared/FileNames.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <optional>

namespace ResultsExport {

namespace {

const QChar kSeparator = QLatin1Char(';');

struct Ranked {
    SheetRow row;
    std::optional<qint64> gesamt; // the day points' sum, empty while it is 0
    std::optional<int> place;
};

// Uses the same comparison as comesBefore(), so the groups that ranked() walks through are exactly
// the runs the sort has put together.
bool sameClassAndBow(const Archer &a, const Archer &b)
{
    return ArcherOrders::compareNames(a.klasse, b.klasse) == 0 &&
           ArcherOrders::compareNames(a.bogen, b.bogen) == 0;
}

// Class and bow; within them archers with points first, in ranking order.
bool comesBefore(const Ranked &a, const Ranked &b)
{
    if (const int c = ArcherOrders::compareNames(a.row.archer.klasse, b.row.archer.klasse))
        return c < 0;
    if (const int c = ArcherOrders::compareNames(a.row.archer.bogen, b.row.archer.bogen))
        return c < 0;
    if (a.gesamt.has_value() != b.gesamt.has_value())
        return a.gesamt.has_value();
    return ArcherOrders::less(a.row.archer, b.row.archer, ArcherOrder::ByWertung);
}

// Places within each class and bow, as a ranking of that class and bow numbers them, with the
// ranking keys computed from the stored points.
QList<Ranked> ranked(QList<SheetRow> rows)
{
    QList<Ranked> all;
    all.reserve(rows.size());
    for (SheetRow &r : rows) {
        Archer &a = r.archer;
        // A missing day counts as 0: 120 and an empty day give 120. Two empty days give 0, which
        // leaves `gesamt` empty and the archer without a place.
        const qint64 sum = r.punkte1.value_or(0) + r.punkte2.value_or(0);
        // The key must be set before the sort, which orders by it, and before the row is moved
        // into `all`.
        a.wertung = RankingKey::wertungOf(sum, a.kill, a.koerper);
        all << Ranked{std::move(r), sum != 0 ? std::optional<qint64>(sum) : std::nullopt, {}};
    }
    std::stable_sort(all.begin(), all.end(), comesBefore);
    auto sameGroup = [&](qsizetype i, qsizetype j) {
        return sameClassAndBow(all.at(i).row.archer, all.at(j).row.archer);
    };
    // Each round handles one class and bow. The scored archers stand first in it, so their keys
    // form one unbroken run from `begin` to `end`; keys of 300, 280, 280 and 250 give the places
    // 1, 2, 2 and 4. The keys are collected anew for each group, so numbering starts again at 1.
    for (qsizetype begin = 0; begin < all.size();) {
        qsizetype end = begin;
        QList<double> keys;
        while (end < all.size() && sameGroup(begin, end) && all.at(end).gesamt) {
            keys << all.at(end).row.archer.wertung;
            ++end;
        }
        const QList<int> places = EvaluationRules::places(keys);
        for (qsizetype i = begin; i < end; ++i)
            all[i].place = places.at(i - begin);
        // Steps over the archers without points, who keep an empty place. It also guarantees
        // progress when nobody in the group has scored, since the loop above then leaves `end` at
        // `begin`.
        while (end < all.size() && sameGroup(begin, end))
            ++end;
        begin = end;
    }
    return all;
}

// An empty value becomes an empty field, while a stored 0 is written as a number, so the two stay
// distinguishable in the sheet.
template <typename T> QString number(std::optional<T> value)
{
    return value ? Csv::numberField(qint64(*value)) : QString();
}

// toLongLong() turns a null into 0, so null has to be told apart first; otherwise a day not shot
// would look like a day with 0 points.
std::optional<qint64> stored(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

} // namespace

QList<QStringList> sheet(QList<SheetRow> results, int dauer)
{
    QList<QStringList> rows;
    rows.reserve(results.size() + 1);
    rows << QStringList{
        QStringLiteral("Klasse"), QStringLiteral("Bogen"),        QStringLiteral("Platz"),
        QStringLiteral("Name"),   QStringLiteral("Verein"),       QStringLiteral("Gruppe"),
        QStringLiteral("Tag 1"),  QStringLiteral("Tag 2"),        QStringLiteral("Gesamt"),
        QStringLiteral("Kills"),  QStringLiteral("Körpertreffer")};
    const bool twoDays = dauer == 2;
    auto text = [](const QString &t) { return Csv::textField(t, kSeparator); };
    for (const Ranked &r : ranked(std::move(results))) {
        const Archer &a = r.row.archer;
        // Kills and body hits are left blank along with the total, so an archer without points
        // does not show zeros there.
        const bool scored = r.gesamt.has_value();
        rows << QStringList{text(a.klasse),
                            text(a.bogen),
                            number(r.place),
                            text(a.name),
                            text(a.verein),
                            number(r.row.gruppe),
                            number(r.row.punkte1),
                            twoDays ? number(r.row.punkte2) : QString(),
                            number(r.gesamt),
                            scored ? Csv::numberField(a.kill) : QString(),
                            scored ? Csv::numberField(a.koerper) : QString()};
    }
    return rows;
}

QList<QStringList> sheet(const QList<ResultRow> &results, int dauer)
{
    QList<SheetRow> rows;
    rows.reserve(results.size());
    for (const ResultRow &r : results)
        rows << SheetRow{r.archer, r.archer.gruppe, r.punkte1, r.punkte2};
    return sheet(std::move(rows), dauer);
}

QByteArray bytes(TournamentFile &tournament)
{
    // Without settings the tournament is treated as lasting one day, which leaves the column for
    // day 2 blank. exportFrom() refuses such a file beforehand, so this matters to write().
    const int dauer = tournament.hasSettings() ? tournament.settings().dauer : 1;
    const ResultsView::Condition where = ResultsView::alle().condition(dauer);
    QString sql = QStringLiteral("SELECT * FROM \"Schütze\"");
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    QList<SheetRow> rows;
    // The fixed row order makes the output repeatable: the later sort is stable, so archers it
    // finds equal stay in the order of their rowid.
    QSqlQuery q = tournament.db().exec(sql + QStringLiteral(" ORDER BY rowid"), where.values);
    while (q.next())
        rows << SheetRow{TournamentFile::readArcher(q), stored(q.value("Gruppe")),
                         stored(q.value("Punkte1")), stored(q.value("Punkte2"))};
    return Csv::utf8WithBom(sheet(std::move(rows), dauer), kSeparator);
}

namespace {

// Writes `data` to `path`, complete or not at all.
bool writeBytes(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Returning
    // early, after a failed open or a short write, discards the temporary file and leaves an
    // existing target as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden (%2).")
                     .arg(QFileInfo(path).absoluteFilePath(), out.errorString());
        return false;
    }
    return true;
}

// Opens `tournament` only to read it and writes what `data` makes of it to `csv`.
bool exportFrom(const QString &tournament, const QString &csv, QString *error,
                const std::function<QByteArray(TournamentFile &)> &data)
{
    if (!QFileInfo(tournament).isFile()) {
        *error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(tournament);
        return false;
    }
    try {
        const std::unique_ptr<TournamentFile> file =
            TournamentFile::open(tournament, TournamentFile::Use::ReadOnly);
        if (!file->hasSettings()) {
            *error = QStringLiteral("„%1“ enthält keine Turniereinstellungen.").arg(tournament);
            return false;
        }
        // The path is checked against the tournament's own file before anything is read or
        // written.
        if (const QString refused = OutputGuard::problem(csv, file->path()); !refused.isEmpty()) {
            *error = refused;
            return false;
        }
        // `data` runs to its end before writeBytes() opens the target. A StoreError thrown while
        // reading therefore reaches the handler below with the target untouched.
        return writeBytes(csv, data(*file), error);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
}

} // namespace

bool write(TournamentFile &tournament, const QString &path, QString *error)
{
    if (const QString refused = OutputGuard::problem(path, tournament.path()); !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    // Only the reading can throw StoreError here; writeBytes() reports its failures through its
    // return value and `error`.
    QByteArray data;
    try {
        data = bytes(tournament);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
    return writeBytes(path, data, error);
}

bool run(const QString &tournament, const QString &csv, QString *error)
{
    return exportFrom(tournament, csv, error, [](TournamentFile &file) { return bytes(file); });
}

// Keeps the order of `teams` and computes nothing anew. The sums of an incomplete team are written
// too, with an empty place and the note in the last column. All members share one field, so each
// team stays on one row.
QList<QStringList> teamSheet(const QList<TeamRanking::Team> &teams)
{
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("Bogen"),    QStringLiteral("Platz"),
                        QStringLiteral("Verein"),   QStringLiteral("Punkte"),
                        QStringLiteral("Kills"),    QStringLiteral("Körpertreffer"),
                        QStringLiteral("Schützen"), QStringLiteral("Hinweis")};
    auto text = [](const QString &t) { return Csv::textField(t, kSeparator); };
    for (const TeamRanking::Team &t : teams) {
        rows << QStringList{text(t.bogen),
                            t.place ? Csv::numberField(*t.place) : QString(),
                            text(t.verein),
                            Csv::numberField(t.total),
                            Csv::numberField(t.kill),
                            Csv::numberField(t.koerper),
                            text(TeamRanking::memberList(t)),
                            t.complete() ? QString() : QStringLiteral("unvollständig")};
    }
    return rows;
}

bool runTeams(const QString &tournament, const QString &csv, int teamSize, QString *error)
{
    // No bow is passed on, so the sheet holds the teams of all bows.
    return exportFrom(tournament, csv, error, [teamSize](TournamentFile &file) {
        return Csv::utf8WithBom(teamSheet(TeamRanking::read(file, teamSize)), kSeparator);
    });
}

QString proposedFileName(const QString &tournamentName)
{
    // Only the tournament's name goes through fitted(); the prefix and the extension are added
    // afterwards and so stay whole.
    return QStringLiteral("Ergebnisse ") +
           FileNames::fitted(tournamentName, QStringLiteral("Turnier")) + QStringLiteral(".csv");
}

} // namespace ResultsExport
