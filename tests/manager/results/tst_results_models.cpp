// The rows behind the results grid and the calculator: which cells take input, what a typed
// value stores, implausible values in red, sums after every stored value, failed writes.
#include "manager/core/results/ResultsRules.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/results/ResultsTableModel.h"
#include "manager/results/TargetPointsModel.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QColor>
#include <QSignalSpy>
#include <QtTest>

using OptInt = std::optional<int>;
// Declares the optional to Qt's meta-type system, through which addColumn and QFETCH hand over the
// expected day value, empty or not.
Q_DECLARE_METATYPE(OptInt)

namespace {

// One tournament file of 28 targets with one archer; both models work on it.
struct Fixture {
    // Both models are declared after the file and so are destroyed before it. Their savers hold
    // this fixture's address, which is why it has to stay in one place while they exist.
    QTemporaryDir dir;
    std::unique_ptr<TournamentFile> file;
    int id = 0;
    ResultsTableModel results;
    TargetPointsModel targets;

    explicit Fixture(int anwTage = 12, OptInt punkte1 = {})
    {
        file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
        Archer a;
        a.name = QStringLiteral("Huber, Max");
        a.anwTage = anwTage;
        id = file->insertArcher(a);
        // Written straight to the columns so that each test starts from known values: empty day
        // points unless one is passed in, 2 kills and 5 body hits. The last two show up in the
        // ranking value as 0.02 and 0.0005.
        file->db().update("Schütze",
                          {{"Punkte1", punkte1 ? QVariant(*punkte1) : QVariant()},
                           {"Punkte2", QVariant()},
                           {"Kill", 2},
                           {"Körper", 5}},
                          "ID", id);
        results.setAnzZiele(28);
        // This saver hands back the result of saveDayPoints, while the one for the targets returns
        // nothing; either reports a failed write by an exception.
        results.setSaver([this](const ResultRow &r, int) {
            return ResultsStore::saveDayPoints(*file, r.archer.id, r.punkte1, r.punkte2);
        });
        results.setRows(ResultsStore::rows(*file, {}, ArcherOrder::ByName), ArcherOrder::ByName);
        targets.setSaver([this](const TargetPoints &t) { ResultsStore::saveTargetRow(*file, t); });
        targets.setRows(ResultsStore::openTargetRows(*file, id, 28));
    }
    QModelIndex day(int column) const { return results.index(0, column); }
    // Targets count from 1 and rows from 0, so target 28 is row 27.
    QModelIndex target(int nr, int column) const { return targets.index(nr - 1, column); }
    ResultRow stored() const { return *ResultsStore::row(*file, id); }
    // Makes updates of both tables fail from here on, while reading still works. Call it after the
    // values a test starts from are stored.
    void failWrites()
    {
        for (const char *table : {"Schütze", "Punkte"})
            file->db().exec(QStringLiteral("CREATE TRIGGER \"fail%1\" BEFORE UPDATE ON \"%1\" "
                                           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                                .arg(QString::fromUtf8(table)));
    }
};

bool editable(const QAbstractItemModel &m, const QModelIndex &i)
{
    return m.flags(i) & Qt::ItemIsEditable;
}

} // namespace

class TestResultsModels : public QObject {
    Q_OBJECT

private slots:
    void onlyAllowedDayCellsTakeInput_data();
    void onlyAllowedDayCellsTakeInput();
    void typedDayTotalIsStored_data();
    void typedDayTotalIsStored();
    void implausibleDayTotalInRed();
    void failedDaySaveShowsStoredValues();
    void targetValuesUpdateTheSums();
    void failedTargetSaveKeepsStoredValue();
};

// The code 12 stands for both days, 1 and 2 for a single one. Only the day cells the code allows
// may be edited.
void TestResultsModels::onlyAllowedDayCellsTakeInput_data()
{
    QTest::addColumn<int>("anwTage");
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::newRow("both days") << 12 << true << true;
    QTest::newRow("day 1 only") << 1 << true << false;
    QTest::newRow("day 2 only") << 2 << false << true;
}

void TestResultsModels::onlyAllowedDayCellsTakeInput()
{
    QFETCH(int, anwTage);
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    Fixture f(anwTage);
    QCOMPARE(editable(f.results, f.day(ResultsRules::Tag1Column)), tag1);
    QCOMPARE(editable(f.results, f.day(ResultsRules::Tag2Column)), tag2);
    for (int c : {ResultsRules::NameColumn, ResultsRules::GruppeColumn, ResultsRules::GesamtColumn,
                  ResultsRules::KillColumn})
        QVERIFY(!editable(f.results, f.day(c)));
    // A refused cell stores nothing.
    if (!tag1) {
        // A view would not open an editor here, but setData can be called without one, so the
        // model has to refuse the value itself.
        QVERIFY(!f.results.setData(f.day(ResultsRules::Tag1Column), "250", Qt::EditRole));
        QCOMPARE(f.stored().punkte1, OptInt());
    }
    QCOMPARE(f.targets.rowCount(), 28);
    QVERIFY(!editable(f.targets, f.target(1, TargetPointsModel::ScheibeColumn)));
    // The calculator's day 2 takes input whatever the archer's days are; this also holds in the
    // "day 1 only" case.
    QVERIFY(editable(f.targets, f.target(1, TargetPointsModel::Tag2Column)));
}

void TestResultsModels::typedDayTotalIsStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<QString>("gesamt");
    QTest::newRow("250") << "250" << true << OptInt(250) << "250";
    QTest::newRow("blanks around") << " 250 " << true << OptInt(250) << "250";
    // An empty text is a valid entry: it clears the day, and with no other day filled the total is
    // empty too, not 0.
    QTest::newRow("emptied") << "" << true << OptInt() << "";
    // Refused as a whole, without taking the leading 25, so the 100 from before stays.
    QTest::newRow("not a number") << "25x" << false << OptInt(100) << "100";
}

void TestResultsModels::typedDayTotalIsStored()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(OptInt, punkte1);
    QFETCH(QString, gesamt);
    Fixture f(12, 100);
    // The fixture put the 100 in by a plain column update. Saving it through the store and loading
    // the rows again gives the model a row written in the regular way.
    ResultsStore::saveDayPoints(*f.file, f.id, 100, std::nullopt);
    f.results.setRows(ResultsStore::rows(*f.file, {}, ArcherOrder::ByName), ArcherOrder::ByName);
    QCOMPARE(f.results.setData(f.day(ResultsRules::Tag1Column), text, Qt::EditRole), accepted);
    QCOMPARE(f.stored().punkte1, punkte1);
    QCOMPARE(f.results.data(f.day(ResultsRules::GesamtColumn), Qt::DisplayRole).toString(), gesamt);
    // The model's own copy must carry the newly computed ranking value without being loaded again.
    QCOMPARE(f.results.rows().first().archer.wertung, f.stored().archer.wertung);
    // For 250 points this is 250 + 2 × 0.01 + 5 × 0.0001 = 250.0205.
    if (punkte1)
        QVERIFY(qAbs(f.stored().archer.wertung - (*punkte1 + 0.02 + 0.0005)) < 1e-9);
}

void TestResultsModels::implausibleDayTotalInRed()
{
    Fixture f;
    const QModelIndex cell = f.day(ResultsRules::Tag1Column);
    QCOMPARE(f.results.data(cell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // 28 targets at 20 points allow 560, so 561 is the first implausible total. The model takes it
    // without asking; it only marks it.
    QVERIFY(f.results.setData(cell, "561", Qt::EditRole));
    QCOMPARE(f.stored().punkte1, OptInt(561)); // kept as typed
    QVERIFY(f.results.data(cell, Qt::ForegroundRole).value<QColor>() != QColor(Qt::black));
    QVERIFY(f.results.implausibility(cell)->contains("560"));
    // The limit itself is still plausible, and correcting the value clears the mark.
    QVERIFY(f.results.setData(cell, "560", Qt::EditRole));
    QVERIFY(!f.results.implausibility(cell));
}

void TestResultsModels::failedDaySaveShowsStoredValues()
{
    Fixture f(12, 100);
    f.failWrites();
    QSignalSpy failed(&f.results, &ResultsTableModel::saveFailed);
    QVERIFY(!f.results.setData(f.day(ResultsRules::Tag2Column), "250", Qt::EditRole));
    QCOMPARE(failed.size(), 1);
    // The signal's first argument is the message for the user, which has to name the file that
    // could not be written.
    QVERIFY(failed.first().first().toString().contains(f.file->path()));
    // The refused 250 must not remain on screen: the cell shows the stored state, which is empty.
    QCOMPARE(f.results.data(f.day(ResultsRules::Tag2Column), Qt::DisplayRole).toString(),
             QString());
    QCOMPARE(f.stored().punkte2, OptInt());
}

void TestResultsModels::targetValuesUpdateTheSums()
{
    Fixture f;
    QSignalSpy sums(&f.targets, &TargetPointsModel::sumsChanged);
    QVERIFY(f.targets.setData(f.target(1, TargetPointsModel::Tag1Column), "20", Qt::EditRole));
    QVERIFY(f.targets.setData(f.target(2, TargetPointsModel::Tag1Column), "18", Qt::EditRole));
    QVERIFY(f.targets.setData(f.target(3, TargetPointsModel::Tag1Column), "10", Qt::EditRole));
    QVERIFY(f.targets.setData(f.target(28, TargetPointsModel::Tag2Column), "25", Qt::EditRole));
    // One signal for each stored value.
    QCOMPARE(sums.size(), 4);
    // Day 1 is 48 and day 2 is 25, together 73. The 20 is the kill and the 18 the body hit; the 10
    // and the 25 count as neither.
    QCOMPARE(f.targets.sums(), (CalculatorSums{48, 25, 73, 1, 1}));
    // The sums stand for what is stored: 20, 18 and 10 on targets 1 to 3 of day 1, 25 on
    // target 28 of day 2, and nothing else.
    QStringList stored;
    // Each row with a value becomes "target:day 1/day 2", so "28:/25" is target 28 with nothing on
    // day 1.
    for (const TargetPoints &r : f.file->targetPoints(f.id))
        if (r.tag1 || r.tag2)
            stored << QStringLiteral("%1:%2/%3")
                          .arg(r.nr)
                          .arg(r.tag1 ? QString::number(*r.tag1) : QString())
                          .arg(r.tag2 ? QString::number(*r.tag2) : QString());
    QCOMPARE(stored, (QStringList{"1:20/", "2:18/", "3:10/", "28:/25"}));
    // A target gives at most 20 points, so the 25 is marked, although it was stored and counts in
    // the sums.
    QVERIFY(f.targets.implausibility(f.target(28, TargetPointsModel::Tag2Column)));
    QVERIFY(!f.targets.implausibility(f.target(1, TargetPointsModel::Tag1Column)));
    // Emptying a value takes it out of the sums.
    QVERIFY(f.targets.setData(f.target(1, TargetPointsModel::Tag1Column), "", Qt::EditRole));
    // Without the 20, day 1 falls to 18 + 10 = 28 and the kill goes with it; the body hit from the
    // 18 stays.
    QCOMPARE(f.targets.sums(), (CalculatorSums{28, 25, 53, 0, 1}));
    QCOMPARE(f.file->targetPoints(f.id).first().tag1, OptInt());
}

void TestResultsModels::failedTargetSaveKeepsStoredValue()
{
    Fixture f;
    // Stored while writing still works, so that the failure below has a value to fall back to.
    QVERIFY(f.targets.setData(f.target(1, TargetPointsModel::Tag1Column), "19", Qt::EditRole));
    f.failWrites();
    QSignalSpy failed(&f.targets, &TargetPointsModel::saveFailed);
    QVERIFY(!f.targets.setData(f.target(1, TargetPointsModel::Tag1Column), "20", Qt::EditRole));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(f.targets.data(f.target(1, TargetPointsModel::Tag1Column), Qt::DisplayRole).toInt(),
             19);
    // The sums still describe the stored 19, which is a body hit; had the 20 slipped in, there
    // would be a kill instead.
    QCOMPARE(f.targets.sums(), (CalculatorSums{19, 0, 19, 0, 1}));
    QCOMPARE(f.file->targetPoints(f.id).first().tag1, OptInt(19));
}

QTEST_MAIN(TestResultsModels)
#include "tst_results_models.moc"
