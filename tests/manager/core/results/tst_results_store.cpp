// Reading and writing results: the views' rows, day totals with the ranking key, the
// calculator's take-over, the per-target rows, and failed writes that change nothing.
#include "manager/core/results/ResultsStore.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using OptInt = std::optional<int>;
// Both types appear as table columns below, and addColumn and QFETCH can only carry types known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(ResultsView)

namespace {

// A fresh tournament file with the given archers: name, group (0 = empty) and day points
// (-1 = empty).
struct Fixture {
    // One archer in short form. The marks for empty differ: 0 for the group, a negative number for
    // the points, so a point total of 0 can be given as a real value.
    struct Row {
        const char *name;
        int gruppe;
        int punkte1;
        int punkte2;
    };

    // Declared before the file on purpose: members are destroyed in reverse order, so the
    // tournament file goes first and its directory is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<TournamentFile> file;
    // Maps names to the IDs given on insertion. Names must be unique within a fixture, as a second
    // one would overwrite the first.
    QMap<QString, int> ids;

    // Builds the file in three steps: settings, then each archer, then group and points. The later
    // steps need the ID that insertArcher returns.
    explicit Fixture(const QList<Row> &rows, int dauer = 2, int anzZiele = 28)
    {
        file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
        TournamentSettings s;
        s.name = QStringLiteral("Test");
        s.dauer = dauer;
        s.anzZiele = anzZiele;
        file->saveSettings(s);
        for (const Row &r : rows) {
            Archer a;
            a.name = QString::fromUtf8(r.name);
            // 12 marks the archer as present on both days.
            a.anwTage = 12;
            const int id = file->insertArcher(a);
            ids.insert(a.name, id);
            // The columns are written directly rather than through ResultsStore, so the code under
            // test has no hand in its own starting data. A null QVariant stores NULL. PunkteGes
            // and Wertung are not set here; tests that need them write them themselves.
            file->db().update(QStringLiteral("Schütze"),
                              {{"Gruppe", r.gruppe ? QVariant(r.gruppe) : QVariant()},
                               {"Punkte1", r.punkte1 >= 0 ? QVariant(r.punkte1) : QVariant()},
                               {"Punkte2", r.punkte2 >= 0 ? QVariant(r.punkte2) : QVariant()}},
                              "ID", id);
        }
    }
    // An unknown name gives 0, the default of QMap::value, rather than an error.
    int id(const char *name) const { return ids.value(QString::fromUtf8(name)); }
    // Reads through the same rows() call that is under test, with the view's condition and the
    // wanted order, and keeps just the names. The number of days is passed in because the
    // condition of some views depends on it.
    QStringList names(const ResultsView &view, int dauer, ArcherOrder order = ArcherOrder::ByName)
    {
        QStringList list;
        for (const ResultRow &r : ResultsStore::rows(*file, view.condition(dauer), order))
            list << r.archer.name;
        return list;
    }
    // The next write of `op` on `table` fails as a full disk would.
    void failNext(const char *op, const char *table, const QString &when = {})
    {
        // RAISE(ABORT) undoes only the failing statement and leaves an open transaction as it is,
        // so earlier statements vanish only if the store rolls back. The trigger stays in the file
        // and hits each matching write from then on; `when` narrows it to certain rows. Its name
        // is built from operation and table, so each pair can be set up once per file.
        file->db().exec(QStringLiteral("CREATE TRIGGER \"fail%1%2\" BEFORE %1 ON \"%2\" %3 BEGIN "
                                       "SELECT RAISE(ABORT, 'database or disk is full'); END")
                            .arg(QString::fromLatin1(op), QString::fromUtf8(table), when));
    }
    // A value as another connection sees it: what is on disk, not what this one holds.
    QVariant onDisk(const QString &sql, int id)
    {
        // Stays invalid if the query finds no row. isNull() is true for that as well as for a
        // stored NULL.
        QVariant v;
        {
            // A second connection sees committed data only, so a write still sitting in an open
            // transaction would not show up here. The inner block ends the life of the connection
            // object and the query before removeDatabase, which Qt requires.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(file->path());
            if (!db.open())
                return QStringLiteral("cannot open");
            QSqlQuery q(db);
            q.prepare(sql);
            q.addBindValue(id);
            if (q.exec() && q.next())
                v = q.value(0);
        }
        QSqlDatabase::removeDatabase("other");
        return v;
    }
};

// The archers are deliberately out of alphabetical order, so a list that comes back sorted was
// really sorted. Among them are empty and 0 totals for either day and a two-digit group.
const QList<Fixture::Row> kArchers = {
    {"Zeller, Zoe", 3, 250, 260}, {"Abel, Anton", 3, -1, -1}, {"Maier, Max", 1, 0, 270},
    {"Ohne, Otto", 0, 300, -1},   {"Null, Nina", 0, 280, 0},  {"Berg, Bea", 12, 240, 230},
};

} // namespace

class TestResultsStore : public QObject {
    Q_OBJECT

private slots:
    // As usual in Qt Test, each slot ending in _data supplies the rows for the slot of the same
    // name. The slots without one run once, and each run builds its own Fixture, so no test sees
    // another's writes.
    void viewsList_data();
    void viewsList();
    void viewHeaders_data();
    void viewHeaders();
    void viewOrder();
    void groupsOfEveryArcher();
    void dayPointsWithRankingKey_data();
    void dayPointsWithRankingKey();
    void dayPointsAreOnDiskAtOnce();
    void takeOverWritesSixFields();
    void takeOverKeepsTypedTotals_data();
    void takeOverKeepsTypedTotals();
    void targetRowsMadeOnce();
    void targetRowsKeepTheirCountWhenTargetsChange_data();
    void targetRowsKeepTheirCountWhenTargetsChange();
    void targetValuesStoredAsTyped();
    void failedWritesChangeNothing_data();
    void failedWritesChangeNothing();
};

// Each row names a view, the length of the tournament and the archers expected, sorted by name.
void TestResultsStore::viewsList_data()
{
    QTest::addColumn<ResultsView>("view");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Alle") << ResultsView::alle() << 2
                          << QStringList{"Abel, Anton", "Berg, Bea",  "Maier, Max",
                                         "Null, Nina",  "Ohne, Otto", "Zeller, Zoe"};
    // Otto has an empty group and Nina a stored 0; both are left out.
    QTest::newRow("in groups: empty and 0 are no group")
        << ResultsView::inGruppen() << 2
        << QStringList{"Abel, Anton", "Berg, Bea", "Maier, Max", "Zeller, Zoe"};
    QTest::newRow("group 3 lists exactly group 3")
        << ResultsView::ofGruppe(3) << 2 << QStringList{"Abel, Anton", "Zeller, Zoe"};
    QTest::newRow("group 12") << ResultsView::ofGruppe(12) << 2 << QStringList{"Berg, Bea"};
    QTest::newRow("a group without archers") << ResultsView::ofGruppe(2) << 2 << QStringList{};
    // Over two days one open day is enough, and 0 counts as open just like empty: Max has 0 on day
    // 1, Nina 0 on day 2, Otto nothing on day 2, Anton nothing at all.
    QTest::newRow("without points, two days")
        << ResultsView::ohnePunkte() << 2
        << QStringList{"Abel, Anton", "Maier, Max", "Null, Nina", "Ohne, Otto"};
    // With one day only day 1 is looked at, so Nina (280) and Otto (300) drop out although their
    // day 2 is open.
    QTest::newRow("without points, one day")
        << ResultsView::ohnePunkte() << 1 << QStringList{"Abel, Anton", "Maier, Max"};
}

void TestResultsStore::viewsList()
{
    QFETCH(ResultsView, view);
    QFETCH(int, dauer);
    QFETCH(QStringList, names);
    // The length goes into the file's settings as well as into the view's condition, so both
    // agree.
    Fixture f(kArchers, dauer);
    // Group 0 is stored as 0, not as empty.
    f.file->db().update("Schütze", {{"Gruppe", 0}}, "ID", f.id("Null, Nina"));
    QCOMPARE(f.names(view, dauer), names);
}

// Header texts come from the view alone, so no tournament file is opened. For a single group its
// number becomes part of the text.
void TestResultsStore::viewHeaders_data()
{
    QTest::addColumn<ResultsView>("view");
    QTest::addColumn<QString>("header");
    QTest::newRow("Alle") << ResultsView::alle() << "Ergebnisse (Alle)";
    QTest::newRow("in groups") << ResultsView::inGruppen()
                               << "Ergebnisse (Alle in Gruppen eingeteilte Schützen)";
    QTest::newRow("without points")
        << ResultsView::ohnePunkte() << "Ergebnisse (Nur Schützen ohne Punkte)";
    QTest::newRow("group 3") << ResultsView::ofGruppe(3) << "Ergebnisse (Gruppe 3)";
}

void TestResultsStore::viewHeaders()
{
    QFETCH(ResultsView, view);
    QFETCH(QString, header);
    QCOMPARE(view.headerText(), header);
}

// Checks the order by group and, in the same data, that empty and 0 stay apart when read.
void TestResultsStore::viewOrder()
{
    Fixture f(kArchers);
    // Groups run 1, 3, 12 as numbers, not as text, and within group 3 the names decide: Abel
    // before Zeller.
    QCOMPARE(f.names(ResultsView::inGruppen(), 2, ArcherOrder::ByGruppe),
             (QStringList{"Maier, Max", "Abel, Anton", "Zeller, Zoe", "Berg, Bea"}));
    // Empty day points stay empty; 0 stays 0.
    const QList<ResultRow> rows = ResultsStore::rows(*f.file, {}, ArcherOrder::ByName);
    // Sorted by name, position 0 is Abel with no points and position 2 is Maier with 0 and 270.
    QCOMPARE(rows.at(0).punkte1, OptInt());
    QCOMPARE(rows.at(2).punkte1, OptInt(0));
    QCOMPARE(rows.at(2).punkte2, OptInt(270));
}

// Six archers give four values: 3 occurs twice and is listed once, and the two archers without a
// group share one empty value.
void TestResultsStore::groupsOfEveryArcher()
{
    Fixture f(kArchers);
    QList<OptInt> groups = ResultsStore::groups(*f.file);
    // Sorting makes the comparison independent of the order in which the groups are returned. An
    // empty optional sorts before any number.
    std::sort(groups.begin(), groups.end());
    QCOMPARE(groups, (QList<OptInt>{OptInt(), 1, 3, 12}));
}

// Kills and body hits are already stored; only the day points are saved. The total and the ranking
// value must then be worked out from both.
void TestResultsStore::dayPointsWithRankingKey_data()
{
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<OptInt>("punkte2");
    QTest::addColumn<int>("kill");
    QTest::addColumn<int>("koerper");
    QTest::addColumn<OptInt>("punkteGes");
    QTest::addColumn<double>("wertung");
    QTest::newRow("250 and 0") << OptInt(250) << OptInt(0) << 0 << 0 << OptInt(250) << 250.0;
    // 250 + 4 * 0.01 + 7 * 0.0001 = 250.0407. The empty day 2 adds nothing.
    QTest::newRow("250 with kills and body hits")
        << OptInt(250) << OptInt() << 4 << 7 << OptInt(250) << 250.0407;
    // Without points the ranking value is 0 even though 4 kills and 7 body hits remain stored.
    QTest::newRow("both cleared") << OptInt() << OptInt() << 4 << 7 << OptInt() << 0.0;
    // Two zeros add up to "no total", just like two empty days, while the days themselves keep
    // their 0.
    QTest::newRow("both 0") << OptInt(0) << OptInt(0) << 4 << 7 << OptInt() << 0.0;
    QTest::newRow("500, 3 kills, 12 body hits")
        << OptInt(240) << OptInt(260) << 3 << 12 << OptInt(500) << 500.0312;
    // Storing does not judge: -30 + 9999 = 9969 goes in as typed.
    QTest::newRow("implausible, stored as typed")
        << OptInt(-30) << OptInt(9999) << 0 << 0 << OptInt(9969) << 9969.0;
}

void TestResultsStore::dayPointsWithRankingKey()
{
    QFETCH(OptInt, punkte1);
    QFETCH(OptInt, punkte2);
    QFETCH(int, kill);
    QFETCH(int, koerper);
    QFETCH(OptInt, punkteGes);
    QFETCH(double, wertung);
    // Starting from 100 and 100 makes the rows that clear a day meaningful, since a skipped write
    // would leave the old points behind.
    Fixture f({{"Huber, Max", 3, 100, 100}});
    const int id = f.id("Huber, Max");
    // saveDayPoints is not given these two counts; it has to take them from the stored row.
    f.file->db().update("Schütze", {{"Kill", kill}, {"Körper", koerper}}, "ID", id);
    const ResultRow saved = ResultsStore::saveDayPoints(*f.file, id, punkte1, punkte2);
    const ResultRow stored = *ResultsStore::row(*f.file, id);
    // The returned row and the one read back afterwards must both match, so a caller may show the
    // result of the save without reading again.
    for (const ResultRow &r : {saved, stored}) {
        QCOMPARE(r.punkte1, punkte1);
        QCOMPARE(r.punkte2, punkte2);
        QCOMPARE(r.archer.punkteGes, punkteGes);
        QCOMPARE(r.archer.kill, qint64(kill));
        QCOMPARE(r.archer.koerper, qint64(koerper));
        QVERIFY2(qAbs(r.archer.wertung - wertung) < 1e-9,
                 qPrintable(QString::number(r.archer.wertung, 'f', 6)));
    }
}

// A save must be committed when the call returns; the second connection would otherwise still find
// the old values.
void TestResultsStore::dayPointsAreOnDiskAtOnce()
{
    Fixture f({{"Huber, Max", 3, -1, -1}});
    const int id = f.id("Huber, Max");
    ResultsStore::saveDayPoints(*f.file, id, 287, std::nullopt);
    QCOMPARE(f.onDisk("SELECT \"Punkte1\" FROM \"Schütze\" WHERE \"ID\" = ?", id).toInt(), 287);
    QCOMPARE(f.onDisk("SELECT \"Wertung\" FROM \"Schütze\" WHERE \"ID\" = ?", id).toDouble(),
             287.0);
    // The row itself was found by the queries above, so a null here means that day 2 is really
    // stored empty.
    QVERIFY(f.onDisk("SELECT \"Punkte2\" FROM \"Schütze\" WHERE \"ID\" = ?", id).isNull());
}

// Points of both days, total, kills, body hits and ranking value are all replaced in one go, for
// this archer only.
void TestResultsStore::takeOverWritesSixFields()
{
    Fixture f({{"Huber, Max", 3, 999, 999}, {"Andere, Anna", 3, 111, 222}});
    const int id = f.id("Huber, Max");
    CalculatorSums sums;
    sums.day1 = 48;
    // A day 2 sum of 0 that was really entered; it has to replace the 999 below.
    sums.day2 = 0;
    sums.total = 48;
    sums.kills = 1;
    sums.bodyHits = 1;
    QStringList replaced;
    // The two flags say for which days values were entered. With both set, each stored total gives
    // way to the calculator's, and each changed one leaves a note in day order.
    const ResultRow saved = ResultsStore::takeOver(*f.file, id, sums, {true, true}, &replaced);
    QCOMPARE(replaced, (QStringList{"Tag 1: 999 ersetzt durch 48", "Tag 2: 999 ersetzt durch 0"}));
    QCOMPARE(saved.punkte1, OptInt(48));
    QCOMPARE(saved.punkte2, OptInt(0));
    QCOMPARE(saved.archer.punkteGes, OptInt(48));
    QCOMPARE(saved.archer.kill, qint64(1));
    QCOMPARE(saved.archer.koerper, qint64(1));
    // 48 points, one kill and one body hit: 48 + 0.01 + 0.0001.
    QVERIFY(qAbs(saved.archer.wertung - 48.0101) < 1e-9);
    QCOMPARE(f.onDisk("SELECT \"Wertung\" FROM \"Schütze\" WHERE \"ID\" = ?", id).toDouble(),
             saved.archer.wertung);
    // The other archer is untouched.
    const ResultRow other = *ResultsStore::row(*f.file, f.id("Andere, Anna"));
    QCOMPARE(other.punkte1, OptInt(111));
    QCOMPARE(other.punkte2, OptInt(222));
}

// The rule in short: a day with target values takes their sum, a day without any keeps a typed
// total, and a day with neither becomes 0. A note is due only when a typed total changes.
void TestResultsStore::takeOverKeepsTypedTotals_data()
{
    // Stored day totals (-1 = empty), the calculator's day-1 and day-2 values target by target,
    // and what the row holds afterwards.
    QTest::addColumn<int>("stored1");
    QTest::addColumn<int>("stored2");
    QTest::addColumn<QList<int>>("tag1");
    QTest::addColumn<QList<int>>("tag2");
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<OptInt>("punkte2");
    QTest::addColumn<OptInt>("punkteGes");
    QTest::addColumn<qint64>("kills");
    QTest::addColumn<QStringList>("replaced");
    // Day 1 has no target values, so 412 stays. Day 2 becomes 20 + 18 + 10 = 48, which makes 460
    // in all.
    QTest::newRow("typed day 1 kept, day 2 from targets")
        << 412 << -1 << QList<int>{} << QList<int>{20, 18, 10} << OptInt(412) << OptInt(48)
        << OptInt(460) << qint64(1) << QStringList{};
    QTest::newRow("typed day 2 kept, day 1 from targets")
        << -1 << 300 << QList<int>{20, 20} << QList<int>{} << OptInt(40) << OptInt(300)
        << OptInt(340) << qint64(2) << QStringList{};
    // 20 + 20 + 10 = 50 pushes out 412 and is reported. Day 2 was empty and becomes 0, which is no
    // replacement worth a note.
    QTest::newRow("targets replace a different typed total")
        << 412 << -1 << QList<int>{20, 20, 10} << QList<int>{} << OptInt(50) << OptInt(0)
        << OptInt(50) << qint64(2) << QStringList{"Tag 1: 412 ersetzt durch 50"};
    QTest::newRow("targets give the typed total: nothing to say")
        << 50 << -1 << QList<int>{20, 20, 10} << QList<int>{} << OptInt(50) << OptInt(0)
        << OptInt(50) << qint64(2) << QStringList{};
    // Day 2 changes from 0 to 15 without a note, since 0 does not count as typed.
    QTest::newRow("a 0 left by an earlier take-over is not a typed total")
        << 0 << 0 << QList<int>{} << QList<int>{15} << OptInt(0) << OptInt(15) << OptInt(15)
        << qint64(0) << QStringList{};
    QTest::newRow("both typed, both replaced")
        << 100 << 200 << QList<int>{10} << QList<int>{20} << OptInt(10) << OptInt(20) << OptInt(30)
        << qint64(1) << QStringList{"Tag 1: 100 ersetzt durch 10", "Tag 2: 200 ersetzt durch 20"};
    QTest::newRow("no values at all keeps both typed totals")
        << 412 << 300 << QList<int>{} << QList<int>{} << OptInt(412) << OptInt(300) << OptInt(712)
        << qint64(0) << QStringList{};
    // Both days turn from empty into 0, but the total stays empty because it would be 0.
    QTest::newRow("no values and nothing typed gives 0")
        << -1 << -1 << QList<int>{} << QList<int>{} << OptInt(0) << OptInt(0) << OptInt()
        << qint64(0) << QStringList{};
}

// Goes the calculator's whole way: open the rows, fill and save them, then take over the sums.
void TestResultsStore::takeOverKeepsTypedTotals()
{
    QFETCH(int, stored1);
    QFETCH(int, stored2);
    QFETCH(QList<int>, tag1);
    QFETCH(QList<int>, tag2);
    QFETCH(OptInt, punkte1);
    QFETCH(OptInt, punkte2);
    QFETCH(OptInt, punkteGes);
    QFETCH(qint64, kills);
    QFETCH(QStringList, replaced);
    Fixture f({{"Huber, Max", 3, stored1, stored2}});
    const int id = f.id("Huber, Max");
    // The calculator's rows, as typed into its cells.
    QList<TargetPoints> rows = ResultsStore::openTargetRows(*f.file, id, 28);
    // Fills the first targets only; the rest of the 28 rows stay empty. The lists must not be
    // longer than the rows opened above.
    for (qsizetype i = 0; i < tag1.size(); ++i)
        rows[i].tag1 = tag1.at(i);
    for (qsizetype i = 0; i < tag2.size(); ++i)
        rows[i].tag2 = tag2.at(i);
    for (const TargetPoints &row : rows)
        ResultsStore::saveTargetRow(*f.file, row);
    QStringList notes;
    // The sums and the entered days come from the same rows. Both are needed, as a sum of 0 does
    // not tell a day without values from a day of misses.
    const ResultRow saved = ResultsStore::takeOver(*f.file, id, CalculatorSums::of(rows),
                                                   EnteredDays::of(rows), &notes);
    QCOMPARE(notes, replaced);
    QCOMPARE(saved.punkte1, punkte1);
    QCOMPARE(saved.punkte2, punkte2);
    QCOMPARE(saved.archer.punkteGes, punkteGes);
    QCOMPARE(saved.archer.kill, kills);
    // Reads the row again to see that the kept or replaced day 1 total was stored, not just
    // returned.
    QCOMPARE(ResultsStore::row(*f.file, id)->punkte1, punkte1);
}

// Opening the rows creates them the first time, numbered from 1 and empty on both days, and
// returns the same ones from then on.
void TestResultsStore::targetRowsMadeOnce()
{
    Fixture f({{"Huber, Max", 3, -1, -1}, {"Andere, Anna", 3, -1, -1}}, 2, 28);
    const int id = f.id("Huber, Max");
    const QList<TargetPoints> rows = ResultsStore::openTargetRows(*f.file, id, 28);
    QCOMPARE(rows.size(), 28);
    for (int i = 0; i < 28; ++i) {
        QCOMPARE(rows.at(i).id, id);
        QCOMPARE(rows.at(i).nr, i + 1);
        QCOMPARE(rows.at(i).tag1, OptInt());
        QCOMPARE(rows.at(i).tag2, OptInt());
    }
    // A second opening must add nothing; 28 more rows would double the archer's targets.
    QCOMPARE(ResultsStore::openTargetRows(*f.file, id, 28), rows);
    // Opening one archer's rows leaves the others without any.
    QCOMPARE(f.file->targetPoints(f.id("Andere, Anna")).size(), 0);
    QCOMPARE(f.onDisk("SELECT COUNT(*) FROM \"Punkte\" WHERE \"ID\" = ?", id).toInt(), 28);
}

// The number of targets set after the rows were made: above, below and at zero.
void TestResultsStore::targetRowsKeepTheirCountWhenTargetsChange_data()
{
    QTest::addColumn<int>("later");
    QTest::newRow("more targets later") << 40;
    QTest::newRow("fewer targets later") << 10;
    QTest::newRow("no targets later") << 0;
}

// The count given to openTargetRows matters only while an archer has no rows. Later changes
// neither add rows nor drop any that may already hold values.
void TestResultsStore::targetRowsKeepTheirCountWhenTargetsChange()
{
    QFETCH(int, later);
    Fixture f({{"Huber, Max", 3, -1, -1}});
    const int id = f.id("Huber, Max");
    ResultsStore::openTargetRows(*f.file, id, 28);
    QCOMPARE(ResultsStore::openTargetRows(*f.file, id, later).size(), 28);
}

// Implausible, negative and zero values and an emptied cell all have to come back from the file
// unchanged.
void TestResultsStore::targetValuesStoredAsTyped()
{
    Fixture f({{"Huber, Max", 3, -1, -1}});
    const int id = f.id("Huber, Max");
    QList<TargetPoints> rows = ResultsStore::openTargetRows(*f.file, id, 5);
    rows[0].tag1 = 20;
    rows[1].tag1 = 25; // implausible, kept
    rows[1].tag2 = -3;
    // A miss is a value of its own and must not come back as empty.
    rows[2].tag2 = 0;
    for (int i : {0, 1, 2})
        ResultsStore::saveTargetRow(*f.file, rows.at(i));
    // Emptying a value again.
    rows[0].tag1.reset();
    ResultsStore::saveTargetRow(*f.file, rows.at(0));
    // Rows 4 and 5 were never saved; they match because they were created empty.
    QCOMPARE(f.file->targetPoints(id), rows);
    // The 20 was emptied again, so 25 - 3 + 0 = 22 remains. The implausible values take part in
    // the sum.
    QCOMPARE(CalculatorSums::of(f.file->targetPoints(id)).total, 22);
}

// The column only names the write to try; the test picks the matching call. The rows cover updates
// of the archer, the creation of target rows and the update of a single one.
void TestResultsStore::failedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("day points") << "day";
    QTest::newRow("take-over") << "takeOver";
    QTest::newRow("making the rows, the 10th fails") << "rows";
    QTest::newRow("a target value") << "target";
}

// Prepares a known state, makes the writes fail by triggers, tries one and compares the state
// before and after.
void TestResultsStore::failedWritesChangeNothing()
{
    QFETCH(QString, write);
    Fixture f({{"Huber, Max", 3, 250, 260}});
    const int id = f.id("Huber, Max");
    // A consistent starting row: 250 + 260 = 510, with 2 kills and 3 body hits giving 510.0203.
    // Any half-done write would show as a difference.
    f.file->db().update("Schütze",
                        {{"Kill", 2}, {"Körper", 3}, {"PunkteGes", 510}, {"Wertung", 510.0203}},
                        "ID", id);
    QList<TargetPoints> rows;
    // The stored 20 has to be in place before the triggers are set, as they would block this save
    // too.
    if (write == QLatin1String("target")) {
        rows = ResultsStore::openTargetRows(*f.file, id, 3);
        rows[0].tag1 = 20;
        ResultsStore::saveTargetRow(*f.file, rows.at(0));
    }
    const ResultRow before = *ResultsStore::row(*f.file, id);
    f.failNext("UPDATE", "Schütze");
    // Nine rows have gone in when the tenth fails, so this catches a creation that is not undone
    // as a whole.
    f.failNext("INSERT", "Punkte", QStringLiteral("WHEN NEW.\"Nr\" = 10"));
    f.failNext("UPDATE", "Punkte");
    try {
        // Each call uses values that differ from the stored ones, so a write that slipped through
        // would be noticed below.
        if (write == QLatin1String("day"))
            ResultsStore::saveDayPoints(*f.file, id, 1, 2);
        else if (write == QLatin1String("takeOver"))
            ResultsStore::takeOver(*f.file, id, CalculatorSums{1, 2, 3, 4, 5}, {true, true});
        else if (write == QLatin1String("rows"))
            ResultsStore::openTargetRows(*f.file, id, 28);
        else {
            // Changes only the copy in memory; the file must keep 20.
            rows[0].tag1 = 5;
            ResultsStore::saveTargetRow(*f.file, rows.at(0));
        }
        // Reached only if no exception came, which means that the failure was swallowed.
        QFAIL("the write did not fail");
    } catch (const StoreError &e) {
        // The error has to say that the database failed and name the file concerned, so the
        // message is of use to whoever reads it.
        QVERIFY2(e.message().contains(QStringLiteral("Datenbankfehler")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(f.file->path()), qPrintable(e.message()));
    }
    // Read afresh from the file. The comparison runs for all four writes, since creating or
    // changing target rows must not touch the archer either.
    const ResultRow after = *ResultsStore::row(*f.file, id);
    QCOMPARE(after.punkte1, before.punkte1);
    QCOMPARE(after.punkte2, before.punkte2);
    QCOMPARE(after.archer.punkteGes, before.archer.punkteGes);
    QCOMPARE(after.archer.kill, before.archer.kill);
    QCOMPARE(after.archer.koerper, before.archer.koerper);
    QCOMPARE(after.archer.wertung, before.archer.wertung);
    // Counted through the second connection: not one of the nine earlier rows may have been
    // committed.
    if (write == QLatin1String("rows"))
        QCOMPARE(f.onDisk("SELECT COUNT(*) FROM \"Punkte\" WHERE \"ID\" = ?", id).toInt(), 0);
    if (write == QLatin1String("target"))
        QCOMPARE(f.file->targetPoints(id).at(0).tag1, OptInt(20));
}

// No window is involved, so the test runs without a display. The moc file below belongs to the
// Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestResultsStore)
#include "tst_results_store.moc"
