/*
 * Ranks a tournament's archers within each class and bow and writes the list as a CSV file. The
 * path goes from run, which opens the tournament, through write and bytes to sheet, which lays out
 * the rows in the order and with the places that ranked gives them. Store errors travel up as
 * exceptions to write or run, which turn them into false and a message; error must point to a
 * string, as it is set without a check.
 */
#include "manager/export/ResultsExport.h"

#include "manager/csv/Csv.h"
#include "manager/evaluation/EvaluationRules.h"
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
    Archer archer;
    std::optional<int> place;
};

// Compares as comesBefore does, so that the sort puts archers who are equal here next to each
// other. With another comparison a block could fall apart and be numbered in two pieces.
bool sameClassAndBow(const Archer &a, const Archer &b)
{
    return ArcherOrders::compareNames(a.klasse, b.klasse) == 0 &&
           ArcherOrders::compareNames(a.bogen, b.bogen) == 0;
}

// Class and bow, then the ranking key (best first), then the name.
bool comesBefore(const Archer &a, const Archer &b)
{
    if (const int c = ArcherOrders::compareNames(a.klasse, b.klasse))
        return c < 0;
    if (const int c = ArcherOrders::compareNames(a.bogen, b.bogen))
        return c < 0;
    // Archers with a total come first in their block; ranked counts on this when it stops
    // collecting keys at the first archer without one.
    if (a.punkteGes.has_value() != b.punkteGes.has_value())
        return a.punkteGes.has_value();
    if (a.wertung != b.wertung)
        return a.wertung > b.wertung;
    return ArcherOrders::compareNames(a.name, b.name) < 0;
}

// Places within each class and bow, as a ranking of that class and bow numbers them.
QList<Ranked> ranked(QList<Archer> archers)
{
    for (Archer &a : archers) {
        const RankingKey key = RankingKey::compute(a.punkte1, a.punkte2, a.kill, a.koerper);
        a.punkteGes = key.punkteGes;
        a.wertung = key.wertung;
    }
    std::stable_sort(archers.begin(), archers.end(), comesBefore);
    QList<Ranked> out;
    out.reserve(archers.size());
    // Each round takes one block of equal class and bow. In a block of five whose last archer has
    // no total, the first loop collects the keys of archers 0 to 3, the second adds archer 4
    // without a place, and the next round begins at 5. The places count from the block's start,
    // hence the index i - begin.
    for (qsizetype begin = 0; begin < archers.size();) {
        qsizetype end = begin;
        QList<double> keys;
        while (end < archers.size() && sameClassAndBow(archers.at(begin), archers.at(end)) &&
               archers.at(end).punkteGes) {
            keys << archers.at(end).wertung;
            ++end;
        }
        const QList<int> places = EvaluationRules::places(keys);
        for (qsizetype i = begin; i < end; ++i)
            out << Ranked{archers.at(i), places.at(i - begin)};
        while (end < archers.size() && sameClassAndBow(archers.at(begin), archers.at(end)))
            out << Ranked{archers.at(end++), std::nullopt};
        begin = end;
    }
    return out;
}

QString number(std::optional<qint64> value)
{
    return value ? Csv::numberField(*value) : QString();
}

} // namespace

QList<QStringList> sheet(QList<Archer> archers, int dauer)
{
    QList<QStringList> rows;
    rows.reserve(archers.size() + 1);
    rows << QStringList{
        QStringLiteral("Klasse"), QStringLiteral("Bogen"),        QStringLiteral("Platz"),
        QStringLiteral("Name"),   QStringLiteral("Verein"),       QStringLiteral("Gruppe"),
        QStringLiteral("Tag 1"),  QStringLiteral("Tag 2"),        QStringLiteral("Gesamt"),
        QStringLiteral("Kills"),  QStringLiteral("Körpertreffer")};
    const bool twoDays = dauer == 2;
    for (const Ranked &r : ranked(std::move(archers))) {
        const Archer &a = r.archer;
        // Without a total the day, kill and hit fields stay empty, whatever numbers the archer
        // holds.
        const bool scored = a.punkteGes.has_value();
        auto text = [](const QString &t) { return Csv::textField(t, kSeparator); };
        rows << QStringList{text(a.klasse),
                            text(a.bogen),
                            number(r.place),
                            text(a.name),
                            text(a.verein),
                            number(a.gruppe),
                            scored ? number(a.punkte1) : QString(),
                            scored && twoDays ? number(a.punkte2) : QString(),
                            number(a.punkteGes),
                            scored ? number(a.kill) : QString(),
                            scored ? number(a.koerper) : QString()};
    }
    return rows;
}

QByteArray bytes(TournamentFile &tournament)
{
    // Missing settings count as one day, which leaves the "Tag 2" fields empty.
    const int dauer = tournament.hasSettings() ? tournament.settings().dauer : 1;
    return Csv::utf8WithBom(sheet(tournament.archers(), dauer), kSeparator);
}

bool write(TournamentFile &tournament, const QString &path, QString *error)
{
    QByteArray data;
    // The whole content is built before the target is opened, so a store error leaves an existing
    // file as it was.
    try {
        data = bytes(tournament);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
    QSaveFile out(path);
    // QSaveFile replaces the old file only at commit; a failed open, a short write or a failed
    // commit keeps the old one.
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
        // Stricter than bytes, which would go on with one day.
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
