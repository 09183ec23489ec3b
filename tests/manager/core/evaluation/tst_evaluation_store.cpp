// What the evaluation desk writes: places numbered along the ranking, emptied for the overview,
// corrections with their recomputed ranking key, each all-or-nothing; and the lists composed
// from a small tournament.
#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/core/evaluation/ResultList.h"
#include "manager/store/StoreError.h"
#include "tests/manager/core/evaluation/EvaluationFixture.h"

#include <QtTest>

using namespace EvaluationRules;
using EvaluationStore::Correction;

using namespace EvaluationFixture;

// Checks the writes of EvaluationStore and the lists that ResultList composes, against small
// tournaments built from rows of name, points, kills and body hits. A data table feeds a Fixture,
// the test calls one operation, then reads the file back and compares names, places and ranking
// keys with the expected ones. The ranking key is points plus kills/100 plus body hits/10000, and
// it is 0 when the points come to 0. Many fixtures pass true as third argument, which stores
// outdated keys, so a test notices when an operation forgets to recompute them.
Q_DECLARE_METATYPE(EvaluationFixture::Row)
Q_DECLARE_METATYPE(Correction)

class TestEvaluationStore : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends the standard paths to separate test folders, so a run neither reads nor
    // changes the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void ranking_data();
    void ranking();
    void rankingKeepsOtherClassesPlaces();
    void keysFollowTheRule();
    void overviewEmptiesEveryPlace();
    void failedWalkChangesNothing_data();
    void failedWalkChangesNothing();
    void correction_data();
    void correction();
    void correctionOfMissingArcher();
    void schonerRows_data();
    void schonerRows();
    void listsOfTheModes_data();
    void listsOfTheModes();
};

void TestEvaluationStore::ranking_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("ranked"); // name:place, best first

    // B has 120 + 120 = 240 and ties with C on points, kills and body hits. Both take place 2, and
    // D gets 4 because a shared place uses up the following number.
    QTest::newRow("250, 240, 240, 230") << QList<Row>{scored("D", 230), scored("B", 120, 120, 2, 5),
                                                      scored("A", 250), scored("C", 240, 0, 2, 5)}
                                        << QStringList{"A:1", "B:2", "C:2", "D:4"};
    QTest::newRow("more kills ranks higher")
        << QList<Row>{scored("Arno", 150, 150, 1, 9), scored("Berta", 150, 150, 2, 0)}
        << QStringList{"Berta:1", "Arno:2"};
    QTest::newRow("equal kills, more body hits ranks higher")
        << QList<Row>{scored("Arno", 300, 0, 3, 11), scored("Berta", 300, 0, 3, 12)}
        << QStringList{"Berta:1", "Arno:2"};
    QTest::newRow("all three equal: shared, by name")
        << QList<Row>{scored("Zora", 300, 0, 3, 12), scored("Anna", 300, 0, 3, 12)}
        << QStringList{"Anna:1", "Zora:1"};
    // Null has 4 kills and 4 body hits but no points, so its key is 0 just like Leer's. The two
    // share place 3 and are listed by name.
    QTest::newRow("without points last, sharing the last place")
        << QList<Row>{scored("Leer", 0), scored("Mitte", 200), scored("Null", 0, 0, 4, 4),
                      scored("Top", 280)}
        << QStringList{"Top:1", "Mitte:2", "Leer:3", "Null:3"};
    // The key is one number, so kills can spill into the points: 250 + 100/100 = 251 equals
    // Glatt's 251 + 0. They share place 1 and the name decides the listing order.
    QTest::newRow("a kill count of 100 adds a whole point")
        << QList<Row>{scored("Hundert", 250, 0, 100), scored("Glatt", 251)}
        << QStringList{"Glatt:1", "Hundert:1"};
    // Archers without points are still numbered. With nobody ahead of them, they share place 1.
    QTest::newRow("nobody scored")
        << QList<Row>{scored("B", 0), scored("A", 0)} << QStringList{"A:1", "B:1"};
}

void TestEvaluationStore::ranking()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, ranked);
    Fixture fx(rows, 2, true);
    // An empty filter ranks the whole tournament as one group. The returned list is already in
    // ranking order, which is why it can be compared without sorting.
    const QList<Archer> result = EvaluationStore::numberPlaces(*fx.file, {});
    QCOMPARE(namesWithPlaces(result), ranked);
    // The file holds the same places.
    QStringList stored = namesWithPlaces(fx.file->archers(ArcherOrder::ByWertung));
    QCOMPARE(stored, ranked);
}

void TestEvaluationStore::rankingKeepsOtherClassesPlaces()
{
    // Dora must win only inside her own class and bow: Hans (250) would lead if the class were
    // ignored, Dana (210) if the bow were. Places in this fixture start at 99, so an untouched
    // archer is easy to recognise.
    Fixture fx({in(scored("Dora", 200), "Damen", "LB"), in(scored("Hans", 250), "Herren", "LB"),
                in(scored("Dana", 210), "Damen", "BOS"), in(scored("Dirk", 100), "Damen", "LB")});
    const QList<Archer> damenLb = EvaluationStore::numberPlaces(
        *fx.file, rankingFilter({1, QStringLiteral("Damen")}, {2, QStringLiteral("LB")}));
    QCOMPARE(namesWithPlaces(damenLb), (QStringList{"Dora:1", "Dirk:2"}));
    // storedPlaces lists the archers in the order they were given to the fixture, not by rank.
    // Hans and Dana keep 99 because they lie outside the filter.
    QCOMPARE(fx.storedPlaces(), (QStringList{"Dora:1", "Hans:99", "Dana:99", "Dirk:2"}));
}

void TestEvaluationStore::keysFollowTheRule()
{
    Fixture fx({scored("Voll", 500, 0, 3, 12), scored("Leer", 0, 0, 7, 7)}, 2, true);
    for (const Archer &a : EvaluationStore::numberPlaces(*fx.file, {})) {
        // Reads the archer again by id, so the check is on what reached the file and not on the
        // returned copy.
        const Archer stored = *fx.file->archer(a.id);
        QCOMPARE(stored.punkteGes, a.name == "Voll" ? std::optional<int>(500) : std::nullopt);
        // Voll: 500 + 3/100 + 12/10000 = 500.0312. Leer has 7 kills and 7 body hits, yet without
        // points there is no total (empty, not 0) and the key is 0.
        QCOMPARE(stored.wertung, a.name == "Voll" ? 500.0312 : 0.0);
    }
}

void TestEvaluationStore::overviewEmptiesEveryPlace()
{
    Fixture fx({scored("B", 250), scored("A", 0), scored("C", 10, 20, 1)}, 2, true);
    // Numbers the archers first (B 1, C 2, A 3), so that the overview has real places to clear and
    // the outdated keys are already replaced.
    EvaluationStore::numberPlaces(*fx.file, {});
    QStringList progress;
    // The callback runs once per archer and counts the finished ones, so it starts at 1 and ends
    // with done equal to total.
    EvaluationStore::emptyPlaces(*fx.file, [&](int done, int total) {
        progress << QStringLiteral("%1/%2").arg(done).arg(total);
    });
    QCOMPARE(fx.storedPlaces(), (QStringList{"B:-", "A:-", "C:-"}));
    QCOMPARE(progress, (QStringList{"1/3", "2/3", "3/3"}));
    // Only the place is gone. C still has its key: 10 + 20 points and 1 kill give 30.01.
    QCOMPARE(fx.file->archer(fx.idOf("C"))->wertung, 30.01);
}

void TestEvaluationStore::failedWalkChangesNothing_data()
{
    QTest::addColumn<bool>("overview");
    QTest::addColumn<int>("failingRow");
    QTest::newRow("ranking, first row") << false << 1;
    // The tournament has four archers, so three writes have already succeeded when the fourth
    // fails. They must be taken back as well.
    QTest::newRow("ranking, last row") << false << 4;
    QTest::newRow("overview, third row") << true << 3;
}

void TestEvaluationStore::failedWalkChangesNothing()
{
    QFETCH(bool, overview);
    QFETCH(int, failingRow);
    // The stored keys are outdated on purpose: a walk that stopped halfway without undoing its
    // work would leave a changed key behind, not just a changed place.
    Fixture fx({scored("A", 250), scored("B", 240), scored("C", 0), scored("D", 230)}, 2, true);
    const QStringList before = fx.storedPlaces();
    const QList<Archer> archersBefore = fx.file->archers();
    // Set up after the snapshots, so it can only hit the updates of the walk under test.
    fx.failOnUpdateNumber(failingRow);
    try {
        if (overview)
            EvaluationStore::emptyPlaces(*fx.file);
        else
            EvaluationStore::numberPlaces(*fx.file, {});
        // Reached only when no exception arrived. Without this line a swallowed write error would
        // pass the test, since nothing below requires that an error occurred.
        QFAIL("the failed write was not reported");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains("Datenträger voll"), qPrintable(e.message()));
    }
    QCOMPARE(fx.storedPlaces(), before);
    const QList<Archer> archersAfter = fx.file->archers();
    // Pairs the archers by position, which works because both lists were read with the same call
    // and the same default order.
    for (int i = 0; i < archersBefore.size(); ++i)
        QCOMPARE(archersAfter.at(i).wertung, archersBefore.at(i).wertung);
}

void TestEvaluationStore::correction_data()
{
    QTest::addColumn<Correction>("column");
    QTest::addColumn<QVariant>("value"); // invalid = the cell was cleared
    QTest::addColumn<QVariant>("punkteGes");
    QTest::addColumn<double>("wertung");

    // The archer starts with 200 + 100 points, 5 kills and 12 body hits.
    QTest::newRow("kills") << Correction::Kill << QVariant(7) << QVariant(300) << 300.0712;
    // A cleared kill count enters the key as 0: 300 + 0 + 12/10000 = 300.0012. The total of 300
    // does not depend on kills.
    QTest::newRow("kills cleared") << Correction::Kill << QVariant() << QVariant(300) << 300.0012;
    // 100 kills carry over into the whole points of the key, 300 + 1 + 0.0012 = 301.0012, while
    // the stored total stays 300.
    QTest::newRow("100 kills add a whole point")
        << Correction::Kill << QVariant(100) << QVariant(300) << 301.0012;
    // The total is summed again from both days: 210 + 100 = 310, and the key adds 0.05 for 5 kills
    // and 0.0012 for 12 body hits.
    QTest::newRow("day 1") << Correction::Punkte1 << QVariant(210) << QVariant(310) << 310.0512;
    QTest::newRow("day 2 cleared")
        << Correction::Punkte2 << QVariant() << QVariant(200) << 200.0512;
    // Day 1 becomes -100 and cancels the 100 of day 2. A sum of 0 is stored as no total, and the
    // key drops to 0 in spite of 5 kills and 12 body hits.
    QTest::newRow("both days zero: no total, key 0")
        << Correction::Punkte1 << QVariant(-100) << QVariant() << 0.0;
}

void TestEvaluationStore::correction()
{
    QFETCH(Correction, column);
    QFETCH(QVariant, value);
    Fixture fx({scored("Ines", 200, 100, 5, 12), scored("Other", 10)}, 2, true);
    const int id = fx.idOf("Ines");
    // Keeps a cleared cell apart from a typed 0: an invalid QVariant becomes nullopt, anything
    // else a 64-bit number.
    const std::optional<qint64> v =
        value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    const Archer returned = EvaluationStore::correct(*fx.file, id, column, v);
    const Archer stored = *fx.file->archer(id);
    // A missing total is turned into an invalid QVariant, so it matches the invalid value in the
    // data row and cannot be mistaken for 0.
    QTEST(stored.punkteGes ? QVariant(*stored.punkteGes) : QVariant(), "punkteGes");
    QTEST(stored.wertung, "wertung");
    // A caller may show the returned archer without reading the file again, so both must carry the
    // same key.
    QCOMPARE(returned.wertung, stored.wertung);
    QCOMPARE(stored.koerper, 12); // never changed here
    // The other archer is untouched, his stale key included.
    QCOMPARE(fx.file->archer(fx.idOf("Other"))->wertung, 990.0);
}

void TestEvaluationStore::correctionOfMissingArcher()
{
    // The file holds a single archer and 4711 is not his id. The correction must throw and not
    // quietly update zero rows.
    Fixture fx({scored("Ines", 200)});
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             EvaluationStore::correct(*fx.file, 4711, Correction::Kill, 3));
}

void TestEvaluationStore::schonerRows_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("names"); // lowest key first
    // With one day, points on day 1 admit an archer, but the key still adds both days: Tag1 90,
    // Schwach 60 + 70 = 130, Stark 490. Tag2 has nothing on day 1, and Eins with 1 point per day
    // does not get in either.
    QTest::newRow("one day: day 1 only decides") << 1 << QStringList{"Tag1", "Schwach", "Stark"};
    // Tag1 lacks day 2 and Tag2 lacks day 1, so both drop out.
    QTest::newRow("two days: points on both days") << 2 << QStringList{"Schwach", "Stark"};
}

void TestEvaluationStore::schonerRows()
{
    QFETCH(int, dauer);
    Fixture fx({scored("Stark", 250, 240), scored("Tag1", 90), scored("Tag2", 0, 95),
                scored("Schwach", 60, 70), scored("Eins", 1, 1), scored("Niemand", 0)},
               dauer);
    const ResultList list = ResultList::compose(*fx.file, Mode::Schoner);
    QTEST(names(list.rows), "names");
}

void TestEvaluationStore::listsOfTheModes_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("rows"); // name:place as listed
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("dayColumns");

    // The list is sorted by name regardless of case, with Ö placed between b and Z. The stored
    // column follows the fixture's order instead, which is why the two differ.
    QTest::newRow("overview, by name, places emptied")
        << Mode::Overview << 2 << QStringList{"Anna:-", "bernd:-", "Ödön:-", "Zeno:-"}
        << QStringList{"Zeno:-", "Ödön:-", "Anna:-", "bernd:-"} << true;
    // Totals are Ödön 300, Anna 240, Zeno 200 and bernd 0. The numbers are also written to the
    // file, so composing this list is not a mere read.
    QTest::newRow("ranking of all, numbered")
        << Mode::Ranking << 1 << QStringList{"Ödön:1", "Anna:2", "Zeno:3", "bernd:4"}
        << QStringList{"Zeno:3", "Ödön:1", "Anna:2", "bernd:4"} << false;
    // Lowest key first: Zeno 200, Anna 240, Ödön 300. bernd has no points and is missing from the
    // list, and the 99s show that this mode writes no places.
    QTest::newRow("Scheibenschoner, places kept")
        << Mode::Schoner << 2 << QStringList{"Zeno:99", "Anna:99", "Ödön:99"}
        << QStringList{"Zeno:99", "Ödön:99", "Anna:99", "bernd:99"} << true;
}

void TestEvaluationStore::listsOfTheModes()
{
    QFETCH(Mode, mode);
    QFETCH(int, dauer);
    Fixture fx({scored("Zeno", 100, 100), scored("Ödön", 150, 150), scored("Anna", 120, 120),
                scored("bernd", 0)},
               dauer);
    const ResultList list = ResultList::compose(*fx.file, mode);
    QTEST(namesWithPlaces(list.rows), "rows");
    QTEST(fx.storedPlaces(), "stored");
    QTEST(list.dayColumns, "dayColumns");
    QCOMPARE(list.organiser, QStringLiteral("BSC Waldhausen"));
    QCOMPARE(list.setup.mode, mode);
}

// Runs on a core application without a GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestEvaluationStore)
#include "tst_evaluation_store.moc"
