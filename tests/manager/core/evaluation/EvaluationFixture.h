#pragma once

// A small tournament for the evaluation tests: archers with their points, written into a fresh
// copy of the template.

#include "manager/store/RankingKey.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace EvaluationFixture {

// An archer of the fixture: points of both days, kills and body hits.
struct Row {
    QString name;
    QString klasse = QStringLiteral("Herren");
    QString bogen = QStringLiteral("LB");
    QString verein = QStringLiteral("SV Tann");
    int p1 = 0;
    int p2 = 0;
    qint64 kill = 0;
    qint64 koerper = 0;
};

inline Row scored(const char *name, int p1, int p2 = 0, qint64 kill = 0, qint64 koerper = 0)
{
    Row r;
    r.name = QString::fromUtf8(name);
    r.p1 = p1;
    r.p2 = p2;
    r.kill = kill;
    r.koerper = koerper;
    return r;
}

inline Row in(Row r, const char *klasse, const char *bogen)
{
    r.klasse = QString::fromUtf8(klasse);
    r.bogen = QString::fromUtf8(bogen);
    return r;
}

// The tournament "Sommer 3D" of the "BSC Waldhausen": classes Damen and Herren, bows BOS and LB.
inline TournamentSettings settings(int dauer)
{
    TournamentSettings s;
    s.name = QStringLiteral("Sommer 3D");
    s.veranstalter = QStringLiteral("BSC Waldhausen");
    s.dauer = dauer;
    s.klassen = {"Damen", "Herren"};
    s.bogen = {"BOS", "LB"};
    s.anzZiele = 28;
    return s;
}

// The archer of a row, every place 99. With `staleKeys` his stored ranking key and total are
// wrong, as in a file that was written without the rule.
inline Archer archer(const Row &r, bool staleKeys = false)
{
    Archer a;
    a.name = r.name;
    a.verein = r.verein;
    a.klasse = r.klasse;
    a.bogen = r.bogen;
    a.anwTage = 12;
    a.punkte1 = r.p1;
    a.punkte2 = r.p2;
    a.kill = r.kill;
    a.koerper = r.koerper;
    const RankingKey key = RankingKey::compute(r.p1, r.p2, r.kill, r.koerper);
    a.punkteGes = staleKeys ? std::optional<int>(1) : key.punkteGes;
    a.wertung = staleKeys ? 1000 - r.p1 : key.wertung;
    a.platz = 99;
    return a;
}

// A tournament file on a fresh copy of the template.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TournamentFile> file;

    // With `staleKeys` what the desk writes must not depend on the stored keys.
    explicit Fixture(const QList<Row> &rows, int dauer = 2, bool staleKeys = false)
    {
        path = TestSupport::copyTemplate(dir, QStringLiteral("Korvane.abs"), "t.tm3");
        file = TournamentFile::open(path);
        file->saveSettings(settings(dauer));
        file->db().transaction([&] {
            for (const Row &r : rows)
                file->insertArcher(archer(r, staleKeys));
        });
    }

    int idOf(const QString &name)
    {
        for (const Archer &a : file->archers())
            if (a.name == name)
                return a.id;
        return -1;
    }
    // "Name:Platz" of every archer in storage order; "-" for an empty place.
    QStringList storedPlaces()
    {
        QStringList out;
        for (const Archer &a : file->archers())
            out << a.name + ':' + (a.platz ? QString::number(*a.platz) : QStringLiteral("-"));
        return out;
    }
    // Makes the n-th write of Schütze in the next statement fail (n counts from 1).
    void failOnUpdateNumber(int n)
    {
        file->db().exec(QStringLiteral("CREATE TABLE \"count\" (n INTEGER)"));
        file->db().exec(QStringLiteral("CREATE TRIGGER \"fail\" BEFORE UPDATE ON \"Schütze\" BEGIN "
                                       "INSERT INTO \"count\" VALUES (1); "
                                       "SELECT RAISE(ABORT, 'Datenträger voll') WHERE (SELECT "
                                       "COUNT(*) FROM \"count\") = %1; "
                                       "END")
                            .arg(n));
    }
};

inline QStringList namesWithPlaces(const QList<Archer> &rows)
{
    QStringList out;
    for (const Archer &a : rows)
        out << a.name + ':' + (a.platz ? QString::number(*a.platz) : QStringLiteral("-"));
    return out;
}

inline QStringList names(const QList<Archer> &rows)
{
    QStringList out;
    for (const Archer &a : rows)
        out << a.name;
    return out;
}

} // namespace EvaluationFixture
