#include "manager/core/export/ResultsExport.h"

#include "manager/core/csv/Csv.h"
#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/results/ResultsView.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "shared/FileNames.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace ResultsExport {

namespace {

const QChar kSeparator = QLatin1Char(';');

struct Ranked {
    ResultRow row;
    std::optional<int> place;
};

bool sameClassAndBow(const Archer &a, const Archer &b)
{
    return ArcherOrders::compareNames(a.klasse, b.klasse) == 0 &&
           ArcherOrders::compareNames(a.bogen, b.bogen) == 0;
}

// Class and bow; within them archers with points first, in ranking order.
bool comesBefore(const Archer &a, const Archer &b)
{
    if (const int c = ArcherOrders::compareNames(a.klasse, b.klasse))
        return c < 0;
    if (const int c = ArcherOrders::compareNames(a.bogen, b.bogen))
        return c < 0;
    if (a.punkteGes.has_value() != b.punkteGes.has_value())
        return a.punkteGes.has_value();
    return ArcherOrders::less(a, b, ArcherOrder::ByWertung);
}

// Places within each class and bow, as a ranking of that class and bow numbers them.
QList<Ranked> ranked(QList<ResultRow> rows)
{
    for (ResultRow &r : rows) {
        Archer &a = r.archer;
        const RankingKey key =
            RankingKey::compute(r.punkte1.value_or(0), r.punkte2.value_or(0), a.kill, a.koerper);
        a.punkteGes = key.punkteGes;
        a.wertung = key.wertung;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ResultRow &a, const ResultRow &b) {
        return comesBefore(a.archer, b.archer);
    });
    auto sameGroup = [&](qsizetype i, qsizetype j) {
        return sameClassAndBow(rows.at(i).archer, rows.at(j).archer);
    };
    QList<Ranked> out;
    out.reserve(rows.size());
    for (qsizetype begin = 0; begin < rows.size();) {
        qsizetype end = begin;
        QList<double> keys;
        while (end < rows.size() && sameGroup(begin, end) && rows.at(end).archer.punkteGes) {
            keys << rows.at(end).archer.wertung;
            ++end;
        }
        const QList<int> places = EvaluationRules::places(keys);
        for (qsizetype i = begin; i < end; ++i)
            out << Ranked{rows.at(i), places.at(i - begin)};
        while (end < rows.size() && sameGroup(begin, end))
            out << Ranked{rows.at(end++), std::nullopt};
        begin = end;
    }
    return out;
}

QString number(std::optional<qint64> value)
{
    return value ? Csv::numberField(*value) : QString();
}

} // namespace

QList<QStringList> sheet(QList<ResultRow> results, int dauer)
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
        const bool scored = a.punkteGes.has_value();
        rows << QStringList{text(a.klasse),
                            text(a.bogen),
                            number(r.place),
                            text(a.name),
                            text(a.verein),
                            number(a.gruppe),
                            number(r.row.punkte1),
                            twoDays ? number(r.row.punkte2) : QString(),
                            number(a.punkteGes),
                            scored ? number(a.kill) : QString(),
                            scored ? number(a.koerper) : QString()};
    }
    return rows;
}

QByteArray bytes(TournamentFile &tournament)
{
    const int dauer = tournament.hasSettings() ? tournament.settings().dauer : 1;
    const QList<ResultRow> rows =
        ResultsStore::rows(tournament, ResultsView::alle().condition(dauer), ArcherOrder::Storage);
    return Csv::utf8WithBom(sheet(rows, dauer), kSeparator);
}

bool write(TournamentFile &tournament, const QString &path, QString *error)
{
    QByteArray data;
    try {
        data = bytes(tournament);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden (%2).")
                     .arg(QFileInfo(path).absoluteFilePath(), out.errorString());
        return false;
    }
    return true;
}

bool run(const QString &tournament, const QString &csv, QString *error)
{
    if (!QFileInfo(tournament).isFile()) {
        *error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(tournament);
        return false;
    }
    try {
        const std::unique_ptr<TournamentFile> file = TournamentFile::open(tournament);
        if (!file->hasSettings()) {
            *error = QStringLiteral("„%1“ enthält keine Turniereinstellungen.").arg(tournament);
            return false;
        }
        return write(*file, csv, error);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
}

QString proposedFileName(const QString &tournamentName)
{
    return QStringLiteral("Ergebnisse ") +
           FileNames::fitted(tournamentName, QStringLiteral("Turnier")) + QStringLiteral(".csv");
}

} // namespace ResultsExport
