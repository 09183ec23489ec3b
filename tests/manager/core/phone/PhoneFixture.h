#pragma once

// A small tournament for the tests of scoring from phones, and the calculator's way of entering
// the same values, to compare the files.

#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/core/phone/ScoreCheck.h"
#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace PhoneFixture {

// One value of an entry: archer (index into the fixture's archers), day, target, points.
struct Value {
    int archer;
    int day;
    int target;
    int points;
};

// A tournament with three archers in group 2 (Anna both days, Bert day 1, Cora day 2) and one in
// group 5 (Dora).
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TournamentFile> file;
    QList<ArcherId> ids;
    TournamentSettings settings;

    explicit Fixture(int dauer = 2, int anzZiele = 10, const QString &name = "t.tm3")
    {
        file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", name));
        settings.name = QStringLiteral("Test");
        settings.dauer = dauer;
        settings.anzZiele = anzZiele;
        settings.ziele = {QStringLiteral("Hirsch"), QStringLiteral("Bär")};
        file->saveSettings(settings);
        const std::pair<const char *, int> rows[] = {
            {"Anna", 12}, {"Bert", 1}, {"Cora", 2}, {"Dora", 12}};
        for (const auto &[n, days] : rows) {
            Archer a;
            a.name = QString::fromUtf8(n);
            a.anwTage = dauer == 1 ? 1 : days;
            a.gruppe = a.name == "Dora" ? 5 : 2;
            ids << file->insertArcher(a);
        }
    }
    QString token(int gruppe, int tag)
    {
        for (const GroupAccess &a : GroupAccesses::ensureAll(*file, settings))
            if (a.gruppe == gruppe && a.tag == tag)
                return a.token;
        return {};
    }
    PhoneEntry::Outcome enter(const Value &v, const QString &entry = {})
    {
        const QString id = entry.isEmpty() ? QUuid::createUuid().toString() : entry;
        return PhoneEntry::apply(*file, token(2, v.day),
                                 {id, ids.at(v.archer), v.day, v.target, v.points, "phone-a"});
    }
    // The calculator's way: rows made on first opening, values typed, "Übernehmen".
    void calculate(const Value &v)
    {
        QList<TargetPoints> rows =
            ResultsStore::openTargetRows(*file, ids.at(v.archer), settings.anzZiele);
        for (TargetPoints &row : rows)
            if (row.nr == v.target) {
                (v.day == 2 ? row.tag2 : row.tag1) = v.points;
                ResultsStore::saveTargetRow(*file, row);
            }
        ResultsStore::takeOver(*file, ids.at(v.archer), CalculatorSums::of(rows),
                               EnteredDays::of(file->targetPoints(ids.at(v.archer))));
    }
    // Schütze and Punkte as stored, every column.
    QStringList points()
    {
        QStringList out;
        for (const char *sql : {"SELECT * FROM \"Schütze\" ORDER BY \"ID\"",
                                "SELECT * FROM \"Punkte\" ORDER BY rowid"}) {
            QSqlQuery q = file->db().exec(QString::fromUtf8(sql));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
                out << row.join('|');
            }
        }
        return out;
    }
    // The second scorer's open differences: "Tag 1: Handy: 20, Karte: 400".
    QStringList openDifferences()
    {
        QStringList list;
        for (const ScoreCheck::Difference &d : ScoreCheck::open(*file))
            list << QStringLiteral("Tag %1: %2").arg(d.day).arg(d.text());
        return list;
    }
    QStringList tables()
    {
        QStringList names;
        QSqlQuery q = file->db().exec("SELECT name FROM sqlite_master ORDER BY name");
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

} // namespace PhoneFixture
