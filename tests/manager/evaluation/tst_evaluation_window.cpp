// The evaluation desk offscreen: the three modes with their titles, grid columns and places, the
// in-place correction, the saved selectors, the preview's page selector and printing to a PDF.
#include "manager/evaluation/EvaluationModel.h"
#include "manager/evaluation/TAuswertungFRM.h"
#include "manager/evaluation/TeamModel.h"
#include "tests/manager/core/evaluation/EvaluationFixture.h"
#include "tests/support/MainFormFixture.h"
#include "tests/support/PdfReadback.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

using namespace EvaluationFixture;

namespace {

// The main window with the desk open on a small tournament.
struct Desk {
    // Declared before the constructor body needs it: the tournament file, the main window and the
    // scripted dialogs are all reached through it.
    MainFormFixture fx;
    // Points at the window found when the desk was opened. Once the main window shows another
    // function and comes back, it must be fetched again, as newWindowStartsWithoutSelectors does.
    TAuswertungFRM *frm = nullptr;

    // Opens the desk in the order it needs: write the file, open the tournament, show the child
    // window, then look that window up. The totals are Zorn 200, Ast 250, Linde 300 and Null 0.
    // File order, name order and ranking order all differ, so a test can tell which one a list
    // follows. A dauer of 1 makes the tournament a one-day one.
    explicit Desk(int dauer = 2)
    {
        const QString path =
            fx.makeTournament(QStringLiteral("t.tm3"), settings(dauer),
                              {archer(in(scored("Zorn, Ute", 100, 100, 2), "Damen", "LB")),
                               archer(in(scored("Ast, Bea", 120, 130, 7), "Damen", "LB")),
                               archer(in(scored("Linde, Hans", 150, 150, 9), "Herren", "LB")),
                               archer(in(scored("Null, Emil", 0, 0, 0), "Herren", "LB"))});
        fx.openTournament(path);
        fx.form->ShowChildWindow(ChildKind::Auswertung);
        frm = fx.child<TAuswertungFRM>(ChildKind::Auswertung);
    }
    // Finds a widget, action or menu of the evaluation window by object name. Type and name must
    // both match; otherwise the result is null, so the names in the tests have to follow the
    // object names in the window.
    template <typename T> T *w(const char *name) const
    {
        return frm->findChild<T *>(QString::fromLatin1(name));
    }
    QTableView *grid() const { return w<QTableView>("DBGrid1"); }
    QString title() const { return w<QLabel>("Panel1")->text(); }
    // Reads the names from the model in row order, so comparing the result checks both which
    // archers are listed and how they are sorted.
    QStringList gridNames() const
    {
        QStringList names;
        for (const Archer &a : frm->model()->archers())
            names << a.name;
        return names;
    }
    // Reads the places from the open tournament, not from the grid, and in file order. The order
    // is therefore the same in every mode, and archers the grid leaves out are still checked. An
    // archer without a place shows as "-", for example "Zorn, Ute:-".
    QStringList storedPlaces() const
    {
        QStringList out;
        for (const Archer &a : fx.session->tournament()->archers())
            out << a.name + ':' + (a.platz ? QString::number(*a.platz) : QStringLiteral("-"));
        return out;
    }
    // Setting the index in code does not emit activated, which Qt sends only for a choice by the
    // user. The signal is emitted by hand, so that the window reacts as it would to a real choice.
    void choose(const char *selector, int index)
    {
        QComboBox *box = w<QComboBox>(selector);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Prints the current list into the PDF file `path` ("PDF-Datei" chosen as the printer).
    // Prints to a PDF file by a click on "Drucken", or by its key from the list.
    void printToPdf(const QString &path, bool byKey = false)
    {
        // "PDF-Datei" is the last entry, after however many printers the machine has, so it is
        // picked by position from the end.
        QComboBox *drucker = w<QComboBox>("Drucker");
        drucker->setCurrentIndex(drucker->count() - 1);
        emit drucker->activated(drucker->count() - 1);
        // The answer has to be queued before the click or the key, because the file name is asked
        // for while that event is being handled.
        fx.script.answers << path;
        if (!byKey) {
            w<QPushButton>("Drucken")->click();
            return;
        }
        // Key events and focus need an active window. A QVERIFY here would only leave this helper
        // and let the test run on, so qFatal stops the whole program instead.
        if (!fx.activate())
            qFatal("the main window does not become active");
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_P, Qt::ControlModifier);
    }
    // The row belongs to the list shown at the moment. A change of mode or a new ranking moves the
    // archers, so ask again after each of them rather than keeping the number.
    int rowOf(const char *name) const { return frm->model()->rowOf(idOf(name)); }
    // Looks the id up in the tournament, so it also works for an archer the current list leaves
    // out. The first match counts, and -1 means no archer has this name.
    int idOf(const char *name) const
    {
        for (const Archer &a : fx.session->tournament()->archers())
            if (a.name == QString::fromUtf8(name))
                return a.id;
        return -1;
    }
};

} // namespace

// Every test opens its own Desk on a fresh tournament, so corrections and places do not carry over
// from one to the next. What the tests share is the settings directory; missingLogoIsSaidOnce
// writes to it and clears it again at its end.
class TestEvaluationWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
private slots:
    void initTestCase()
    {
        // Redirects the standard paths to test locations, so that files kept there do not mix with
        // those of the user.
        QStandardPaths::setTestModeEnabled(true);
        // The settings file (logo and footer line) of this test, never the user's.
        QVERIFY(m_settings.isValid());
        // Must come before the first QSettings object is made, as the path does not affect objects
        // that already exist. Qt Test runs initTestCase ahead of all tests, which ensures that.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }
    void teams();
    void missingLogoIsSaidOnce();
    void opensOnTheOverviewWithoutWriting();
    void modes_data();
    void modes();
    void oneDayHidesDayTwo();
    void killCorrectionInOverviewRanksAll();
    void correctionEndsByKey_data();
    void correctionEndsByKey();
    void correctionTakesWholeNumbersOnly();
    void popupNamesTheArcher();
    void selectorsComeBackOnActivation();
    void newWindowStartsWithoutSelectors();
    void previewPageSelector();
    void printsToPdf_data();
    void printsToPdf();
    void correctionKeepsTheFocusWhereverThePointerGoes();
    void correctionMenuByKey_data();
    void correctionMenuByKey();
    void sidePanelInTabOrder();
    void reportShowsTheStoredCorrection_data();
    void reportShowsTheStoredCorrection();
    void failedNumberingKeepsPlaces();
    void implausiblePointsAreNamedInTheWindowOnly_data();
    void implausiblePointsAreNamedInTheWindowOnly();
};

void TestEvaluationWindow::opensOnTheOverviewWithoutWriting()
{
    Desk d;
    QVERIFY(d.frm);
    QCOMPARE(d.title(), QStringLiteral("Auswertung (Punkteübersicht)"));
    // The overview is sorted by name, although the file begins with Zorn.
    QCOMPARE(d.gridNames(), (QStringList{"Ast, Bea", "Linde, Hans", "Null, Emil", "Zorn, Ute"}));
    QVERIFY(d.grid()->isColumnHidden(EvaluationModel::PlatzColumn));
    // All places still hold the fixture's 99. Opening the desk must not write, whereas a click on
    // the same overview's button clears them, as modes_data expects.
    QCOMPARE(d.storedPlaces(),
             (QStringList{"Zorn, Ute:99", "Ast, Bea:99", "Linde, Hans:99", "Null, Emil:99"}));
    QCOMPARE(d.w<QComboBox>("Klasse")->itemText(0), QStringLiteral("Alle"));
    // The list starts with no choice at all, which is not the same as "Alle" at index 0.
    QCOMPARE(d.w<QComboBox>("Klasse")->currentIndex(), -1);
    QCOMPARE(d.w<QComboBox>("Drucker")->itemText(d.w<QComboBox>("Drucker")->count() - 1),
             QStringLiteral("PDF-Datei"));
}

// The action column holds the object name of the button to click, or "Klasse" for a choice in the
// class selector. The stored column gives the places in file order once the mode is set.
void TestEvaluationWindow::modes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("previewTitle");
    QTest::addColumn<bool>("platzShown");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("stored");

    // Choosing the overview by its button removes every stored place, which is why all four turn
    // from 99 to "-".
    QTest::newRow("Punkteübersicht")
        << "Button1"
        << "Auswertung (Punkteübersicht)"
        << "Vorschau (Punkteübersicht)" << false
        << QStringList{"Ast, Bea", "Linde, Hans", "Null, Emil", "Zorn, Ute"}
        << QStringList{"Zorn, Ute:-", "Ast, Bea:-", "Linde, Hans:-", "Null, Emil:-"};
    // Only the chosen class is numbered: Ast with 250 points gets 1 and Zorn with 200 gets 2,
    // while the two Herren keep their 99. The blank before the closing bracket stands between
    // class and bow, and no bow is chosen here.
    QTest::newRow("class Damen") << "Klasse"
                                 << "Auswertung (Damen )"
                                 << "Vorschau (Damen )" << true
                                 << QStringList{"Ast, Bea", "Zorn, Ute"}
                                 << QStringList{"Zorn, Ute:2", "Ast, Bea:1", "Linde, Hans:99",
                                                "Null, Emil:99"};
    // The list runs upwards by points, 200, 250, 300, and leaves out Null, who has none. It writes
    // no places, so the 99s stay.
    QTest::newRow("Scheibenschonerliste")
        << "Scheibenschoner"
        << "Auswertung (Scheibenschonerliste)"
        << "Vorschau (Scheibenschonerliste)" << false
        << QStringList{"Zorn, Ute", "Ast, Bea", "Linde, Hans"}
        << QStringList{"Zorn, Ute:99", "Ast, Bea:99", "Linde, Hans:99", "Null, Emil:99"};
}

// Sets the mode, then opens and closes the preview with the same button. The preview has to take
// over the title and the grid's place, and closing it has to bring both back unchanged.
void TestEvaluationWindow::modes()
{
    QFETCH(QString, action);
    Desk d;
    if (action == "Klasse")
        d.choose("Klasse", 1);
    else
        d.w<QPushButton>(qPrintable(action))->click();
    // QTEST looks the expected value up in the data row by column name, so only the action needs a
    // QFETCH.
    QTEST(d.title(), "title");
    QTEST(!d.grid()->isColumnHidden(EvaluationModel::PlatzColumn), "platzShown");
    QTEST(d.gridNames(), "rows");
    QTEST(d.storedPlaces(), "stored");
    d.w<QPushButton>("Button2")->click();
    QTEST(d.title(), "previewTitle");
    QCOMPARE(d.w<QPushButton>("Button2")->text(), QStringLiteral("Vorschau schließen"));
    QVERIFY(d.w<QWidget>("Preview")->isVisible());
    QVERIFY(!d.grid()->isVisible());
    d.w<QPushButton>("Button2")->click();
    QTEST(d.title(), "title");
    QVERIFY(d.grid()->isVisible());
}

void TestEvaluationWindow::oneDayHidesDayTwo()
{
    Desk d(1);
    QVERIFY(d.grid()->isColumnHidden(EvaluationModel::Punkte2Column));
    QVERIFY(!d.grid()->isColumnHidden(EvaluationModel::Punkte1Column));
    // The visibility of the menu items is set when the menu is about to open, so this must run
    // before P2 is checked.
    d.frm->PopupMenu1Popup();
    QVERIFY(!d.w<QAction>("P2")->isVisible());
    d.w<QPushButton>("Scheibenschoner")->click();
    QCOMPARE(d.gridNames(), (QStringList{"Zorn, Ute", "Ast, Bea", "Linde, Hans"}));
}

// A kill correction made in the overview must do more than store a number: it switches the desk to
// a ranking of all archers and numbers them.
void TestEvaluationWindow::killCorrectionInOverviewRanksAll()
{
    Desk d;
    // Zorn has 200 points and 2 kills; 100 kills more add a whole point.
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Zorn, Ute"), 1));
    // Stands in for the menu opening: it prepares the items for the current row, so the current
    // index has to be set first.
    d.frm->PopupMenu1Popup();
    d.w<QAction>("Killsbearbeiten1")->trigger();
    // Item views make their cell editors children of the viewport, which is where the tests look
    // for them.
    auto *editor = d.grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("102"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(d.frm->mode(), EvaluationRules::Mode::Ranking);
    // With neither class nor bow chosen, just the blank between them is left in the brackets.
    QCOMPARE(d.title(), QStringLiteral("Auswertung ( )"));
    const Archer zorn = *d.fx.session->tournament()->archer(d.idOf("Zorn, Ute"));
    QCOMPARE(zorn.kill, 102);
    // 200 points plus 102 kills at a hundredth of a point each give 201.02. QCOMPARE compares
    // doubles with a tolerance, so the sum need not be exact to the last bit.
    QCOMPARE(zorn.wertung, 201.02);
    // The added point does not lift Zorn past Ast: 300, 250 and 201.02 lead to the places 1, 2 and
    // 3, and Null with 0 is numbered as well.
    QCOMPARE(d.gridNames(), (QStringList{"Linde, Hans", "Ast, Bea", "Zorn, Ute", "Null, Emil"}));
    QCOMPARE(d.storedPlaces(),
             (QStringList{"Zorn, Ute:3", "Ast, Bea:2", "Linde, Hans:1", "Null, Emil:4"}));
    // Once the correction has ended, the kill cells must not be open to editing, and the grid must
    // select whole rows.
    QVERIFY(!(d.frm->model()->flags(d.frm->model()->index(0, EvaluationModel::KillColumn)) &
              Qt::ItemIsEditable));
    QCOMPARE(d.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
}

// Each row names the menu item, the key that ends the editor, Zorn's values afterwards and whether
// a ranking follows. Zorn starts with 100/100/2.
void TestEvaluationWindow::correctionEndsByKey_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored"); // Punkte1/Punkte2/Kill of Zorn afterwards
    QTest::addColumn<bool>("ranked");

    QTest::newRow("day 1 with Enter") << "P1" << int(Qt::Key_Return) << "150/100/2" << true;
    // The test empties the editor for this item, and an empty text is stored as 0, so 100/100/2
    // becomes 100/0/2.
    QTest::newRow("day 2 with Enter") << "P2" << int(Qt::Key_Enter) << "100/0/2" << true;
    // The editor holds 150 when Escape is pressed, yet the 2 kills stay and the desk remains in
    // the overview.
    QTest::newRow("Escape writes nothing")
        << "Killsbearbeiten1" << int(Qt::Key_Escape) << "100/100/2" << false;
}

void TestEvaluationWindow::correctionEndsByKey()
{
    QFETCH(QString, item);
    QFETCH(int, key);
    Desk d;
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Zorn, Ute"), 1));
    d.frm->PopupMenu1Popup();
    d.w<QAction>(qPrintable(item))->trigger();
    auto *editor = d.grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // setText does not pass through a validator. That is fine for these values; the check on typed
    // letters in correctionTakesWholeNumbersOnly needs real key events.
    editor->setText(item == "P2" ? QString() : QStringLiteral("150"));
    QTest::keyClick(editor, Qt::Key(key));
    const Archer zorn = *d.fx.session->tournament()->archer(d.idOf("Zorn, Ute"));
    QTEST(QStringLiteral("%1/%2/%3").arg(zorn.punkte1).arg(zorn.punkte2).arg(zorn.kill), "stored");
    QTEST(d.frm->mode() == EvaluationRules::Mode::Ranking, "ranked");
    MainFormFixture::settle(); // closed editors go away later
    QCOMPARE(d.grid()->viewport()->findChildren<QLineEdit *>().size(), 0);
    QCOMPARE(d.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
}

// Letters never reach the file: the editor refuses them as they are typed, and the typed digits
// are stored.
void TestEvaluationWindow::correctionTakesWholeNumbersOnly()
{
    Desk d;
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Zorn, Ute"), 1));
    d.frm->PopupMenu1Popup();
    d.w<QAction>("Killsbearbeiten1")->trigger();
    auto *editor = d.grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Selects the old 2, so that the typed digits replace it instead of being added to it.
    editor->selectAll();
    // Sent key by key, so each character is judged by itself: x and the comma are dropped, and 1,
    // 2 and 5 remain as 125.
    QTest::keyClicks(editor, QStringLiteral("1x2,5"));
    QCOMPARE(editor->text(), QStringLiteral("125"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(d.fx.session->tournament()->archer(d.idOf("Zorn, Ute"))->kill, 125);
}

void TestEvaluationWindow::popupNamesTheArcher()
{
    Desk d;
    // The menu texts follow the current row of the grid, so they carry the name of the archer made
    // current here.
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Linde, Hans"), 1));
    d.frm->PopupMenu1Popup();
    QCOMPARE(d.w<QAction>("Killsbearbeiten1")->text(),
             QStringLiteral("Killtreffer von Linde, Hans bearbeiten"));
    QCOMPARE(d.w<QAction>("P1")->text(), QStringLiteral("Punkte Tag 1 von Linde, Hans bearbeiten"));
    QCOMPARE(d.w<QAction>("P2")->text(), QStringLiteral("Punkte Tag 2 von Linde, Hans bearbeiten"));
}

void TestEvaluationWindow::selectorsComeBackOnActivation()
{
    Desk d;
    // Index 2 is "Herren" in the class selector and "LB" in the bow selector, as the checks below
    // show.
    d.choose("Klasse", 2);
    d.choose("Bogen", 2);
    d.frm->setActive(false);
    // Empties the selector without emitting activated, so the window is not told of a new choice.
    // If "Herren" is back afterwards, the activation has restored it from the saved selectors.
    d.w<QComboBox>("Klasse")->setCurrentIndex(-1);
    d.frm->setActive(true);
    QCOMPARE(d.w<QComboBox>("Klasse")->currentText(), QStringLiteral("Herren"));
    QCOMPARE(d.w<QComboBox>("Bogen")->currentText(), QStringLiteral("LB"));
    QCOMPARE(d.title(), QStringLiteral("Auswertung (Herren LB)"));
    QCOMPARE(d.gridNames(), (QStringList{"Linde, Hans", "Null, Emil"}));
}

void TestEvaluationWindow::newWindowStartsWithoutSelectors()
{
    Desk d;
    d.choose("Klasse", 2);
    QCOMPARE(d.w<QComboBox>("Klasse")->currentText(), QStringLiteral("Herren"));
    // Another function and back: the evaluation window is made anew.
    d.fx.form->ShowChildWindow(ChildKind::Ergebnis);
    // Lets pending events run, so that the old window is really gone before the desk is opened
    // again.
    MainFormFixture::settle();
    d.fx.form->ShowChildWindow(ChildKind::Auswertung);
    // The earlier pointer belonged to the window that was replaced, and all helpers go through
    // frm.
    d.frm = d.fx.child<TAuswertungFRM>(ChildKind::Auswertung);
    QVERIFY(d.frm);
    // Saved selectors return when the same window is activated again, but a newly made window
    // starts empty and in the overview.
    QCOMPARE(d.w<QComboBox>("Klasse")->currentIndex(), -1);
    QCOMPARE(d.w<QComboBox>("Bogen")->currentIndex(), -1);
    QCOMPARE(d.title(), QStringLiteral("Auswertung (Punkteübersicht)"));
    // Enter ranks every archer, with places numbered over all of them.
    QTest::keyClick(d.grid(), Qt::Key_Return);
    QCOMPARE(d.frm->mode(), EvaluationRules::Mode::Ranking);
    QCOMPARE(d.gridNames(), (QStringList{"Linde, Hans", "Ast, Bea", "Zorn, Ute", "Null, Emil"}));
    QCOMPARE(d.storedPlaces(),
             (QStringList{"Zorn, Ute:3", "Ast, Bea:2", "Linde, Hans:1", "Null, Emil:4"}));
}

void TestEvaluationWindow::previewPageSelector()
{
    Desk d;
    d.w<QPushButton>("Button2")->click();
    QVERIFY(d.w<QLabel>("Label8")->isVisible());
    // Four archers fit on one page, so the text, the entry and the upper end of the scroll bar all
    // stand at 1.
    QCOMPARE(d.w<QLabel>("Label9")->text(), QStringLiteral("von 1"));
    QCOMPARE(d.w<QLineEdit>("Edit1")->text(), QStringLiteral("1"));
    QCOMPARE(d.w<QScrollBar>("UpDown1")->maximum(), 1);
    // Choosing another list leaves the preview open and renews it. The next click on Button2
    // therefore closes it, and the page selector disappears.
    d.w<QPushButton>("Scheibenschoner")->click();
    QCOMPARE(d.w<QLabel>("Label9")->text(), QStringLiteral("von 1"));
    d.w<QPushButton>("Button2")->click();
    QVERIFY(!d.w<QLabel>("Label8")->isVisible());
}

void TestEvaluationWindow::printsToPdf_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("click") << false;
    QTest::newRow("Ctrl+P") << true;
}

void TestEvaluationWindow::printsToPdf()
{
    QFETCH(bool, byKey);
    Desk d;
    d.choose("Klasse", 1);
    const QString pdf = d.fx.tempPath(QStringLiteral("ergebnis.pdf"));
    QCOMPARE(d.w<QPushButton>("Drucken")->toolTip(), QStringLiteral("Drucken (Strg+P)"));
    d.printToPdf(pdf, byKey);
    QVERIFY(!d.fx.script.shown.isEmpty());
    // The dialog suggests the data folder and a name made from the list and the tournament. The
    // test answers with a path of its own, so the suggestion is only compared, not used.
    QCOMPARE(d.fx.script.shown.last().text,
             d.fx.folders().data + QStringLiteral("Ergebnis Sommer 3D.pdf"));
    const QStringList lines = PdfReadback::lines(PdfReadback::words(pdf), 1);
    // The page begins with the title, the club and the chosen class, each on its own line.
    QCOMPARE(lines.mid(0, 3), (QStringList{"Ergebnis Sommer 3D", "BSC Waldhausen", "Damen"}));
    // A ranking line reads place, name, club, day 1, day 2, total and kills: 120 and 130 make 250,
    // with 7 kills.
    QVERIFY2(lines.contains("1 Ast, Bea SV Tann 120 130 250 7"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("2 Zorn, Ute SV Tann 100 100 200 2"), qPrintable(lines.join('\n')));
    QCOMPARE(PdfReadback::info(pdf).pages, 1);
}

// A correction chosen from the menu keeps the focus and its selected text when the pointer
// comes over the grid (as it does when the menu closes): typing replaces the old value.
void TestEvaluationWindow::correctionKeepsTheFocusWhereverThePointerGoes()
{
    Desk d;
    // Without an active window the application has no focus widget, and the focus checks below
    // could not pass.
    QVERIFY(d.fx.activate());
    d.grid()->setFocus();
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Linde, Hans"), 1));
    // The pointer rests on the side panel while the item is chosen.
    QTest::mouseMove(d.w<QPushButton>("Button1"));
    d.frm->PopupMenu1Popup();
    d.w<QAction>("P1")->trigger();
    // A QPointer turns null when the editor is deleted. Ending the correction may hide the editor
    // or delete it, and the last check accepts either.
    QPointer<QLineEdit> editor = d.grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("150"));
    // Now the pointer comes over the grid.
    QTest::mouseMove(d.grid()->viewport(), d.grid()->viewport()->rect().center());
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor.data()));
    // The keys go to whatever widget has the focus, not to the editor directly, so a lost focus
    // would show up as a missing correction. The old 150 is selected, so the result is 377 and not
    // a mix of both numbers.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("377"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(d.fx.session->tournament()->archer(d.idOf("Linde, Hans"))->punkte1, 377);
    // Down went on to the next archer, the correction ended.
    QCOMPARE(d.grid()->currentIndex().row(), d.rowOf("Linde, Hans") + 1);
    QVERIFY(!editor || !editor->isVisible());
}

// The menu key and Shift+F10 open the correction menu below the current archer.
void TestEvaluationWindow::correctionMenuByKey_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("menu key") << QKeyCombination(Qt::Key_Menu);
    QTest::newRow("Shift+F10") << QKeyCombination(Qt::ShiftModifier, Qt::Key_F10);
}

void TestEvaluationWindow::correctionMenuByKey()
{
    QFETCH(QKeyCombination, key);
    Desk d;
    QVERIFY(d.fx.activate());
    d.grid()->setFocus();
    const QModelIndex linde = d.frm->model()->index(d.rowOf("Linde, Hans"), 1);
    d.grid()->setCurrentIndex(linde);
    auto *menu = d.w<QMenu>("PopupMenu1");
    QTest::keyClick(d.grid(), key.key(), key.keyboardModifiers());
    QTRY_VERIFY(menu->isVisible());
    // The test does not call PopupMenu1Popup itself here; opening by key has to fill in the
    // archer's name as well.
    QCOMPARE(d.w<QAction>("P1")->text(), QStringLiteral("Punkte Tag 1 von Linde, Hans bearbeiten"));
    const QRect row = d.grid()->visualRect(linde);
    // visualRect is given in viewport coordinates, so the viewport, not the grid with its headers,
    // maps it to the screen. The menu's upper edge must lie at the bottom of the archer's row.
    QCOMPARE(menu->pos().y(), d.grid()->viewport()->mapToGlobal(row.bottomLeft()).y());
    // Closes the popup before the desk is destroyed, so that it does not keep hold of keyboard and
    // mouse.
    menu->hide();
}

// Tab goes down the side panel, top to bottom, and on into the grid.
void TestEvaluationWindow::sidePanelInTabOrder()
{
    Desk d;
    QVERIFY(d.fx.activate());
    // The chain names the nine widgets reached after Button1, so the starting button itself is not
    // in the list.
    QCOMPARE(MainFormFixture::tabChain(d.w<QPushButton>("Button1"), 9),
             (QStringList{"Klasse", "Bogen", "Button2", "Drucker", "Drucken", "Scheibenschoner",
                          "Mannschaftsgroesse", "Mannschaften", "DBGrid1"}));
    // With the preview, the page selector follows the panel.
    d.w<QPushButton>("Button2")->click();
    // With the preview open, the step after Mannschaften leads to the page selector instead of the
    // grid.
    QCOMPARE(MainFormFixture::tabChain(d.w<QPushButton>("Mannschaften"), 1),
             (QStringList{"UpDown1"}));
}

// Crosses both outputs with both kinds of list. The mode is again the object name of the selector
// or button that makes the list.
void TestEvaluationWindow::reportShowsTheStoredCorrection_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("mode");
    QTest::newRow("preview of a ranking") << "preview"
                                          << "Klasse";
    QTest::newRow("print of a ranking") << "print"
                                        << "Klasse";
    QTest::newRow("preview of the overview") << "preview"
                                             << "Button1";
    QTest::newRow("print of the overview") << "print"
                                           << "Button1";
}

void TestEvaluationWindow::reportShowsTheStoredCorrection()
{
    QFETCH(QString, output);
    QFETCH(QString, mode);
    Desk d;
    if (mode == "Klasse")
        d.choose("Klasse", 1); // Damen: Ast 250, Zorn 200
    else
        d.w<QPushButton>("Button1")->click();
    // Zorn's day 1 corrected to 150, saved by moving on to another archer.
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Zorn, Ute"), 1));
    d.frm->PopupMenu1Popup();
    d.w<QAction>("P1")->trigger();
    auto *editor = d.grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("150"));
    // Moving the current index away closes the editor and saves its text, without Enter. The
    // report made afterwards has to show the new value.
    d.grid()->setCurrentIndex(d.frm->model()->index(d.rowOf("Ast, Bea"), 1));
    QCOMPARE(d.fx.session->tournament()->archer(d.idOf("Zorn, Ute"))->punkte1, 150);
    // The ranking prints place and kills; the overview names the bow.
    const QString expected = mode == "Klasse"
                                 ? QStringLiteral("2 Zorn, Ute SV Tann 150 100 250 2")
                                 : QStringLiteral("Zorn, Ute (LB) SV Tann 150 100 250");
    if (output == "preview") {
        d.w<QPushButton>("Button2")->click();
        const Archer *zorn = nullptr;
        for (const Archer &a : d.frm->report().list().rows)
            if (a.name == QStringLiteral("Zorn, Ute"))
                zorn = &a;
        QVERIFY(zorn);
        QCOMPARE(zorn->punkte1, 150);
        // The total is optional, since an archer may have none, so it is compared with an optional
        // that holds 250.
        QCOMPARE(zorn->punkteGes, std::optional<int>(250));
        return;
    }
    const QString pdf = d.fx.tempPath(QStringLiteral("ergebnis.pdf"));
    d.printToPdf(pdf);
    const QStringList lines = PdfReadback::lines(PdfReadback::words(pdf), 1);
    QVERIFY2(lines.contains(expected), qPrintable(lines.join('\n')));
}

void TestEvaluationWindow::failedNumberingKeepsPlaces()
{
    Desk d;
    // From here on the database aborts every update of the archer table, so the numbering fails
    // while it writes its places. Reading still works, which storedPlaces relies on.
    d.fx.session->tournament()->db().exec(
        QStringLiteral("CREATE TRIGGER \"fail\" BEFORE UPDATE ON \"Schütze\" BEGIN "
                       "SELECT RAISE(ABORT, 'Datenträger voll'); END"));
    const QStringList before = d.storedPlaces();
    // Index 0 is "Alle", so the desk tries to number all four archers.
    d.choose("Klasse", 0);
    QCOMPARE(d.storedPlaces(), before);
    QVERIFY(!d.fx.script.shown.isEmpty());
    QCOMPARE(d.fx.script.shown.last().kind, Dialogs::Kind::Error);
    // The database's own message must reach the user in the error dialog. After the failure the
    // grid has to be visible and PBar hidden, so the desk can still be used.
    QVERIFY(d.fx.script.shown.last().text.contains("Datenträger voll"));
    QVERIFY(d.grid()->isVisible());
    QVERIFY(!d.w<QWidget>("PBar")->isVisible());
}

// The last digit of a "Klasse" action is the index in the class selector. Names follow the order
// of the list: the ranking puts Zorn with 999 first, the overview sorts Linde before Zorn. A
// single archer takes the singular "Schütze".
void TestEvaluationWindow::implausiblePointsAreNamedInTheWindowOnly_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("note");
    QTest::newRow("ranking of every class")
        << "Klasse0"
        << "Unplausible Punkte: 2 Schützen (Zorn, Ute; Linde, Hans)";
    QTest::newRow("ranking of the Damen") << "Klasse1"
                                          << "Unplausible Punkte: 1 Schütze (Zorn, Ute)";
    QTest::newRow("print of the overview")
        << "Drucken"
        << "Unplausible Punkte: 2 Schützen (Linde, Hans; Zorn, Ute)";
}

void TestEvaluationWindow::implausiblePointsAreNamedInTheWindowOnly()
{
    QFETCH(QString, action);
    QFETCH(QString, note);
    Desk d;
    // The values are written straight to the file, past the window. The note therefore stays
    // hidden until the next list is made.
    TournamentFile &file = *d.fx.session->tournament();
    // Zorn has 999 as a day total (28 targets give at most 560), Linde 25 on one target.
    file.writePoints(d.idOf("Zorn, Ute"), PointsWrite().punkte1(999));
    const ArcherId linde = d.idOf("Linde, Hans");
    file.insertTargetPoints(linde, {TargetPoints{0, linde, 1, 25, std::nullopt}});
    auto *label = d.w<QLabel>("Unplausibel");
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    const QString pdf = d.fx.tempPath(QStringLiteral("liste.pdf"));
    if (action == "Drucken") {
        // The overview is chosen first, so the printed list and the order of names in the note are
        // settled before printing.
        d.w<QPushButton>("Button1")->click();
        d.printToPdf(pdf);
    } else {
        d.choose("Klasse", action.right(1).toInt());
    }
    QCOMPARE(label->text(), note);
    QVERIFY(label->isVisible());
    QCOMPARE(d.fx.form->statusBar()->currentMessage(), note);
    if (action == "Drucken") {
        const QString text = PdfReadback::lines(PdfReadback::words(pdf), 1).join('\n');
        QVERIFY2(text.contains("Zorn, Ute"), qPrintable(text));
        // Searched without its first letter, so the word is found with a capital or a small u.
        QVERIFY2(!text.contains("nplausib"), qPrintable(text));
    }
    // Corrected, the note goes with the next ranking.
    file.writePoints(d.idOf("Zorn, Ute"), PointsWrite().punkte1(100));
    // The row was inserted with the id 0, so its real id is read back from the file; the update
    // needs it to find the row. 20 points on a target are plausible, in line with 28 targets
    // giving at most 560.
    file.updateTargetPoints(
        TargetPoints{file.targetPoints(linde).first().rowId, linde, 1, 20, std::nullopt});
    d.choose("Klasse", 0);
    QVERIFY(!label->isVisible());
}

// "Mannschaften": the teams of the chosen size in their own grid, previewed and printed as the
// team list; any of the three lists leaves them again.
void TestEvaluationWindow::teams()
{
    Desk d;
    const QStringList before = d.storedPlaces();
    d.w<QPushButton>("Mannschaften")->click();
    QVERIFY(d.frm->showsTeams());
    QCOMPARE(d.title(), QStringLiteral("Auswertung (Mannschaften)"));
    auto *teamGrid = d.w<QTableView>("MannschaftGrid");
    QCOMPARE(d.w<QStackedWidget>("Client")->currentWidget(), teamGrid);
    const TeamModel *model = d.frm->teamModel();
    QCOMPARE(model->rowCount(), 1);
    // Reads the first row anew at each call, so the same lambda also serves after the team size
    // has changed.
    const auto cell = [&](int column) {
        return model->data(model->index(0, column), Qt::DisplayRole).toString();
    };
    QCOMPARE(cell(TeamModel::PlatzColumn), QStringLiteral("1"));
    QCOMPARE(cell(TeamModel::VereinColumn), QStringLiteral("SV Tann"));
    QCOMPARE(cell(TeamModel::BogenColumn), QStringLiteral("LB"));
    // 300 + 250 + 200 points make 750, and 9 + 7 + 2 kills make 18. Null, without points, is not a
    // member.
    QCOMPARE(cell(TeamModel::PunkteColumn), QStringLiteral("750"));
    QCOMPARE(cell(TeamModel::KillColumn), QStringLiteral("18"));
    QCOMPARE(cell(TeamModel::MitgliederColumn),
             QStringLiteral("Linde, Hans (Herren, 300) / Ast, Bea (Damen, 250) / Zorn, Ute "
                            "(Damen, 200)"));
    // Four archers make no team of the three with points.
    d.w<QSpinBox>("Mannschaftsgroesse")->setValue(4);
    QCOMPARE(cell(TeamModel::PlatzColumn), QStringLiteral("unvollständig"));
    // Back to three, so that the printed list holds a complete team with a place.
    d.w<QSpinBox>("Mannschaftsgroesse")->setValue(3);

    const QString pdf = d.fx.tempPath(QStringLiteral("teams.pdf"));
    d.printToPdf(pdf);
    const QStringList lines = PdfReadback::lines(PdfReadback::words(pdf), 1);
    QVERIFY2(lines.contains(QStringLiteral("Mannschaftswertung Sommer 3D")),
             qPrintable(lines.join('\n')));
    // A printed team line reads place, club, points and kills.
    QVERIFY(lines.contains(QStringLiteral("1 SV Tann 750 18")));
    QVERIFY(lines.last().endsWith(QStringLiteral("Seite 1 von 1")));
    QCOMPARE(d.storedPlaces(), before); // the teams write nothing

    d.w<QPushButton>("Button1")->click();
    QVERIFY(!d.frm->showsTeams());
    QCOMPARE(d.w<QStackedWidget>("Client")->currentWidget(), d.grid());
    QCOMPARE(d.title(), QStringLiteral("Auswertung (Punkteübersicht)"));
}

// A logo the settings name whose file is gone prints nothing and is said once in the status bar,
// not at every preview.
void TestEvaluationWindow::missingLogoIsSaidOnce()
{
    {
        // The block ends the life of this object, which writes the value to the settings file
        // before the desk opens and reads it.
        QSettings ini(QSettings::IniFormat, QSettings::UserScope, "Korvane", "Einstellungen");
        ini.setValue("Vereinslogo", "Vereinslogo.png");
    }
    Desk d;
    // Attached once the desk is open, so messages from opening it are not counted.
    QSignalSpy messages(d.fx.form->statusBar(), &QStatusBar::messageChanged);
    const auto logoMessages = [&] {
        int n = 0;
        // The signal also comes with an empty text when a message is cleared, so only texts naming
        // the logo are counted.
        for (const QList<QVariant> &m : messages)
            n += m.first().toString().contains(QStringLiteral("Vereinslogo")) ? 1 : 0;
        return n;
    };
    d.w<QPushButton>("Button2")->click();
    QCOMPARE(logoMessages(), 1);
    d.w<QPushButton>("Button1")->click();
    d.w<QPushButton>("Mannschaften")->click();
    // This second preview shows a different list, the teams, and the count must still be 1: the
    // message is said once for the window, not once for each list.
    d.w<QPushButton>("Button2")->click();
    QCOMPARE(logoMessages(), 1);
    // One copy of the pages: two calls would hand begin and end of two different lists.
    const QList<Print::Page> pages = d.frm->report().pages();
    QVERIFY(std::none_of(
        pages.first().items.begin(), pages.first().items.end(),
        [](const Print::Item &i) { return std::holds_alternative<Print::ImageBox>(i); }));
    // The tests that run later use the same settings file and must not find a logo there.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Korvane", "Einstellungen").clear();
}

// Provides main with an application object and runs the slots. The class is declared in this
// source file, so the moc output has to be included below it.
QTEST_MAIN(TestEvaluationWindow)
#include "tst_evaluation_window.moc"
