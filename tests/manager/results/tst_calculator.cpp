// The points calculator as a user drives it with the keyboard: its rows the first time, typing
// and Enter, the sums it hands over, reopening, "Abbrechen", the last row, a scanned card.
#include "manager/core/results/ResultsStore.h"
#include "manager/results/PointsGrid.h"
#include "manager/results/TRechnerFRM.h"
#include "manager/results/TargetPointsModel.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using OptInt = std::optional<int>;

namespace {

// Members are destroyed in reverse order, so the form goes before the tournament file it was
// loaded from, and the file goes before the temporary directory it lies in. Keep that order when
// adding members.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TournamentFile> file;
    int id = 0;
    Dialogs::Script script;
    TRechnerFRM frm;

    Fixture()
    {
        Dialogs::install(&script);
        file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
        Archer a;
        a.name = QStringLiteral("Huber, Max");
        a.anwTage = 12;
        a.punkte1 = 111;
        a.kill = 9;
        id = file->insertArcher(a);
    }
    ~Fixture() { Dialogs::install(nullptr); }
    bool open(int anzZiele = 28)
    {
        frm.load(*file, id, anzZiele);
        frm.show();
        // The helpers below send keys to the application's focus widget, which is null while none
        // of its windows is active, so a test must not go on until this returns true.
        return QTest::qWaitForWindowActive(&frm);
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    void type(const QString &text) { QTest::keyClicks(focus(), text); }
    void enter() { QTest::keyClick(focus(), Qt::Key_Return); }
    QModelIndex current() const { return frm.grid()->currentIndex(); }
    QString total() const { return frm.findChild<QLabel *>("Label1")->text(); }
    QPushButton *button(const char *name) const { return frm.findChild<QPushButton *>(name); }
    // Reads from the tournament file and not from the model, so a comparison with it shows what
    // was really saved.
    QList<TargetPoints> stored() const { return file->targetPoints(id); }
};

} // namespace

class TestCalculator : public QObject {
    Q_OBJECT

private slots:
    void firstOpeningMakesTheRows();
    void typedTargetsAreSummedAndTakenOver();
    void reopeningShowsStoredValuesAndStartsInTag2();
    void abbrechenKeepsTypedValuesOnly_data();
    void abbrechenKeepsTypedValuesOnly();
    void enterOnTheLastRowStays();
    void scannedCardNeverLandsInACell();
    void onlyWholeNumbersReachTheFile();
    void takenOverByKeyboardAlone_data();
    void takenOverByKeyboardAlone();
};

void TestCalculator::firstOpeningMakesTheRows()
{
    Fixture f;
    QVERIFY(f.open(28));
    QCOMPARE(f.frm.model()->rowCount(), 28);
    // Opening alone writes the 28 rows to the file, before any value is typed.
    QCOMPARE(f.stored().size(), 28);
    for (int i = 0; i < 28; ++i)
        QCOMPARE(f.frm.model()->index(i, 0).data().toInt(), i + 1);
    QCOMPARE(f.total(), QStringLiteral("0"));
    QCOMPARE(f.current(), f.frm.model()->index(0, TargetPointsModel::Tag1Column));
    QCOMPARE(f.frm.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Scheibe"));
    QVERIFY(qobject_cast<QLineEdit *>(f.focus())); // the editor is open at once
}

void TestCalculator::typedTargetsAreSummedAndTakenOver()
{
    Fixture f;
    QVERIFY(f.open());
    // Each Enter stores the value and moves one row down in the same column, so three values
    // starting at target 1 leave the cursor on row 3, which is target 4.
    for (const char *v : {"20", "18", "10"}) {
        f.type(QString::fromLatin1(v));
        f.enter();
    }
    QCOMPARE(f.current().row(), 3);
    QCOMPARE(f.total(), QStringLiteral("48"));
    // Day 2 of target 5.
    f.frm.grid()->setCurrentIndex(f.frm.model()->index(4, TargetPointsModel::Tag2Column));
    // No Enter follows: the value is still in its open editor when the button is clicked, and
    // taking over has to store it first.
    f.type("20");
    f.button("Button1")->click();
    QVERIFY(!f.frm.isVisible());
    // Day 1 is 20 + 18 + 10 = 48 and day 2 is 20, together 68. The two 20s count as kills, the 18
    // as the one body hit, and the 10 as neither.
    QCOMPARE(f.frm.takenOver(), (CalculatorSums{48, 20, 68, 2, 1}));
    QCOMPARE(f.stored().at(4).tag2, OptInt(20));
    // 68 points, plus 2 kills at 0.01 and 1 body hit at 0.0001, give 68.0201. The comparison
    // allows for floating-point rounding.
    QVERIFY(qAbs(f.frm.takenOver()->rankingKey().wertung - 68.0201) < 1e-9);
    QVERIFY(f.script.shown.isEmpty());
}

void TestCalculator::reopeningShowsStoredValuesAndStartsInTag2()
{
    Fixture f;
    QVERIFY(f.open(28));
    f.type("19");
    f.enter();
    f.button("Button1")->click();
    // Fewer targets now: his rows stay as they are.
    QVERIFY(f.open(10));
    QCOMPARE(f.frm.model()->rowCount(), 28);
    QCOMPARE(f.total(), QStringLiteral("19"));
    // Target 1 has a day-1 value now, so the cursor starts on day 2, unlike the first opening,
    // which starts on day 1.
    QCOMPARE(f.current(), f.frm.model()->index(0, TargetPointsModel::Tag2Column));
    QCOMPARE(f.frm.model()->index(0, TargetPointsModel::Tag1Column).data().toInt(), 19);
}

void TestCalculator::abbrechenKeepsTypedValuesOnly_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Escape") << true;
}

void TestCalculator::abbrechenKeepsTypedValuesOnly()
{
    QFETCH(bool, byEscape);
    Fixture f;
    // A copy taken before the calculator opens, to be held against the row after cancelling.
    const ResultRow before = *ResultsStore::row(*f.file, f.id);
    QVERIFY(f.open());
    f.type("15");
    f.enter();
    f.type("7"); // still in its cell
    if (byEscape)
        QTest::keyClick(f.focus(), Qt::Key_Escape);
    else
        f.button("Button2")->click();
    QVERIFY(!f.frm.isVisible());
    // An empty result is how the caller learns that there are no sums to store for the archer.
    QVERIFY(!f.frm.takenOver());
    // Cancelling drops only the sums. The 15 was stored by its Enter, and the 7 is stored when the
    // form closes over its open cell.
    QCOMPARE(f.stored().at(0).tag1, OptInt(15));
    QCOMPARE(f.stored().at(1).tag1, OptInt(7));
    const ResultRow after = *ResultsStore::row(*f.file, f.id);
    QCOMPARE(after.punkte1, before.punkte1);
    QCOMPARE(after.archer.kill, before.archer.kill);
    QCOMPARE(after.archer.wertung, before.archer.wertung);
}

void TestCalculator::enterOnTheLastRowStays()
{
    Fixture f;
    QVERIFY(f.open(3));
    // Two more values than there are targets: the last three all go into row 2, each replacing the
    // one before, so the total is 1 + 1 + 1 = 3 and not 5.
    for (int i = 0; i < 5; ++i) {
        f.type("1");
        f.enter();
    }
    QCOMPARE(f.current().row(), 2);
    QCOMPARE(f.frm.model()->rowCount(), 3);
    QCOMPARE(f.stored().size(), 3);
    QCOMPARE(f.total(), QStringLiteral("3"));
}

void TestCalculator::scannedCardNeverLandsInACell()
{
    Fixture f;
    QVERIFY(f.open());
    // The "$" starts a scan, and the digits after it belong to the card number and not to the open
    // cell.
    f.type("$17");
    QVERIFY(f.frm.isScanning());
    // This Enter ends the scan and is used up by it, so the cursor stays on row 0; the next one is
    // an ordinary Enter.
    f.enter();
    QVERIFY(!f.frm.isScanning());
    f.enter();
    for (const TargetPoints &t : f.stored())
        QVERIFY(!t.tag1 && !t.tag2);
    QCOMPARE(f.current().row(), 1); // only the Enter after the scan moved on
}

void TestCalculator::onlyWholeNumbersReachTheFile()
{
    Fixture f;
    QVERIFY(f.open());
    // The "x" and the comma are not accepted by the cell, which leaves the digits 1, 2 and 5.
    f.type("1x2,5");
    // 125 cannot be on a score card: stored only once the question is answered with "Ja".
    f.script.answers << int(QMessageBox::Yes);
    // The question comes up while this Enter is handled, so its answer has to be queued
    // beforehand.
    f.enter();
    QCOMPARE(f.script.shown.size(), 1);
    QCOMPARE(f.script.shown.first().kind, Dialogs::Kind::Question);
    QCOMPARE(f.stored().first().tag1, OptInt(125));
}

void TestCalculator::takenOverByKeyboardAlone_data()
{
    QTest::addColumn<QString>("finish");
    QTest::newRow("click") << "click";
    QTest::newRow("Ctrl+Enter in the cell") << "ctrl+return";
    QTest::newRow("Ctrl+Enter on the keypad") << "ctrl+keypad";
    QTest::newRow("Tab to the button, Enter") << "tab+return";
    QTest::newRow("Tab to the button, Space") << "tab+space";
}

void TestCalculator::takenOverByKeyboardAlone()
{
    QFETCH(QString, finish);
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.button("Button1")->toolTip(), QStringLiteral("Übernehmen (Strg+Enter)"));
    QCOMPARE(f.button("Button2")->toolTip(), QStringLiteral("Abbrechen (Esc)"));
    // Day 1 of targets 1 and 2, then Tab over to day 2 of target 2.
    f.type("20");
    f.enter();
    f.type("18");
    // Tab goes from day 1 to day 2 of the same target, where Enter would have gone down to target
    // 3.
    QTest::keyClick(f.focus(), Qt::Key_Tab);
    QCOMPARE(f.current(), f.frm.model()->index(1, TargetPointsModel::Tag2Column));
    f.type("10"); // still in its cell when the card is taken over
    if (finish == "click") {
        QTest::mouseClick(f.button("Button1"), Qt::LeftButton);
    } else if (finish == "ctrl+return") {
        QTest::keyClick(f.focus(), Qt::Key_Return, Qt::ControlModifier);
    } else if (finish == "ctrl+keypad") {
        // The keypad's Enter is a key code of its own and carries the keypad modifier, so it needs
        // its own case beside Return.
        QTest::keyClick(f.focus(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    } else {
        // Day 2 is the last cell of the row that takes input; from there Tab leaves the grid for
        // the button instead of going on to the next target.
        QTest::keyClick(f.focus(), Qt::Key_Tab);
        QCOMPARE(f.focus(), static_cast<QWidget *>(f.button("Button1")));
        QTest::keyClick(f.focus(), finish == "tab+return" ? Qt::Key_Return : Qt::Key_Space);
    }
    QVERIFY(!f.frm.isVisible());
    // Day 1 is 20 + 18 = 38 and day 2 is 10, together 48, with one kill (20) and one body hit
    // (18). The result is the same however the card was taken over.
    QCOMPARE(f.frm.takenOver(), (CalculatorSums{38, 10, 48, 1, 1}));
    const QList<TargetPoints> stored = f.stored();
    QCOMPARE(stored.at(0).tag1, OptInt(20));
    QCOMPARE(stored.at(1).tag1, OptInt(18));
    QCOMPARE(stored.at(1).tag2, OptInt(10));
    // A target nobody typed stays empty in the file; it is not turned into 0.
    QCOMPARE(stored.at(2).tag1, OptInt());
}

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
