// The results window in a main window, driven with the keyboard as at the results desk: views
// and their headers, the cell an archer lands in, typed day totals, scanned cards, letters,
// sorting titles, the calculator, failed writes and values that must not get lost.
#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/link/StationLink.h"
#include "manager/results/PointsGrid.h"
#include "manager/results/ResultsTableModel.h"
#include "manager/results/TErgebnisFRM.h"
#include "manager/results/TRechnerFRM.h"
#include "manager/results/TargetPointsModel.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/ScannerInput.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUuid>
#include <QtTest>

using namespace ResultsRules;
using OptInt = std::optional<int>;

namespace {

// 20 archers, IDs 1 to 20, "Schütze 01" … with "Meier, Max" as 13, in groups 1 to 4 (none for
// 20). Days of attendance: 5 and 9 day 2 only, 6 and 8 day 1 only, the others both days. Day-1
// points: 7, 8 and 9 (250 each).
struct Desk {
    // The main window and its session live here. The results window belongs to them, so frm is a
    // plain pointer that is valid only between open() and close().
    MainFormFixture fx;
    TErgebnisFRM *frm = nullptr;

    explicit Desk(int dauer = 2)
    {
        TournamentSettings s;
        s.name = QStringLiteral("Test");
        s.dauer = dauer;
        s.anzZiele = 28;
        QList<Archer> archers;
        for (int i = 1; i <= 20; ++i) {
            Archer a;
            a.name = i == 13 ? QStringLiteral("Meier, Max")
                             : QStringLiteral("Schütze %1").arg(i, 2, 10, QLatin1Char('0'));
            a.anwTage = (i == 5 || i == 9) ? 2 : ((i == 6 || i == 8) ? 1 : 12);
            // The groups follow from the number: 1, 5, 9, 13 and 17 are in group 2, then 2, 6, 10,
            // 14 and 18 in group 3. Several expected lists below depend on this.
            if (i < 20)
                a.gruppe = 1 + i % 4;
            archers << a;
        }
        const QString path = fx.makeTournament(QStringLiteral("t.tm3"), s, archers);
        {
            // No day holds a value yet, but for the day-1 totals of 7, 8 and 9.
            auto file = TournamentFile::open(path);
            // This separate connection lasts only to the end of the block, so it is gone before
            // the main window opens the same file.
            file->db().exec(
                QStringLiteral("UPDATE \"Schütze\" SET \"Punkte1\" = NULL, \"Punkte2\" = NULL"));
            for (int id : {7, 8, 9})
                ResultsStore::saveDayPoints(*file, id, 250, std::nullopt);
        }
        // Keyboard input needs an active window. A failure is only logged at this point; the focus
        // checks of the tests would then fail.
        if (!QTest::qWaitForWindowExposed(fx.form.get()) || !fx.activate())
            qWarning("the main window did not become active");
        fx.openTournament(path);
        open();
    }
    void open()
    {
        // Goes through the button the user presses, and then lets pending events run so that the
        // cursor and its editor are in place before a test types.
        fx.button("ErgebnisBTN")->click();
        frm = fx.child<TErgebnisFRM>(ChildKind::Ergebnis);
        QCoreApplication::processEvents();
    }
    void close()
    {
        fx.form->closeChildWindows();
        // Lets the closing finish before the pointer is cleared; open() has to be called before
        // frm is used again.
        MainFormFixture::settle();
        frm = nullptr;
    }
    TournamentFile &file() const { return *fx.session->tournament(); }
    PointsGrid *grid() const { return frm->grid(); }
    ResultsTableModel *model() const { return frm->model(); }
    QModelIndex current() const { return grid()->currentIndex(); }
    // Needs a current row, so it must not be called while the list is empty.
    ArcherId currentId() const { return model()->rowAt(current().row())->archer.id; }
    QWidget *focus() const { return QApplication::focusWidget(); }
    void type(const QString &text) const { QTest::keyClicks(focus(), text); }
    void enter() const { QTest::keyClick(focus(), Qt::Key_Return); }
    // A card reader acts as a keyboard: it types the card's text and ends with Enter.
    void scan(const QString &keys) const
    {
        type(keys);
        enter();
    }
    QString header() const { return frm->findChild<QLabel *>("Panel1")->text(); }
    QComboBox *gruppen() const { return frm->findChild<QComboBox *>("Gruppen"); }
    QString status() const { return fx.form->statusBar()->currentMessage(); }
    // In display order, so a comparison checks the sorting as well as the selection.
    QList<int> ids() const
    {
        QList<int> list;
        for (const ResultRow &r : model()->rows())
            list << r.archer.id;
        return list;
    }
    bool editable(int row, int column) const
    {
        return model()->flags(model()->index(row, column)) & Qt::ItemIsEditable;
    }
    // Read afresh from the file, independent of what the grid shows.
    ResultRow stored(ArcherId id) const { return *ResultsStore::row(file(), id); }
    // Registers one more archer under `id`, as a file written by another program may hold
    // him, and lists him.
    void addArcher(ArcherId id, const QString &name)
    {
        Archer a;
        a.name = name;
        a.anwTage = 12;
        a.gruppe = 1;
        const ArcherId made = file().insertArcher(a);
        // insertArcher hands out the ID itself, so the wanted one is set afterwards with SQL. The
        // new ID is bound first, then the one it replaces.
        file().db().exec(QStringLiteral("UPDATE \"Schütze\" SET \"ID\" = ? WHERE \"ID\" = ?"),
                         {id, made});
        // Activating the window loads the rows again, which brings the new archer into the list.
        frm->FormActivate();
    }
    QList<Dialogs::Shown> &shown() { return fx.script.shown; }
};

// Answers the calculator once it is up: `drive` types into it and presses a button.
void whenCalculatorShows(const std::function<void(TRechnerFRM &)> &drive)
{
    // The calculator is modal and blocks the call that opens it, so this has to be set up first:
    // the timer fires inside the calculator's own event loop. `drive` must end by closing the
    // calculator, or the opening call does not return. What it captures by reference stays valid,
    // because the caller is still waiting.
    QTimer::singleShot(0, [drive] {
        auto *rechner = qobject_cast<TRechnerFRM *>(QApplication::activeModalWidget());
        // A failed check returns from this lambda only, without pressing a button.
        QVERIFY(rechner);
        QVERIFY(QTest::qWaitForWindowExposed(rechner));
        drive(*rechner);
    });
}

// The calculator's open cell, where the keys go.
QWidget *cell(TRechnerFRM &rechner)
{
    PointsGrid *grid = rechner.grid();
    // Looked up for each key, because the editor changes with the cell. Without an open editor the
    // grid itself gets the keys.
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    return editor ? editor : grid;
}

// Types the values into the calculator's cells, each followed by Enter.
void typeTargets(TRechnerFRM &rechner, const QStringList &values)
{
    // Starts at the current cell and goes down its column. An empty list types nothing and leaves
    // the cursor where it is.
    for (const QString &v : values) {
        QTest::keyClicks(cell(rechner), v);
        QTest::keyClick(cell(rechner), Qt::Key_Return);
    }
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithAllArchers();
    void views_data();
    void views();
    void savedGroupIndexOutlivesTheWindow();
    void landingCell_data();
    void landingCell();
    void unknownDaysChangeNothing_data();
    void unknownDaysChangeNothing();
    void typedTotalsAreStoredAndEnterMovesOn();
    void implausibleTotalIsStoredAndExplained();
    void implausibleValueAsksFirst_data();
    void implausibleValueAsksFirst();
    void typedValueIsNeverLost_data();
    void typedValueIsNeverLost();
    void scans_data();
    void scans();
    void letterJumpsToTheNearestName();
    void titlesSort_data();
    void titlesSort();
    void wholeArcherIds_data();
    void wholeArcherIds();
    void calculatorHandsItsSumsOver_data();
    void calculatorHandsItsSumsOver();
    void calculatorKeepsTypedTotals_data();
    void calculatorKeepsTypedTotals();
    void cancelledCalculatorLeavesTheRow();
    void failedWrite_data();
    void failedWrite();
    void phoneAndCardDisagree();
    void phoneEntriesShowAtOnce();
    void phoneDaysTakeTheCursor_data();
    void phoneDaysTakeTheCursor();
    void settleButtonsNameTheChoice_data();
    void settleButtonsNameTheChoice();
};

void TestResultsWindow::opensWithAllArchers()
{
    Desk d;
    QVERIFY(d.frm);
    QCOMPARE(d.header(), QStringLiteral("Ergebnisse (Alle)"));
    QCOMPARE(d.model()->rowCount(), 20);
    // The list is sorted by name, so number 13 comes before the "Schütze" entries.
    QCOMPARE(d.model()->rowAt(0)->archer.name, QStringLiteral("Meier, Max"));
    QVERIFY(d.grid()->isColumnHidden(KillColumn));
    QVERIFY(!d.grid()->isColumnHidden(Tag2Column));
    QCOMPARE(d.gruppen()->count(), 4);
    QCOMPARE(d.gruppen()->itemText(0), QStringLiteral("Gruppe 1"));
    QCOMPARE(d.gruppen()->itemText(3), QStringLiteral("Gruppe 4"));
    // The groups are offered, but none is chosen while the list shows all archers.
    QCOMPARE(d.gruppen()->currentIndex(), -1);
    QCOMPARE(d.current(), d.model()->index(0, Tag1Column));
    // The cell's editor is already open, so the user can type at once.
    QCOMPARE(d.focus()->objectName(), QStringLiteral("PunkteEditor"));
    QCOMPARE(d.status(), QStringLiteral("Meier, Max (13)"));
    // The station link's timer does not run while the results window is up.
    QVERIFY(!d.fx.session->link().timer()->isActive());
    // The name and club columns share what the window's width leaves.
    QCOMPARE(d.grid()->columnWidth(NameColumn), (d.frm->width() - 550) / 2);
    QCOMPARE(d.grid()->columnWidth(VereinColumn), (d.frm->width() - 650) / 2);
}

void TestResultsWindow::views_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("actions"); // buttons, or entries of the group list
    QTest::addColumn<QString>("header");
    QTest::addColumn<QList<int>>("ids"); // empty: the grid is hidden
    // Name order: 13 first, then the numbered names from 01 to 20.
    const QList<int> all = {13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20};
    QList<int> inGroups = all;
    inGroups.removeOne(20);
    // With a single day only day-1 points count, so 7, 8 and 9 drop out of "without points".
    QList<int> noDay1 = all;
    for (int id : {7, 8, 9})
        noDay1.removeOne(id);
    // Goes through the group view first, so that the second button has something to undo: number
    // 20, who has no group, must come back.
    QTest::newRow("Alle") << 2 << QStringList{"Button2", "Button1"} << "Ergebnisse (Alle)" << all;
    QTest::newRow("in groups") << 2 << QStringList{"Button2"}
                               << "Ergebnisse (Alle in Gruppen eingeteilte Schützen)" << inGroups;
    // Every archer lacks the points of one day or the other.
    QTest::newRow("without points, two days")
        << 2 << QStringList{"Button3"} << "Ergebnisse (Nur Schützen ohne Punkte)" << all;
    QTest::newRow("without points, one day")
        << 1 << QStringList{"Button3"} << "Ergebnisse (Nur Schützen ohne Punkte)" << noDay1;
    QTest::newRow("group 3") << 2 << QStringList{"Gruppe 3"} << "Ergebnisse (Gruppe 3)"
                             << QList<int>{2, 6, 10, 14, 18};
    // Group 4 emptied after the list was made.
    QTest::newRow("empty group") << 2 << QStringList{"Gruppe 4"} << "Ergebnisse (Gruppe 4)"
                                 << QList<int>{};
    // The empty group hides the grid; the next view with archers in it has to show it again and
    // take the focus back.
    QTest::newRow("without points after an empty group")
        << 1 << QStringList{"Gruppe 4", "Button3"} << "Ergebnisse (Nur Schützen ohne Punkte)"
        << noDay1;
}

void TestResultsWindow::views()
{
    QFETCH(int, dauer);
    QFETCH(QStringList, actions);
    QFETCH(QString, header);
    QFETCH(QList<int>, ids);
    Desk d(dauer);
    QCOMPARE(d.grid()->isColumnHidden(Tag2Column), dauer == 1);
    // Changed behind the window's back: the list box still offers "Gruppe 4", but choosing it now
    // finds nobody.
    d.file().db().exec(
        QStringLiteral("UPDATE \"Schütze\" SET \"Gruppe\" = 1 WHERE \"Gruppe\" = 4"));
    // Names starting with "Button" are clicked; anything else is looked up in the group list and
    // passed on by its index.
    for (const QString &action : actions) {
        if (action.startsWith(QLatin1String("Button")))
            d.frm->findChild<QPushButton *>(action)->click();
        else
            d.frm->GruppenChange(d.gruppen()->findText(action));
    }
    QCOMPARE(d.header(), header);
    QCOMPARE(d.ids(), ids);
    QCOMPARE(d.grid()->isHidden(), ids.isEmpty());
    if (!ids.isEmpty()) {
        QCOMPARE(d.currentId(), ids.first());
        // The focus may sit in the cell's editor, which is a descendant of the grid and not the
        // grid itself.
        QVERIFY(d.grid()->isAncestorOf(d.focus()));
    }
}

void TestResultsWindow::savedGroupIndexOutlivesTheWindow()
{
    Desk d;
    d.gruppen()->setCurrentIndex(1);
    // Index 1 is the second entry, "Gruppe 2". The handler is called directly with the index the
    // box was just set to.
    d.frm->GruppenChange(1);
    QCOMPARE(d.ids(), (QList<int>{13, 1, 5, 9, 17}));
    d.close();
    // Closing keeps the window's state (it fills the work area) under its keys.
    QCOMPARE(d.fx.session->config().geometry(QStringLiteral("Punkte")).state, 2);
    d.open();
    // The entry is chosen again, but the window starts with every archer.
    QCOMPARE(d.gruppen()->currentText(), QStringLiteral("Gruppe 2"));
    QCOMPARE(d.header(), QStringLiteral("Ergebnisse (Alle)"));
    QCOMPARE(d.model()->rowCount(), 20);
    // "Alle" clears the choice for the next opening too.
    d.frm->findChild<QPushButton *>("Button1")->click();
    d.close();
    d.open();
    QCOMPARE(d.gruppen()->currentIndex(), -1);
}

void TestResultsWindow::landingCell_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("tag1Editable");
    QTest::addColumn<bool>("tag2Editable");
    QTest::addColumn<int>("column");
    // With both days allowed, the day-1 points decide: without them the cursor goes to day 1, with
    // them to day 2. An archer with one day lands on that day whether he has points or not.
    QTest::newRow("12, no day-1 points") << 2 << 1 << true << true << int(Tag1Column);
    QTest::newRow("12, day-1 points") << 2 << 7 << true << true << int(Tag2Column);
    QTest::newRow("1, no day-1 points") << 2 << 6 << true << false << int(Tag1Column);
    QTest::newRow("1, day-1 points") << 2 << 8 << true << false << int(Tag1Column);
    QTest::newRow("2, no day-1 points") << 2 << 5 << false << true << int(Tag2Column);
    QTest::newRow("2, day-1 points") << 2 << 9 << false << true << int(Tag2Column);
    // A scan in a one-day tournament always ends in "Tag 1".
    QTest::newRow("one day, 12, day-1 points") << 1 << 7 << true << true << int(Tag1Column);
}

void TestResultsWindow::landingCell()
{
    QFETCH(int, dauer);
    QFETCH(int, id);
    QFETCH(bool, tag1Editable);
    QFETCH(bool, tag2Editable);
    QFETCH(int, column);
    Desk d(dauer);
    // The scan moves the cursor from the first archer to this one, so the column comes from his
    // days and points, not from the opening of the window.
    d.scan(QStringLiteral("$%1").arg(id));
    QCOMPARE(d.currentId(), id);
    QCOMPARE(d.current().column(), column);
    QCOMPARE(d.editable(d.current().row(), Tag1Column), tag1Editable);
    QCOMPARE(d.editable(d.current().row(), Tag2Column), tag2Editable);
    // The window's caption carries the archer's attendance code, for example 12 for both days.
    QCOMPARE(d.frm->caption(), QString::number(d.stored(id).archer.anwTage));
    // Moving with the arrow keys lands in the cell of the next archer's days as well.
    QTest::keyClick(d.focus(), Qt::Key_Down);
    // The neighbour often has other days: below 7, who has both days and 250 points, comes 8 with
    // day 1 only, so the cursor must go back to "Tag 1".
    const ResultRow next = *d.model()->rowAt(d.current().row());
    QVERIFY(next.archer.id != id);
    // In a one-day tournament the hidden "Tag 2" is never the cell.
    QCOMPARE(d.current().column(),
             dauer == 1 ? int(Tag1Column)
                        : dayCellsFor(next.archer.anwTage, next.punkte1)->selectedColumn);
}

void TestResultsWindow::unknownDaysChangeNothing_data()
{
    QTest::addColumn<int>("anwTage"); // an unknown code
    QTest::addColumn<int>("before");  // the archer the cursor was on
    QTest::addColumn<bool>("tag1Editable");
    QTest::addColumn<bool>("tag2Editable");
    // With an unknown code the editable cells stay as the archer before left them, which is why
    // each case names that archer and the cells he allows.
    QTest::newRow("3 after day 1 only") << 3 << 6 << true << false;
    QTest::newRow("3 after day 2 only") << 3 << 5 << false << true;
    QTest::newRow("0 after day 2 only") << 0 << 9 << false << true;
    QTest::newRow("21 after both days") << 21 << 1 << true << true;
}

void TestResultsWindow::unknownDaysChangeNothing()
{
    QFETCH(int, anwTage);
    QFETCH(int, before);
    QFETCH(bool, tag1Editable);
    QFETCH(bool, tag2Editable);
    Desk d;
    d.file().db().exec(QStringLiteral("UPDATE \"Schütze\" SET \"AnwTage\" = ? WHERE \"ID\" = 3"),
                       {anwTage});
    // Loads the rows again, so that the code just written to the file reaches the model.
    d.frm->FormActivate();
    d.scan(QStringLiteral("$%1").arg(before));
    // Remembered before the scan of archer 3: numbers 6 and 1 put the cursor on day 1, numbers 5
    // and 9 on day 2.
    const int column = d.current().column();
    d.scan("$3");
    QCOMPARE(d.currentId(), ArcherId(3));
    QCOMPARE(d.frm->caption(), QString::number(anwTage));
    QCOMPARE(d.editable(d.current().row(), Tag1Column), tag1Editable);
    QCOMPARE(d.editable(d.current().row(), Tag2Column), tag2Editable);
    // The cursor keeps its column, and a typed value goes where the cells allow it.
    QCOMPARE(d.current().column(), column);
    d.type("123");
    d.enter();
    const ResultRow r = d.stored(3);
    // The value has to be in the column the cursor kept, not in one chosen from the unknown code.
    QCOMPARE(column == Tag1Column ? r.punkte1 : r.punkte2, OptInt(123));
}

void TestResultsWindow::typedTotalsAreStoredAndEnterMovesOn()
{
    Desk d;
    // A scan brings up archer 1 with his day-1 cell open, since he has no points yet.
    d.scan("$1");
    d.type("250");
    d.enter();
    QCOMPARE(d.stored(1).punkte1, OptInt(250));
    QCOMPARE(d.stored(1).archer.punkteGes, OptInt(250));
    // Without kills and body hits the ranking value is the plain total, so an exact comparison
    // works.
    QCOMPARE(d.stored(1).archer.wertung, 250.0);
    // The next archer in name order, in his day-1 cell, with his name in the status bar.
    QCOMPARE(d.currentId(), 2);
    QCOMPARE(d.current().column(), int(Tag1Column));
    QCOMPARE(d.status(), QStringLiteral("Schütze 02 (2)"));
    // Tab to "Tag 2", typed there, stored on Enter.
    QTest::keyClick(d.focus(), Qt::Key_Tab);
    QCOMPARE(d.current().column(), int(Tag2Column));
    d.type("261");
    d.enter();
    QCOMPARE(d.stored(2).punkte2, OptInt(261));
    // Day 2 alone makes up the total; the empty day 1 adds nothing.
    QCOMPARE(d.stored(2).archer.wertung, 261.0);
    // Enter on the last row adds none.
    d.scan("$20");
    d.type("100");
    d.enter();
    // Nothing was typed since the last Enter, and there is no row below: neither the model nor the
    // file may gain an archer.
    d.enter();
    QCOMPARE(d.stored(20).punkte1, OptInt(100));
    QCOMPARE(d.model()->rowCount(), 20);
    QCOMPARE(d.file().archerCount(), 20);
    QCOMPARE(d.currentId(), 20);
}

void TestResultsWindow::implausibleTotalIsStoredAndExplained()
{
    Desk d;
    d.scan("$3");
    d.type("999"); // 28 targets give at most 560
    d.fx.script.answers << int(QMessageBox::Yes);
    // Leaving by an arrow key stores like Enter does, and so it also asks about the value first.
    QTest::keyClick(d.focus(), Qt::Key_Up);
    QCOMPARE(d.shown().size(), 1);
    QCOMPARE(d.shown().first().kind, Dialogs::Kind::Question);
    QCOMPARE(d.stored(3).punkte1, OptInt(999));
    // The arrow key moved on to the archer above, so a scan brings the cursor back to the marked
    // cell and its explanation to the status bar.
    d.scan("$3");
    QVERIFY(d.status().startsWith(QStringLiteral("Schütze 03 (3) – Unplausibler Wert")));
    const QModelIndex cell = d.model()->index(d.current().row(), Tag1Column);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0x00, 0x00));
}

void TestResultsWindow::implausibleValueAsksFirst_data()
{
    // Where 999 is typed, how the cell is left, and the answer to the question.
    QTest::addColumn<bool>("calculator");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("day total, Enter, Nein") << false << int(Qt::Key_Return) << false;
    QTest::newRow("day total, arrow, Nein") << false << int(Qt::Key_Down) << false;
    QTest::newRow("day total, Tab, Nein") << false << int(Qt::Key_Tab) << false;
    QTest::newRow("day total, Enter, Ja") << false << int(Qt::Key_Return) << true;
    QTest::newRow("target, Enter, Nein") << true << int(Qt::Key_Return) << false;
    // The calculator has no Tab case here; Enter and the arrow key both leave the cell towards the
    // next target.
    QTest::newRow("target, arrow, Nein") << true << int(Qt::Key_Down) << false;
    QTest::newRow("target, Enter, Ja") << true << int(Qt::Key_Return) << true;
}

void TestResultsWindow::implausibleValueAsksFirst()
{
    QFETCH(bool, calculator);
    QFETCH(int, key);
    QFETCH(bool, yes);
    Desk d;
    d.scan("$3");
    // One answer is queued, although the calculator's "Nein" path asks twice. The form is expected
    // to stay open after the second question as well.
    d.fx.script.answers << int(yes ? QMessageBox::Yes : QMessageBox::No);
    QString question;
    QString kept;
    QModelIndex cellAfter;
    if (calculator) {
        // The locals captured here are read only after Punkterechner1Click returns, and by then
        // the calculator has closed.
        whenCalculatorShows([&](TRechnerFRM &rechner) {
            QTest::keyClicks(cell(rechner), QStringLiteral("999"));
            QTest::keyClick(cell(rechner), Qt::Key(key));
            QCoreApplication::processEvents(); // the refused value goes back to its cell
            // Taken before the button is pressed, to show whether the cursor moved on or stayed
            // with the refused value.
            cellAfter = rechner.grid()->currentIndex();
            kept = qobject_cast<QLineEdit *>(cell(rechner))->text();
            if (!yes) {
                // Übernehmen waits for the correction; the corrected value goes through.
                rechner.findChild<QPushButton *>("Button1")->click();
                QVERIFY(rechner.isVisible());
                // The result must be 19, so typing replaces the kept 999 and is not appended to
                // it.
                QTest::keyClicks(cell(rechner), QStringLiteral("19"));
            }
            // With "Ja" the 999 is stored already and this takes it over; with "Nein" it takes
            // over the corrected 19.
            rechner.findChild<QPushButton *>("Button1")->click();
        });
        d.frm->Punkterechner1Click(d.current());
        // Only target 1 holds a value, so the archer's day total equals it.
        QCOMPARE(d.stored(3).punkte1, OptInt(yes ? 999 : 19));
        // "Ja" lets the cursor go on to target 2, "Nein" holds it on target 1.
        QCOMPARE(cellAfter.row(), yes ? 1 : 0);
        QCOMPARE(cellAfter.column(), int(TargetPointsModel::Tag1Column));
    } else {
        d.type("999");
        QTest::keyClick(d.focus(), Qt::Key(key));
        QCoreApplication::processEvents();
        // With "Nein" nothing may have reached the file yet; the day stays empty and not 0.
        QCOMPARE(d.stored(3).punkte1, yes ? OptInt(999) : OptInt());
        if (!yes) {
            // Back in the cell with the value kept for correction.
            QCOMPARE(d.currentId(), ArcherId(3));
            QCOMPARE(d.current().column(), int(Tag1Column));
            kept = qobject_cast<QLineEdit *>(d.focus())->text();
            // Typing over the kept value replaces it, and 250 is plausible, so no second question
            // comes up.
            d.type("250");
            d.enter();
            QCOMPARE(d.stored(3).punkte1, OptInt(250));
        } else {
            QCOMPARE(d.currentId(), ArcherId(4));
        }
    }
    // The calculator asked once more when "Übernehmen" met the value still in its cell.
    QCOMPARE(d.shown().size(), calculator && !yes ? 2 : 1);
    QCOMPARE(d.shown().first().kind, Dialogs::Kind::Question);
    QCOMPARE(d.shown().first().title, QStringLiteral("Unplausibler Wert"));
    // The reason differs by cell: a target names its range, and a day total names the highest sum,
    // 28 × 20 = 560.
    const QString reason = calculator ? QStringLiteral("0 bis 20 Punkte") : QStringLiteral("560");
    QVERIFY2(d.shown().first().text.contains(reason), qPrintable(d.shown().first().text));
    QVERIFY(d.shown().first().text.contains(QStringLiteral("999")));
    if (!yes)
        QCOMPARE(kept, QStringLiteral("999"));
}

void TestResultsWindow::typedValueIsNeverLost_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("another view") << "view";
    QTest::newRow("a group") << "group";
    QTest::newRow("scanning the next card") << "scan";
    QTest::newRow("an unknown card") << "unknown";
    QTest::newRow("a letter") << "letter";
    QTest::newRow("a title click") << "title";
    QTest::newRow("closing the tournament") << "tournament";
}

void TestResultsWindow::typedValueIsNeverLost()
{
    QFETCH(QString, leave);
    Desk d;
    d.scan("$1");
    // Left without Enter: the value exists only in the open editor, and each way of leaving has to
    // store it.
    d.type("222");
    // Taken now, because closing the tournament leaves the session without a file to ask for its
    // path.
    const QString path = d.file().path();
    if (leave == QLatin1String("close"))
        d.close();
    else if (leave == QLatin1String("view"))
        d.frm->findChild<QPushButton *>("Button2")->click();
    else if (leave == QLatin1String("group"))
        d.frm->GruppenChange(0);
    else if (leave == QLatin1String("scan"))
        d.scan("$2");
    else if (leave == QLatin1String("unknown"))
        d.scan("$99");
    else if (leave == QLatin1String("letter"))
        d.type("m");
    else if (leave == QLatin1String("title"))
        d.frm->DBGrid1TitleClick(VereinColumn);
    else
        d.fx.form->SchliessenBTNClick();
    // Opened again by its path, so the check sees the file itself and not what the window holds in
    // memory.
    auto file = TournamentFile::open(path);
    QCOMPARE(ResultsStore::row(*file, 1)->punkte1, OptInt(222));
}

void TestResultsWindow::scans_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("id"); // 0: not found
    QTest::newRow("$17") << "$17" << 17;
    QTest::newRow("/D17") << "/D17" << 17;
    // "$" and "/D" both introduce a card number; "/X" does not, so the number after it must not be
    // used, although archer 17 exists.
    QTest::newRow("/X17") << "/X17" << 0;
    QTest::newRow("unknown number") << "$99" << 0;
    // The archer exists but has no group, so a scan cannot find him among the rows on show.
    QTest::newRow("not listed in the view") << "$20" << 0; // group 2 is shown
}

void TestResultsWindow::scans()
{
    QFETCH(QString, keys);
    QFETCH(int, id);
    Desk d;
    d.frm->GruppenChange(1); // group 2: 1, 5, 9, 13, 17
    // Puts the cursor on a known archer. He comes on day 2 only, so he has to be found in "Tag 2".
    d.scan("$5");
    QVERIFY(d.shown().isEmpty());
    d.scan(keys);
    if (id) {
        QVERIFY(d.shown().isEmpty());
        QCOMPARE(d.currentId(), id);
    } else {
        QCOMPARE(d.shown().size(), 1);
        QCOMPARE(d.shown().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(d.shown().first().title, QStringLiteral("Warnung"));
        QCOMPARE(d.shown().first().text, QStringLiteral("Schütze nicht gefunden!"));
        // A failed scan leaves the cursor on the archer it was on, and the sort order unchanged.
        QCOMPARE(d.currentId(), 5);
        QCOMPARE(d.model()->order(), ArcherOrder::ByName);
    }
    // The scanner must be back in its resting state, or it would go on taking the keys meant for
    // the cells.
    QVERIFY(!TErgebnisFRM::scanner().isSwallowing());
    // Nothing of the scan landed in a cell, and the grid takes input again.
    for (const ResultRow &r : ResultsStore::rows(d.file(), {}, ArcherOrder::ByName)) {
        // Only the three totals set up by Desk may exist: the digits of the card number must not
        // have become points.
        QCOMPARE(r.punkte1.has_value(), r.archer.id >= 7 && r.archer.id <= 9);
        QVERIFY(!r.punkte2);
    }
    // Archer 17 has both days and no points, so he lands on day 1; archer 5 lands on day 2. The
    // 100 is looked for where the cursor was.
    const bool tag1 = d.current().column() == Tag1Column;
    d.type("100");
    d.enter();
    const ResultRow r = d.stored(id ? id : 5);
    QCOMPARE(tag1 ? r.punkte1 : r.punkte2, OptInt(100));
}

void TestResultsWindow::letterJumpsToTheNearestName()
{
    Desk d;
    d.frm->DBGrid1TitleClick(GruppeColumn); // the jump goes by name in any order
    for (const char *key : {"m", "M"}) {
        // Moves away from number 13 before each letter, so that the second round proves a jump as
        // well.
        d.scan("$3");
        d.type(QString::fromLatin1(key));
        QCOMPARE(d.currentId(), 13);
    }
    // Many names begin with S; the jump goes to the first of them in name order, "Schütze 01".
    d.type("S");
    QCOMPARE(d.currentId(), 1);
    d.type("z"); // after every name: the last one
    QCOMPARE(d.currentId(), 20);
    // A letter without a matching name is no failed scan and raises no warning.
    QVERIFY(d.shown().isEmpty());
}

void TestResultsWindow::titlesSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("sorts");
    QTest::newRow("Gruppe") << int(GruppeColumn) << true;
    // Clicking the title of a points column has to leave the order as it is.
    QTest::newRow("Tag 1") << int(Tag1Column) << false;
    QTest::newRow("Gesamt") << int(GesamtColumn) << false;
}

void TestResultsWindow::titlesSort()
{
    QFETCH(int, column);
    QFETCH(bool, sorts);
    Desk d;
    d.scan("$7");
    const QList<int> before = d.ids();
    QHeaderView *titles = d.grid()->horizontalHeader();
    // Clicks the real header, five pixels inside the section. The position is measured in the
    // header's viewport, hence the event goes there.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + 5, 5));
    QCOMPARE(d.ids() != before, sorts);
    QCOMPARE(d.model()->order(), sorts ? ArcherOrder::ByGruppe : ArcherOrder::ByName);
    // The rows may move, but the cursor stays with the archer and not with the row number.
    QCOMPARE(d.currentId(), 7);
    if (sorts) {
        QCOMPARE(d.ids().first(), 20); // no group sorts first
        // Archer 7 has both days and day-1 points, so after sorting the cursor is in his usual
        // cell.
        QCOMPARE(d.current().column(), int(Tag2Column));
        const QFont font =
            d.model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>();
        // The title in use is shown bold and italic, and the name title, by which the list was
        // sorted before, must have lost its bold.
        QVERIFY(font.bold() && font.italic());
        QVERIFY(
            !d.model()->headerData(NameColumn, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }
}

void TestResultsWindow::wholeArcherIds_data()
{
    QTest::addColumn<ArcherId>("id");
    QTest::addColumn<QString>("path");
    // The first is the largest value a signed 32-bit number holds. The second is beyond it, and
    // the low 32 bits of the third are exactly 17, which is an existing archer.
    const QList<QPair<const char *, ArcherId>> ids = {
        {"2^31 - 1", 2147483647LL}, {"2^31 + 5", 2147483653LL}, {"2^32 + 17", 4294967313LL}};
    // Three IDs by four ways make twelve cases, each named after both.
    for (const auto &[name, id] : ids)
        for (const char *path : {"scan", "calculator", "activation", "letter"})
            QTest::addRow("%s, %s", name, path) << id << QString::fromLatin1(path);
}

void TestResultsWindow::wholeArcherIds()
{
    // Archer 17 is there as well: a number cut to 32 bits would land on him.
    QFETCH(ArcherId, id);
    QFETCH(QString, path);
    Desk d;
    d.addArcher(id, QStringLiteral("Xaver, Xenia"));
    QCOMPARE(d.model()->rowCount(), 21);
    if (path == QLatin1String("scan")) {
        // The number is typed in full decimal digits, so the scanner's parsing is covered along
        // with the search.
        d.scan(QStringLiteral("$%1").arg(id));
        QVERIFY(d.shown().isEmpty());
        QCOMPARE(d.currentId(), id);
    } else if (path == QLatin1String("letter")) {
        d.type(QStringLiteral("x"));
        QCOMPARE(d.currentId(), id);
    } else if (path == QLatin1String("activation")) {
        // Puts the cursor on the archer by his row, because activation is the step under check and
        // not the search.
        d.grid()->setCurrentIndex(d.model()->index(d.model()->rowOf(id), Tag1Column));
        // Coming back to the window keeps the archer the user was on.
        d.frm->FormActivate();
        QCOMPARE(d.currentId(), id);
    } else {
        d.grid()->setCurrentIndex(d.model()->index(d.model()->rowOf(id), Tag1Column));
        whenCalculatorShows([](TRechnerFRM &rechner) {
            // The sums are 48 points, one kill (20) and one body hit (18), and they have to be
            // written under the full ID.
            typeTargets(rechner, {"20", "18", "10"});
            rechner.findChild<QPushButton *>("Button1")->click();
        });
        d.frm->Punkterechner1Click(d.current());
        QCOMPARE(d.stored(id).punkte1, OptInt(48));
        QCOMPARE(d.stored(id).archer.kill, qint64(1));
        // The calculator's target rows have to belong to the full ID as well.
        QCOMPARE(d.file().targetPoints(id).size(), 28);
        QCOMPARE(d.currentId(), id);
    }
    // Nothing reached archer 17.
    QCOMPARE(d.stored(17).punkte1, OptInt());
    // Both the points and the kills are checked, along with the target rows, because each is
    // stored under the archer's ID.
    QCOMPARE(d.stored(17).archer.kill, qint64(0));
    QVERIFY(d.file().targetPoints(17).isEmpty());
}

void TestResultsWindow::calculatorHandsItsSumsOver_data()
{
    QTest::addColumn<bool>("byKey"); // Ctrl+Enter instead of the ellipsis button
    QTest::newRow("ellipsis button") << false;
    QTest::newRow("Ctrl+Enter") << true;
}

void TestResultsWindow::calculatorHandsItsSumsOver()
{
    QFETCH(bool, byKey);
    Desk d;
    d.scan("$4");
    QString caption;
    // Prepared before either way of opening, since both block until the calculator is closed.
    whenCalculatorShows([&](TRechnerFRM &rechner) {
        caption = rechner.windowTitle();
        typeTargets(rechner, {"20", "18", "10"});
        rechner.findChild<QPushButton *>("Button1")->click();
    });
    if (byKey) {
        QTest::keyClick(d.focus(), Qt::Key_Return, Qt::ControlModifier);
    } else {
        // The ellipsis button is an action inside the cell's line edit, so it exists only while
        // that editor is open. It is found by its object name.
        auto *editor = qobject_cast<QLineEdit *>(d.grid()->indexWidget(d.current()));
        QVERIFY(editor);
        editor->findChild<QAction *>("Punkterechner1")->trigger();
    }
    QCOMPARE(caption, QStringLiteral("Punkte Schütze 04"));
    const ResultRow r = d.stored(4);
    QCOMPARE(r.punkte1, OptInt(48));
    // Taking over writes both days: a day without target values becomes 0 when it held nothing
    // before.
    QCOMPARE(r.punkte2, OptInt(0));
    QCOMPARE(r.archer.punkteGes, OptInt(48));
    QCOMPARE(r.archer.kill, qint64(1));
    QCOMPARE(r.archer.koerper, qint64(1));
    // 48 points, plus one kill at 0.01 and one body hit at 0.0001, give 48.0101.
    QVERIFY(qAbs(r.archer.wertung - 48.0101) < 1e-9);
    QCOMPARE(d.file().targetPoints(4).size(), 28);
    // The grid shows what was stored and is ready for the next day's value.
    QCOMPARE(d.currentId(), 4);
    QCOMPARE(d.model()->index(d.current().row(), GesamtColumn).data().toInt(), 48);
    // Day 1 has points now, so the rule for both days puts the cursor on day 2.
    QCOMPARE(d.current().column(), int(Tag2Column));
    // Asks the main window for its own focus widget, which is known even while the window is not
    // yet active again after the modal calculator.
    QVERIFY(d.grid()->isAncestorOf(d.fx.form->focusWidget()));
}

void TestResultsWindow::calculatorKeepsTypedTotals_data()
{
    // A day total typed into the grid, then the calculator with values of one day only.
    QTest::addColumn<QString>("typed"); // day 1
    QTest::addColumn<QStringList>("tag1");
    QTest::addColumn<QStringList>("tag2");
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<OptInt>("punkte2");
    QTest::addColumn<QString>("note"); // what the status bar adds; empty: nothing
    // Twenty targets at 20 and one at 10 make 410, which is plausible for 28 targets, so no
    // question comes up.
    QStringList day1Of410(20, QStringLiteral("20"));
    day1Of410 << QStringLiteral("10");
    // The targets are all on day 2, so the calculator knows nothing about day 1, and its 0 must
    // not overwrite the typed 412. Day 2 gets 20 + 18 + 10 = 48.
    QTest::newRow("other day entered: typed total kept")
        << "412" << QStringList{} << QStringList{"20", "18", "10"} << OptInt(412) << OptInt(48)
        << QString();
    // Target values for the same day win over the typed total. Because 412 gives way to 410, the
    // status bar has to say so.
    QTest::newRow("same day entered: typed total replaced, and said so")
        << "412" << day1Of410 << QStringList{} << OptInt(410) << OptInt(0)
        << "Tag 1: 412 ersetzt durch 410";
    QTest::newRow("same day, same sum: nothing to say")
        << "410" << day1Of410 << QStringList{} << OptInt(410) << OptInt(0) << QString();
}

void TestResultsWindow::calculatorKeepsTypedTotals()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, tag1);
    QFETCH(QStringList, tag2);
    QFETCH(OptInt, punkte1);
    QFETCH(OptInt, punkte2);
    QFETCH(QString, note);
    Desk d;
    d.scan("$4");
    d.type(typed);
    d.enter();
    QCOMPARE(d.stored(4).punkte1, OptInt(typed.toInt()));
    // Enter moved the cursor on to the next archer; the scan brings it back before the calculator
    // opens.
    d.scan("$4");
    whenCalculatorShows([&](TRechnerFRM &rechner) {
        typeTargets(rechner, tag1);
        if (!tag2.isEmpty()) {
            // With values for day 2, the cursor has to be put into that column first, because
            // typing goes down from the current cell.
            rechner.grid()->setCurrentIndex(
                rechner.model()->index(0, TargetPointsModel::Tag2Column));
            typeTargets(rechner, tag2);
        }
        rechner.findChild<QPushButton *>("Button1")->click();
    });
    d.frm->Punkterechner1Click(d.current());
    const ResultRow r = d.stored(4);
    QCOMPARE(r.punkte1, punkte1);
    QCOMPARE(r.punkte2, punkte2);
    // In the first case this is 412 + 48 = 460, a typed total plus a calculated one.
    QCOMPARE(r.archer.punkteGes, OptInt(punkte1.value_or(0) + punkte2.value_or(0)));
    // Kills and body hits come from the stored target values, also when a day total was typed and
    // not calculated.
    const CalculatorSums sums = CalculatorSums::of(d.file().targetPoints(4));
    QCOMPARE(r.archer.kill, sums.kills);
    QCOMPARE(r.archer.koerper, sums.bodyHits);
    // Worked out from the stored day totals, so a kept 412 has to count in the ranking value as
    // well.
    QCOMPARE(r.archer.wertung,
             RankingKey::compute(*punkte1, *punkte2, sums.kills, sums.bodyHits).wertung);
    // A note follows the archer's name after a dash; without one only the name and number appear.
    QCOMPARE(d.status(), note.isEmpty() ? QStringLiteral("Schütze 04 (4)")
                                        : QStringLiteral("Schütze 04 (4) – ") + note);
}

void TestResultsWindow::cancelledCalculatorLeavesTheRow()
{
    Desk d;
    // Archer 7 has a day total but no target values, so calculated sums would replace his 250 if
    // they were stored.
    d.scan("$7"); // 250 on day 1, typed as a day total
    whenCalculatorShows([](TRechnerFRM &rechner) {
        // Still in its open cell when the form is cancelled.
        QTest::keyClicks(cell(rechner), QStringLiteral("5"));
        rechner.findChild<QPushButton *>("Button2")->click();
    });
    d.frm->Punkterechner1Click(d.current());
    QCOMPARE(d.stored(7).punkte1, OptInt(250));
    QCOMPARE(d.stored(7).archer.punkteGes, OptInt(250));
    QCOMPARE(d.stored(7).archer.wertung, 250.0);
    // The target value survives cancelling; only the archer's own row is left alone.
    QCOMPARE(d.file().targetPoints(7).first().tag1, OptInt(5));
    QCOMPARE(d.currentId(), 7);
}

void TestResultsWindow::failedWrite_data()
{
    QTest::addColumn<bool>("calculator");
    QTest::newRow("typed day total") << false;
    QTest::newRow("calculator's sums") << true;
}

void TestResultsWindow::failedWrite()
{
    QFETCH(bool, calculator);
    Desk d;
    d.scan("$7");
    // Only updates of the archers' table fail. The target rows stay writable, so in the calculator
    // case the failure comes when the sums are handed over.
    d.file().db().exec(QStringLiteral("CREATE TRIGGER \"fail\" BEFORE UPDATE ON \"Schütze\" BEGIN "
                                      "SELECT RAISE(ABORT, 'database or disk is full'); END"));
    if (calculator) {
        whenCalculatorShows([](TRechnerFRM &rechner) {
            typeTargets(rechner, {"19"}); // a body hit on the first target
            rechner.findChild<QPushButton *>("Button1")->click();
        });
        d.frm->Punkterechner1Click(d.current());
    } else {
        // Archer 7 has day-1 points, so the cursor is on day 2 and the 260 is meant for that day.
        d.type("260");
        d.enter();
    }
    // The user is told once, whichever way the write was started.
    QCOMPARE(d.shown().size(), 1);
    QCOMPARE(d.shown().first().kind, Dialogs::Kind::Error);
    QVERIFY(d.shown().first().text.contains(d.file().path()));
    QVERIFY(d.shown().first().text.contains(QStringLiteral("database or disk is full")));
    // Nothing of it was stored, and the grid shows what is.
    const ResultRow r = d.stored(7);
    // The old 250 stands and day 2 stays empty: a failed write must not leave half of its values
    // behind.
    QCOMPARE(r.punkte1, OptInt(250));
    QCOMPARE(r.punkte2, OptInt());
    QCOMPARE(r.archer.kill, qint64(0));
    const int row = d.model()->rowOf(7);
    // The grid must not go on showing the 260 or the calculator's 0 that the file refused.
    QCOMPARE(d.model()->index(row, Tag2Column).data().toString(), QString());
    QCOMPARE(d.model()->index(row, GesamtColumn).data().toInt(), 250);
}

void TestResultsWindow::phoneAndCardDisagree()
{
    Desk d;
    // The phone of group 2 enters 20, 18 and 10 for archer 1 on the first day: 48.
    QString token;
    // An access token belongs to one group and one day, so both have to match; archer 1 is in
    // group 2.
    for (const GroupAccess &a : GroupAccesses::ensureAll(d.file(), d.file().settings()))
        if (a.gruppe == 2 && a.tag == 1)
            token = a.token;
    // Each entry carries an ID of its own, here the target's number, followed by archer, day,
    // target, value and source.
    for (const auto &[target, value] : {std::pair{1, 20}, {2, 18}, {3, 10}})
        QVERIFY(PhoneEntry::apply(d.file(), token,
                                  {QString::number(target), 1, 1, target, value, "phone"})
                    .ok());
    d.frm->FormActivate();
    auto *button = d.frm->findChild<QPushButton *>("AbweichungBTN");
    // The button appears only while there is a difference to settle; the phone's total alone is
    // none.
    QVERIFY(button->isHidden());
    // The paper card says 46; day 1 holds only the phone's total, so the cursor lands in "Tag 1"
    // for the card's.
    d.scan("$1");
    QCOMPARE(d.current().column(), int(Tag1Column));
    d.type("46");
    d.enter();
    // Until somebody decides, the card's total counts as the stored one.
    QCOMPARE(d.stored(1).punkte1, OptInt(46));
    const int row = d.model()->rowOf(1);
    QCOMPARE(d.model()->differences(row).size(), 1);
    // The difference is visible without the cursor: the name is coloured, and the day cell
    // explains it in its tooltip.
    QCOMPARE(d.model()->index(row, NameColumn).data(Qt::BackgroundRole).value<QColor>(),
             QColor(0xFF, 0xC0, 0x70));
    QCOMPARE(d.model()->index(row, Tag1Column).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Handy: 48, Karte: 46"));
    QVERIFY(!button->isHidden());
    // Enter moved the cursor on, so a scan returns to the archer; the status bar then adds the
    // difference to his name.
    d.scan("$1");
    QCOMPARE(d.status(), QStringLiteral("Schütze 01 (1) – Handy: 48, Karte: 46"));
    // The desk keeps the card's value: the difference is settled and the choice kept.
    Dialogs::Script script;
    // A script of its own for this one dialog, so script.shown counts that dialog alone. The
    // answer is the text of the button to press.
    script.answers << QStringLiteral("Karte: 46 behalten");
    Dialogs::install(&script);
    button->click();
    Dialogs::install(nullptr);
    QCOMPARE(script.shown.size(), 1);
    QVERIFY(script.shown.first().text.contains("Handy: 48, Karte: 46"));
    QCOMPARE(script.shown.first().kind, Dialogs::Kind::Choice);
    QCOMPARE(script.shown.first().buttons,
             (QStringList{"Handy: 48 übernehmen", "Karte: 46 behalten"}));
    QVERIFY(d.model()->differences(row).isEmpty());
    QVERIFY(button->isHidden());
    QCOMPARE(d.stored(1).punkte1, OptInt(46));
    const QList<ScoreEntry> kept = PhoneScoringTables::entries(d.file().db(), 1, 1);
    // The decision is recorded as a further entry from the desk, after those of the phone and the
    // card, and with the value that was kept.
    QCOMPARE(kept.last().source, ScoreEntry::Source::Desk);
    QCOMPARE(kept.last().wert, 46);
}

void TestResultsWindow::phoneEntriesShowAtOnce()
{
    Desk d;
    // Puts the cursor on another archer, so that a moved cursor would be noticed when the entries
    // arrive.
    d.scan("$5");
    const QModelIndex cursor = d.current();
    const int row = d.model()->rowOf(1);
    // An empty day may come back as an invalid value or as an empty text; both are fine here.
    QVERIFY(!d.model()->index(row, Tag1Column).data().isValid() ||
            d.model()->index(row, Tag1Column).data().toString().isEmpty());
    // The phone's entries come through a connection of their own, as the pages' server writes.
    {
        auto phone = TournamentFile::open(d.file().path());
        QString token;
        for (const GroupAccess &a : GroupAccesses::ensureAll(*phone, phone->settings()))
            if (a.gruppe == 2 && a.tag == 1)
                token = a.token;
        for (const auto &[target, value] : {std::pair{1, 20}, {2, 18}})
            QVERIFY(PhoneEntry::apply(*phone, token,
                                      {QString::number(target), 1, 1, target, value, "phone"})
                        .ok());
    }
    // Names the archers whose points changed. Number 999 is not registered and has to be passed
    // over without harm.
    d.frm->pointsArrived({1, 999});
    // 20 + 18 = 38, read from what the other connection wrote, without activating the window
    // again.
    QCOMPARE(d.model()->index(row, Tag1Column).data().toString(), QStringLiteral("38"));
    // Refreshing must not pull the cursor away from the archer the user is working on.
    QCOMPARE(d.current(), cursor);
    // The card says otherwise: the mark follows the next phone entry at once.
    d.scan("$1");
    d.type("40");
    d.enter();
    // 40 on the card against 38 from the phone is one difference for day 1.
    QCOMPARE(d.model()->differences(row).size(), 1);
}

namespace {
// Phone entries of the archer's group on `day`, as the pages' server writes them.
void enterByPhone(TournamentFile &file, ArcherId id, int day,
                  const QList<std::pair<int, int>> &values)
{
    // The archer must exist and belong to a group, since the token is looked up by his group and
    // the day.
    const std::optional<Archer> a = file.archer(id);
    QString token;
    for (const GroupAccess &g : GroupAccesses::ensureAll(file, file.settings()))
        if (g.gruppe == a->gruppeOrZero() && g.tag == day)
            token = g.token;
    // Each entry gets a fresh ID, so repeated calls for the same archer count as new entries. A
    // failed check leaves only this helper; the calling test goes on but is marked as failed.
    for (const auto &[target, value] : values)
        QVERIFY(PhoneEntry::apply(file, token,
                                  {QUuid::createUuid().toString(), id, day, target, value, "phone"})
                    .ok());
}
} // namespace

void TestResultsWindow::phoneDaysTakeTheCursor_data()
{
    QTest::addColumn<QString>("arrival");
    QTest::newRow("scan") << "scan";
    QTest::newRow("Enter on the archer above") << "enter";
    QTest::newRow("arrow key") << "down";
    QTest::newRow("click") << "click";
}

void TestResultsWindow::phoneDaysTakeTheCursor()
{
    QFETCH(QString, arrival);
    Desk d;
    // Archer 2's day 1 came from the phones: 38, no card total yet.
    enterByPhone(d.file(), 2, 1, {{1, 20}, {2, 18}});
    d.frm->FormActivate();
    const int row = d.model()->rowOf(2);
    QCOMPARE(d.model()->index(row, Tag1Column).data().toInt(), 38);
    d.scan("$1"); // the archer above
    // Enter and the arrow key go one row down, so they reach archer 2 only if archer 1 is directly
    // above him.
    QCOMPARE(d.model()->rowOf(1), row - 1);
    if (arrival == "scan") {
        d.scan("$2");
    } else if (arrival == "enter") {
        // Nothing was typed for archer 1, so this Enter just moves on.
        d.enter();
    } else if (arrival == "down") {
        QTest::keyClick(d.focus(), Qt::Key_Down);
    } else {
        // The click goes to the name, which takes no input; the cursor still has to end up in the
        // archer's day cell.
        const QRect cell = d.grid()->visualRect(d.model()->index(row, NameColumn));
        QTest::mouseClick(d.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QCOMPARE(d.currentId(), 2);
    // With both days and points on day 1 the usual cell would be "Tag 2". A total that only the
    // phones gave holds the cursor on day 1 until the card's is typed.
    QCOMPARE(d.current().column(), int(Tag1Column));
    // The card says 38 too: typed over the phones' sum, it is the card's total now.
    d.type("38");
    d.enter();
    QCOMPARE(d.currentId(), 3);
    const QList<ScoreEntry> kept = PhoneScoringTables::entries(d.file().db(), 2, 1);
    // Typing the same number changes no points, yet it has to be recorded as the card's entry;
    // otherwise the day would go on waiting for one.
    QCOMPARE(kept.last().source, ScoreEntry::Source::Card);
    QCOMPARE(kept.last().wert, 38);
    QVERIFY(d.model()->awaitingCard(row).isEmpty());
    // Day 1 holds the card's total now: back to the usual cell.
    d.scan("$2");
    // The card has confirmed day 1, so the ordinary rule applies again and leads to day 2.
    QCOMPARE(d.current().column(), int(Tag2Column));
}

void TestResultsWindow::settleButtonsNameTheChoice_data()
{
    QTest::addColumn<QVariant>("answer"); // a button's text; -1: the box closed without a choice
    QTest::addColumn<int>("punkte1");
    QTest::addColumn<bool>("settled");
    QTest::newRow("phone") << QVariant("Handy: 48 übernehmen") << 48 << true;
    QTest::newRow("card") << QVariant("Karte: 46 behalten") << 46 << true;
    // Closing the box decides nothing: the card's 46 stays stored, and the difference stays open.
    QTest::newRow("neither") << QVariant(-1) << 46 << false;
}

void TestResultsWindow::settleButtonsNameTheChoice()
{
    QFETCH(QVariant, answer);
    QFETCH(int, punkte1);
    QFETCH(bool, settled);
    Desk d;
    // The phone's total is 20 + 18 + 10 = 48; the card typed below says 46.
    enterByPhone(d.file(), 1, 1, {{1, 20}, {2, 18}, {3, 10}});
    d.frm->FormActivate();
    d.scan("$1");
    d.type("46");
    d.enter();
    // Back to archer 1, since Enter moved the cursor on to the next one.
    d.scan("$1");
    auto *button = d.frm->findChild<QPushButton *>("AbweichungBTN");
    Dialogs::Script script;
    script.answers << answer;
    Dialogs::install(&script);
    button->click();
    Dialogs::install(nullptr);
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(script.shown.first().title, QStringLiteral("Abweichung"));
    // Each button names its source and value, so the choice is clear without reading the text
    // above.
    QCOMPARE(script.shown.first().buttons,
             (QStringList{"Handy: 48 übernehmen", "Karte: 46 behalten"}));
    const int row = d.model()->rowOf(1);
    QCOMPARE(d.stored(1).punkte1, OptInt(punkte1));
    // The grid has to show the chosen total at once, in step with the file.
    QCOMPARE(d.model()->index(row, Tag1Column).data().toInt(), punkte1);
    QCOMPARE(d.model()->differences(row).isEmpty(), settled);
    // The button goes away only when the difference is settled.
    QCOMPARE(button->isHidden(), settled);
    // A later phone correction opens it again; the card's total stands meanwhile.
    enterByPhone(d.file(), 1, 1, {{4, 8}});
    d.frm->pointsArrived({1});
    QCOMPARE(d.model()->differences(row).size(), 1);
    QCOMPARE(d.model()->differences(row).first().text(), QStringLiteral("Handy: 56, Karte: 46"));
    // This also holds after the phone's 48 was chosen: the new entry opens the question again, and
    // the stored total goes back to the card's 46.
    QCOMPARE(d.stored(1).punkte1, OptInt(46));
    QVERIFY(!button->isHidden());
}

QTEST_MAIN(TestResultsWindow)
#include "tst_results_window.moc"
