// The club team ranking as a table of small tournaments: sizes, ties by kills and by body hits,
// shared places, incomplete teams, archers without a club or points, two bows of one club, and
// keys taken from the points rather than from the stored ranking key.
#include "manager/core/evaluation/TeamRanking.h"
#include "tests/manager/core/evaluation/EvaluationFixture.h"

#include <QtTest>

using namespace EvaluationFixture;

namespace {

// "Name/Verein/Bogen/Punkte/Kill/Körper"; the points are day 1, day 2 stays 0.
Archer parse(const QString &spec)
{
    // Empty parts are kept, so "X1//LB/500" still has its bow at index 2 and an empty club at
    // index 1.
    const QStringList f = spec.split(QLatin1Char('/'));
    // Points are mandatory, as at(3) needs a fourth part. Kills and body hits may be left off:
    // value() then yields an empty string, which converts to 0. "A1/Tann/LB/300/5" means 300
    // points, 5 kills and 0 body hits.
    Row r = scored("", f.at(3).toInt(), 0, f.value(4).toLongLong(), f.value(5).toLongLong());
    r.name = f.at(0);
    r.verein = f.at(1);
    r.bogen = f.at(2);
    return archer(r);
}

// "Bogen Platz Verein Summe: Mitglied, Mitglied"; "u" for an incomplete team.
QStringList describe(const QList<TeamRanking::Team> &teams)
{
    QStringList out;
    for (const TeamRanking::Team &t : teams) {
        QStringList members;
        for (const Archer &a : t.members)
            members << a.name;
        // The bow, place and club go in with one call. The later calls each fill the lowest number
        // still open, so the total must come before the members.
        out << QStringLiteral("%1 %2 %3 %4: %5")
                   .arg(t.bogen, t.place ? QString::number(*t.place) : QStringLiteral("u"),
                        t.verein)
                   .arg(t.total)
                   .arg(members.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace

// Runs rank() on archers held in memory, read() on a tournament file, and the check of the allowed
// team sizes. Expected teams are written as text lines by describe(), so a data row shows order,
// place, total and members at once.
class TestTeamRanking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void teams_data();
    void teams();
    void readsOneBowFromTheFileAndWritesNothing();
    void sizes_data();
    void sizes();
};

void TestTeamRanking::teams_data()
{
    QTest::addColumn<QStringList>("archers");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("bows"); // the tournament's bow list
    QTest::addColumn<QStringList>("teams");

    // Tann counts 300 + 200 + 100 = 600. A4 is left over and does not open a second, incomplete
    // team for the club.
    QTest::newRow("size 3: the best three count, the fourth not")
        << QStringList{"A1/Tann/LB/300", "A2/Tann/LB/200", "A3/Tann/LB/100", "A4/Tann/LB/50",
                       "B1/Hof/LB/250",  "B2/Hof/LB/250",  "B3/Hof/LB/250"}
        << 3 << QStringList{"LB"}
        << QStringList{"LB 1 Hof 750: B1, B2, B3", "LB 2 Tann 600: A1, A2, A3"};
    QTest::newRow("size 2: two teams where three make one incomplete")
        << QStringList{"A1/Tann/LB/300", "A2/Tann/LB/200", "B1/Hof/LB/260", "B2/Hof/LB/250"} << 2
        << QStringList{"LB"} << QStringList{"LB 1 Hof 510: B1, B2", "LB 2 Tann 500: A1, A2"};
    // Kills are summed over the members: Hof has 6 + 5 = 11, Tann 5 + 5 = 10.
    QTest::newRow("equal totals: more kills first")
        << QStringList{"A1/Tann/LB/300/5", "A2/Tann/LB/300/5", "B1/Hof/LB/300/6", "B2/Hof/LB/300/5"}
        << 2 << QStringList{"LB"} << QStringList{"LB 1 Hof 600: B1, B2", "LB 2 Tann 600: A1, A2"};
    // Points and kills tie at 600 and 10, so the summed body hits decide: Tann 18, Hof 16.
    QTest::newRow("equal totals and kills: more body hits first")
        << QStringList{"A1/Tann/LB/300/5/9", "A2/Tann/LB/300/5/9", "B1/Hof/LB/300/5/8",
                       "B2/Hof/LB/300/5/8"}
        << 2 << QStringList{"LB"} << QStringList{"LB 1 Tann 600: A1, A2", "LB 2 Hof 600: B1, B2"};
    // Berg and Celle both reach 600 points, 3 kills and 2 body hits through different members, so
    // the team sums decide and not the best archer. They share place 2 and Dorf gets 4. Inside
    // Celle, C2 stands before C1 because of his extra kill.
    QTest::newRow("all equal: shared place, the next one fourth")
        << QStringList{"A1/Alb/LB/400",      "A2/Alb/LB/400",       "B1/Berg/LB/300/2/1",
                       "B2/Berg/LB/300/1/1", "C1/Celle/LB/300/1/2", "C2/Celle/LB/300/2",
                       "D1/Dorf/LB/100",     "D2/Dorf/LB/100"}
        << 2 << QStringList{"LB"}
        << QStringList{"LB 1 Alb 800: A1, A2", "LB 2 Berg 600: B1, B2", "LB 2 Celle 600: C2, C1",
                       "LB 4 Dorf 200: D1, D2"};
    // Z2 has no points and is no member, which leaves Zell with one archer. Its 400 points do not
    // lift it above the complete Alb team with 200, and Berg with 50 is listed before it, so
    // incomplete teams are not ordered by total.
    QTest::newRow("incomplete after the ranked, with the archers it has; no points no member")
        << QStringList{"A1/Alb/LB/100", "A2/Alb/LB/100", "Z1/Zell/LB/400", "Z2/Zell/LB/0",
                       "B1/Berg/LB/50"}
        << 2 << QStringList{"LB"}
        << QStringList{"LB 1 Alb 200: A1, A2", "LB u Berg 50: B1", "LB u Zell 400: Z1"};
    // A club made of blanks counts as none. Otherwise X1 and X2 could turn up as teams with more
    // points than Alb.
    QTest::newRow("an archer without a club is in no team")
        << QStringList{"A1/Alb/LB/100", "A2/Alb/LB/100", "X1//LB/500", "X2/  /LB/500"} << 2
        << QStringList{"LB"} << QStringList{"LB 1 Alb 200: A1, A2"};
    // BOS comes first because the bow list says so. Alb wins there and is second in LB, where
    // Berg's 300 beats its 200.
    QTest::newRow("two bows of one club are two teams, bows in the tournament's order")
        << QStringList{"A1/Alb/LB/100",  "A2/Alb/LB/100",  "A3/Alb/BOS/300",
                       "A4/Alb/BOS/300", "B1/Berg/LB/150", "B2/Berg/LB/150"}
        << 2 << QStringList{"BOS", "LB"}
        << QStringList{"BOS 1 Alb 600: A3, A4", "LB 1 Berg 300: B1, B2", "LB 2 Alb 200: A1, A2"};
    // TRB is not in the bow list. Its team is still ranked, after the listed bows, and starts
    // again at place 1.
    QTest::newRow("places count within each bow; an unknown bow last")
        << QStringList{"A1/Alb/TRB/100", "A2/Alb/TRB/100", "A3/Alb/LB/300", "A4/Alb/LB/300"} << 2
        << QStringList{"LB"} << QStringList{"LB 1 Alb 600: A3, A4", "TRB 1 Alb 200: A1, A2"};
    // The second archer's club has a trailing blank and lower case, his bow lower case. Both are
    // matched to the first archer's, whose spelling appears in the result.
    QTest::newRow("club and bow told apart without blanks and case")
        << QStringList{"A1/SV Tann/LB/100", "A2/sv tann /lb/100"} << 2 << QStringList{"LB"}
        << QStringList{"LB 1 SV Tann 200: A1, A2"};
}

void TestTeamRanking::teams()
{
    QFETCH(QStringList, archers);
    QFETCH(int, size);
    QFETCH(QStringList, bows);
    QList<Archer> list;
    for (const QString &spec : archers)
        list << parse(spec);
    QTEST(describe(TeamRanking::rank(list, size, bows)), "teams");
}

void TestTeamRanking::readsOneBowFromTheFileAndWritesNothing()
{
    // Stored keys are stale (every one 1 point): the members are ranked by their points.
    Fixture fx({in(scored("Ast, Bea", 100, 100, 3), "Damen", "LB"),
                in(scored("Birke, Cora", 150, 150, 1), "Herren", "LB"),
                in(scored("Eiche, Dora", 90, 90), "Damen", "LB"),
                in(scored("Linde, Hans", 300, 0), "Herren", "BOS")},
               2, true);
    // Birke has 300 points, Ast 200 and Eiche 180, so the first two form the team of 500. Their
    // classes differ, which does not matter for a team. The names contain commas, so the expected
    // text holds two members, not four.
    const QStringList before = fx.storedPlaces();
    QCOMPARE(describe(TeamRanking::read(*fx.file, 2, QStringLiteral("LB"))),
             QStringList{"LB 1 SV Tann 500: Birke, Cora, Ast, Bea"});
    // Without a bow, the teams of both bows are returned. The incomplete BOS team stands before
    // the ranked LB team: incomplete teams go last within their bow, not at the end of the list.
    QCOMPARE(
        describe(TeamRanking::read(*fx.file, 2)),
        (QStringList{"BOS u SV Tann 300: Linde, Hans", "LB 1 SV Tann 500: Birke, Cora, Ast, Bea"}));
    QCOMPARE(fx.storedPlaces(), before);
    // The total of 1 is the outdated value from the fixture. Finding it again shows that read()
    // worked out the points without storing them.
    for (const Archer &a : fx.file->archers())
        QCOMPARE(a.punkteGes, std::optional<int>(1));
}

void TestTeamRanking::sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("valid");
    // The cases sit on the limits: 2 and 6 are accepted, 1 and 7 just outside them are refused.
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << true;
    QTest::newRow("6") << 6 << true;
    QTest::newRow("7") << 7 << false;
}

void TestTeamRanking::sizes()
{
    QFETCH(int, size);
    QTEST(TeamRanking::validSize(size), "valid");
}

// The ranking needs no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestTeamRanking)
#include "tst_team_ranking.moc"
