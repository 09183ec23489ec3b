// The station's group board offscreen: boxes and their layout, strip colours, drops and what they
// send, locking, the slot cap, the wheel and the waiting frame.
#include "board/BoardList.h"
#include "shared/GroupBoardRules.h"
#include "station/GroupBoard.h"
#include "station/Shape.h"
#include "station/StationServer.h"
#include "station/StationStore.h"
#include "station/StationStyle.h"
#include "station/TForm1.h"
#include "tests/station/StationTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyleFactory>
#include <QtTest>

using namespace StationTest;

namespace {

const QHostAddress Loopback(QHostAddress::LocalHost);
// An empty group has a sky blue strip, the groups of one and three archers checked below have a
// lime one, and silver marks a locked group.
const QColor SkyBlue(0xA6, 0xCA, 0xF0);
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Silver(0xC0, 0xC0, 0xC0);

// A label's background comes from the palette's Window role and a list's from Base, so strip and
// list need different roles.
QColor stripColour(TForm1 &form, int g)
{
    return form.board().strip(g)->palette().color(QPalette::Window);
}

QColor listColour(TForm1 &form, int g)
{
    return form.board().list(g)->palette().color(QPalette::Base);
}

// A station with a manager on 127.0.0.1 that has sent its transfer.
struct Board {
    // Declared before the manager, so it is destroyed after it: the manager's socket goes first,
    // then the form with its server.
    std::unique_ptr<TForm1> form;
    ManagerStandIn manager;

    // Gives false as soon as one step fails or takes longer than 5 seconds. On true the link is
    // up, the tournament's name is in the title and the table holds as many rows as archers were
    // sent.
    bool start(int groups, const QList<ManagerStandIn::Archer> &archers, QSize size = {1000, 700})
    {
        form = std::make_unique<TForm1>(testConfig());
        form->resize(size);
        form->show();
        // Without this link a drop is stored but not sent, so tests that count received records
        // need it up before they begin.
        if (!QTest::qWaitFor([&] { return form->server().isLinkConnected(); }, 5000))
            return false;
        if (!manager.connectTo(Loopback, form->server().tcpPort()))
            return false;
        manager.sendTransfer("Herbst", groups, archers);
        return QTest::qWaitFor(
            [&] {
                // Both conditions are needed. With no archers the row count is 0 before the header
                // has even come, and with archers the title can change before the last row is
                // stored.
                return form->windowTitle() == "Gruppeneinteilung [Herbst]" &&
                       form->store().rowCount() == archers.size();
            },
            5000);
    }
};

// Counts the paints a widget gets, and those it gets while its value is not 0 (mid-build).
class PaintCounter : public QObject {
public:
    // The filter sees the bar's events before the bar does. Both must live in the same thread, and
    // Qt drops the filter by itself when either object is destroyed.
    explicit PaintCounter(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }
    int paints = 0;
    int paintsMidBuild = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint) {
            ++paints;
            // The bar is back at 0 once a build has ended, so another value during a paint means
            // that the paint came in the middle of one.
            paintsMidBuild += m_bar->value() != 0 ? 1 : 0;
        }
        // Passes the event on, so the bar is still painted as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QProgressBar *m_bar;
};

} // namespace

// Each test that needs a station builds its own, on ports of its own, and destroys it at its end.
// What the tests share is the temporary folder. Checks that depend on the network or on a layout
// use the QTRY macros, which run the event loop between tries; effects of a direct call are
// compared at once.
class TestStationBoard : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Qt on Unix takes its temporary folder from TMPDIR, so this has to happen before the
        // first station is built. What is put there goes away with m_tmp.
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }

    void twelveBoxesSkyBlueInColumns()
    {
        Board b;
        QVERIFY(b.start(12, {}));
        TForm1 &form = *b.form;
        auto *scroll = form.findChild<QScrollArea *>("ScrollBox1");
        // 1000 px window, 213 px left panel: (787 - 30) / 170 = 4 columns, 3 rows.
        QCOMPARE(scroll->width(), 787);
        for (int g = 1; g <= 12; ++g) {
            BoardList *list = form.findChild<BoardList *>(QStringLiteral("G%1").arg(g));
            QVERIFY(list);
            // The lookup by object name and the lookup by group number must lead to the same
            // widget.
            QCOMPARE(list, form.board().list(g));
            QCOMPARE(form.board().strip(g)->text(), QStringLiteral("Gruppe %1").arg(g));
            QCOMPARE(stripColour(form, g), SkyBlue);
            QCOMPARE(list->size(), QSize(170, 150));
            QCOMPARE(form.board().strip(g)->size(), QSize(170, 20));
            // Numbers run along the rows. Box 7 has column 6 % 4 = 2 and row 6 / 4 = 1, so its
            // list is at (2 * 173 + 4, 174 + 24) = (350, 198) and its strip 20 px higher at (350,
            // 178).
            const int column = (g - 1) % 4, row = (g - 1) / 4;
            QCOMPARE(list->pos(), QPoint(column * 173 + 4, row * 174 + 24));
            QCOMPARE(form.board().strip(g)->pos(), QPoint(column * 173 + 4, row * 174 + 4));
        }
        QVERIFY(!form.findChild<BoardList *>("G13"));
        QCOMPARE(form.findChild<QLabel *>("Panel2")->text(),
                 QStringLiteral("Ohne Gruppe (0 von 0)"));

        // A narrower window lays the boxes out anew: (437 - 30) / 170 = 2 columns.
        form.resize(650, 700);
        // 650 - 213 = 437. The new width reaches the scroll area and the boxes through events,
        // hence the waiting compare. With two columns box 3 is the first of the second row.
        QTRY_COMPARE(scroll->width(), 437);
        QTRY_COMPARE(form.board().list(3)->pos(), QPoint(4, 174 + 24));
        // Narrower than 200 px: all boxes in one row.
        form.resize(400, 700);
        // The board is 400 - 213 = 187 px wide here. Box 12 then has column 11 and stands at x =
        // 1907, far outside the visible part.
        QTRY_COMPARE(form.board().list(12)->pos(), QPoint(11 * 173 + 4, 24));

        // A tournament with fewer groups, then one with more: each board is as a fresh one.
        b.manager.sendTransfer("Klein", 3, {{1, "Adler", 3}});
        QTRY_COMPARE(boardText(form).value(2), QStringLiteral("G3 Gruppe 3 (1): Adler"));
        // findChild also finds hidden widgets, so this proves that boxes 4 to 12 are gone from the
        // form and not just out of sight.
        QVERIFY(!form.findChild<BoardList *>("G4"));
        QVERIFY(!form.findChild<QLabel *>("Strip4"));
        // What the board shows is in the working copy for any reader.
        {
            // A second connection under its own name, so the station's own connection is not
            // touched. Query and database handle live in this block because both must be gone
            // before removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
            db.setDatabaseName(form.store().workingCopyPath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT \"Name\", \"Gruppe\" FROM \"Schütze\"") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Adler"));
            QCOMPARE(q.value(1).toInt(), 3);
            QVERIFY(!q.next());
        }
        QSqlDatabase::removeDatabase("reader");
        b.manager.sendTransfer("Groß", 12, {});
        // The last box is waited for, so that the loop below does not meet the board of three.
        QTRY_VERIFY(form.board().list(12));
        for (int g = 1; g <= 12; ++g) {
            BoardList *list = form.findChild<BoardList *>(QStringLiteral("G%1").arg(g));
            QCOMPARE(list, form.board().list(g));
            // A child created after its parent was shown stays invisible until it is shown itself,
            // so new boxes have to be checked for it.
            QVERIFY(list->isVisible());
            QCOMPARE(list->count(), 0);
            QCOMPARE(form.board().strip(g)->text(), QStringLiteral("Gruppe %1").arg(g));
            QCOMPARE(stripColour(form, g), SkyBlue);
            // The window is still 400 px wide, so the new board also comes as a single row.
            QCOMPARE(list->pos(), QPoint((g - 1) * 173 + 4, 24));
        }
    }

    void headerWithNoGroups()
    {
        Board b;
        QVERIFY(b.start(0, {}));
        QCOMPARE(b.form->board().list(1), nullptr);
        QCOMPARE(boardText(*b.form), (QStringList{"G: ", "Ohne Gruppe (0 von 0)"}));
        // Archers then stand in the no-group list whatever their group.
        b.manager.send(StationRecord::archer(1, "Adler", 3));
        b.manager.send(StationRecord::archer(2, "Bär", std::nullopt));
        // Adler has group 3 in his record, so he counts in the total of 2 but not among those
        // without a group, although no box shows him. The list holds Bär alone: 1 of 2.
        QTRY_COMPARE(boardText(*b.form), (QStringList{"G: Bär", "Ohne Gruppe (1 von 2)"}));
    }

    void dropBetweenGroupsAndIntoG()
    {
        Board b;
        QVERIFY(b.start(5, {{4, "Dachs", 2}, {1, "Adler", 5}, {2, "Bär", 2}, {9, "Zeisig", 5}}));
        TForm1 &form = *b.form;
        // The archers were sent in the order 4, 1, 2, 9, yet Bär (2) stands before Dachs (4): a
        // box follows the order of the table, not that of arrival.
        QCOMPARE(boardText(form)[1], QStringLiteral("G2 Gruppe 2 (2): Bär, Dachs"));

        dropEntry(form, "G2", "G5", "Dachs");
        // The table changes at once; the name stands at its place in table order.
        QCOMPARE(tableRows(form), (QStringList{"1:Adler:5", "2:Bär:2", "4:Dachs:5", "9:Zeisig:5"}));
        QCOMPARE(boardText(form)[1], QStringLiteral("G2 Gruppe 2 (1): Bär"));
        QCOMPARE(boardText(form)[4], QStringLiteral("G5 Gruppe 5 (3): Adler, Dachs, Zeisig"));
        // Table and board change inside the drop itself and are compared directly; the record
        // still has to cross the socket, so its arrival is waited for.
        QTRY_COMPARE(b.manager.received().size(), 1);
        // The record carries the archer's ID and name and the new group, not the group he came
        // from.
        QCOMPARE(b.manager.received()[0], (StationRecord{"Gruppe", 4, "Dachs", 5}));

        dropEntry(form, "G5", "G", "Zeisig");
        QCOMPARE(tableRows(form), (QStringList{"1:Adler:5", "2:Bär:2", "4:Dachs:5", "9:Zeisig:"}));
        // Five groups fill the indexes 0 to 4, so mid(5) is the no-group list and its heading.
        QCOMPARE(boardText(form).mid(5), (QStringList{"G: Zeisig", "Ohne Gruppe (1 von 4)"}));
        QTRY_COMPARE(b.manager.received().size(), 2);
        // No group is the value 0 on the wire, while the table row has an empty group.
        QCOMPARE(b.manager.received()[1], (StationRecord{"Gruppe", 9, "Zeisig", 0}));

        // And back out of G into a group.
        dropEntry(form, "G", "G1", "Zeisig");
        QCOMPARE(boardText(form)[0], QStringLiteral("G1 Gruppe 1 (1): Zeisig"));
        QTRY_COMPARE(b.manager.received().size(), 3);
        QCOMPARE(b.manager.received()[2].value, 1);
    }

    void dropOnItsOwnListIsRefused()
    {
        Board b;
        QVERIFY(b.start(2, {{1, "Adler", 1}}));
        BoardList *g1 = b.form->board().list(1);
        // The target comes first and the source second. Refused are a list onto itself and a
        // source that is no list, such as a label.
        QVERIFY(!b.form->board().DrgOver(g1, g1));
        QVERIFY(!b.form->board().DrgOver(g1, b.form->findChild<QLabel *>("Panel2")));
        QVERIFY(b.form->board().DrgOver(b.form->board().list(2), g1));
        // A drop with nothing selected does nothing.
        g1->clearSelection();
        b.form->board().DrgDrop(b.form->board().list(2), g1);
        QCOMPARE(tableRows(*b.form), QStringList{"1:Adler:1"});
        // That nothing arrives cannot be waited for, so the event loop runs for a fixed time in
        // which a record sent by mistake would come in.
        QTest::qWait(50);
        QCOMPARE(b.manager.received().size(), 0);
    }

    void twoArchersOfOneName()
    {
        Board b;
        QVERIFY(b.start(3, {{3, "Meier", 1}, {8, "Meier", 1}}));
        TForm1 &form = *b.form;
        // The second entry is the archer with ID 8; he moves, not the first of that name.
        dropEntryAt(form, "G1", "G3", 1);
        QCOMPARE(tableRows(form), (QStringList{"3:Meier:1", "8:Meier:3"}));
        QTRY_COMPARE(b.manager.received().size(), 1);
        QCOMPARE(b.manager.received()[0].id, 8);
        // ID 8 has left the box, so row 0 is now its only entry, the archer with ID 3.
        dropEntryAt(form, "G1", "G3", 0);
        QCOMPARE(tableRows(form), (QStringList{"3:Meier:3", "8:Meier:3"}));
        QTRY_COMPARE(b.manager.received().size(), 2);
        QCOMPARE(b.manager.received()[1].id, 3);
    }

    void lockAndUnlock()
    {
        Board b;
        QVERIFY(b.start(4, {{1, "Adler", 2}, {2, "Bär", 2}, {3, "Dachs", 1}}));
        TForm1 &form = *b.form;
        GroupBoard &board = form.board();
        QMenu *menu = board.gruppeMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("GruppeMenu"));
        QAction *lock = menu->findChild<QAction *>("Gruppesperren1");
        QAction *unlock = menu->findChild<QAction *>("Gruppefreigeben1");
        QCOMPARE(lock->text(), QStringLiteral("Gruppe sperren"));
        QCOMPARE(unlock->text(), QStringLiteral("Gruppe freigeben"));

        // Stands for opening the menu with the mouse on box 2: the actions work on the list set
        // here, so it has to be set before the trigger.
        board.setPopupComponent(board.list(2));
        lock->trigger();
        BoardList *g2 = board.list(2);
        // A lock works in both directions: no entry can be dragged out, and without the drag-over
        // handler the list takes no drop.
        QVERIFY(!g2->dragEnabled());
        QVERIFY(!g2->hasDragOverHandler());
        QCOMPARE(listColour(form, 2), Silver);
        QCOMPARE(stripColour(form, 2), Silver);
        QCOMPARE(stripColour(form, 1), Lime);

        // A redraw gives the strip its count colour back; the list stays silver and locked.
        b.manager.send(StationRecord::archer(4, "Elch", 2));
        // The new count in the strip shows that the redraw has happened; the colours checked
        // before it would still be those of the lock.
        QTRY_COMPARE(board.strip(2)->text(), QStringLiteral("Gruppe 2 (3)"));
        QCOMPARE(stripColour(form, 2), Lime);
        QCOMPARE(listColour(form, 2), Silver);
        QVERIFY(!g2->dragEnabled());
        QVERIFY(!g2->hasDragOverHandler());
        form.Aktualisieren1Click();
        QCOMPARE(listColour(form, 2), Silver);
        QVERIFY(!g2->hasDragOverHandler());

        // Unlocking restores the window background of the list and the count colour.
        board.setPopupComponent(g2);
        unlock->trigger();
        QVERIFY(g2->dragEnabled());
        QVERIFY(g2->hasDragOverHandler());
        // The expected colour comes from the application's palette and not from a fixed value, so
        // the check holds under a dark palette too.
        QCOMPARE(listColour(form, 2), QApplication::palette().color(QPalette::Base));
        QCOMPARE(stripColour(form, 2), Lime);

        // Rebuilding the boxes unlocks every group.
        board.setPopupComponent(board.list(1));
        lock->trigger();
        QVERIFY(!board.list(1)->dragEnabled());
        b.manager.sendTransfer("Herbst", 4, {{3, "Dachs", 1}});
        QTRY_COMPARE(form.store().rowCount(), 1);
        // The row count can be right before the new boxes stand. The list is fetched again on each
        // try and tested for null, because a rebuild replaces the boxes and pointers such as g2
        // must not be used after it.
        QTRY_VERIFY(board.list(1) && board.list(1)->dragEnabled());
        QVERIFY(board.list(1)->hasDragOverHandler());
        QCOMPARE(listColour(form, 1), QApplication::palette().color(QPalette::Base));
        QCOMPARE(stripColour(form, 1), Lime);

        // A menu opened on a box of the board before: its choice locks no box of the new one.
        board.setPopupComponent(board.list(2));
        // The menu still refers to box 2 of the board that this transfer replaces. The new board
        // also has a box 2, so a lock remembered by number would hit the wrong list.
        b.manager.sendTransfer("Winter", 4, {{5, "Fuchs", 2}});
        QTRY_VERIFY(form.store().row(5).has_value());
        // Box 4 is the last one. Waiting for it as well as for archer 5 makes sure that the
        // trigger meets the new board.
        QTRY_VERIFY(board.list(4));
        lock->trigger();
        for (int g = 1; g <= 4; ++g) {
            QVERIFY2(board.list(g)->dragEnabled(), qPrintable(QString::number(g)));
            QCOMPARE(listColour(form, g), QApplication::palette().color(QPalette::Base));
        }
    }

    void lockOnNoGroupOrUnknownListDoesNothing()
    {
        Board b;
        QVERIFY(b.start(2, {{1, "Adler", 1}}));
        // G is a list like the boxes but belongs to no group, so it cannot be locked. The null
        // case below is a menu that was opened on no list.
        b.form->board().setPopupComponent(b.form->findChild<BoardList *>("G"));
        b.form->board().Gruppesperren1Click();
        QVERIFY(b.form->findChild<BoardList *>("G")->dragEnabled());
        b.form->board().setPopupComponent(nullptr);
        b.form->board().Gruppesperren1Click();
        QVERIFY(b.form->board().list(1)->dragEnabled());
    }

    void dropWithoutLoopbackLinkIsStoredOnly()
    {
        Board b;
        QVERIFY(b.start(2, {{1, "Adler", 1}}));
        // abort() closes the socket at once. No event loop runs between here and the drop, so the
        // station has no chance to connect again before it.
        b.form->server().client()->abort();
        QVERIFY(!b.form->server().isLinkConnected());
        dropEntry(*b.form, "G1", "G2", "Adler");
        QCOMPARE(tableRows(*b.form), QStringList{"1:Adler:2"});
        QTest::qWait(100);
        QCOMPARE(b.manager.received().size(), 0);
        // The link comes back by itself.
        QTRY_VERIFY(b.form->server().isLinkConnected());
    }

    void dropOfAnArcherNoLongerStored()
    {
        Board b;
        QVERIFY(b.start(2, {{1, "Adler", 1}, {2, "Bär", 1}}));
        // The row went away after the board was drawn: the drop stores and sends nothing and
        // the board is drawn anew from the table.
        b.form->store().deleteArcher(1);
        dropEntry(*b.form, "G1", "G2", "Adler");
        QCOMPARE(tableRows(*b.form), QStringList{"2:Bär:1"});
        // Compared without waiting: the redraw belongs to the drop itself.
        QCOMPARE(boardText(*b.form)[0], QStringLiteral("G1 Gruppe 1 (1): Bär"));
        QTest::qWait(100);
        QCOMPARE(b.manager.received().size(), 0);
    }

    void storeFailureIsShownAndSendsNothing()
    {
        Board b;
        QVERIFY(b.start(2, {{1, "Adler", 1}}));
        // With the store closed, the drop's write fails, which is the error this test needs.
        b.form->store().close();
        dropEntry(*b.form, "G1", "G2", "Adler");
        QCOMPARE(b.form->errorsShown().size(), 1);
        QVERIFY(b.form->errorsShown().first().startsWith("Die Stationstabelle"));
        // The message box exists while the test goes on, so it does not hold up the drop or the
        // event loop behind it.
        QVERIFY(b.form->findChild<QMessageBox *>());
        QTest::qWait(100);
        QCOMPARE(b.manager.received().size(), 0);
        // The station keeps serving: the next record reports again instead of ending anything.
        b.manager.send(StationRecord::archer(2, "Bär", 2));
        QTRY_COMPARE(b.form->errorsShown().size(), 2);
        QVERIFY(b.form->server().isListening());
    }

    void moreGroupsThanSlots()
    {
        Board b;
        // One archer stands in the last group that gets a box and one in the first that gets none,
        // to check both sides of the limit of 200.
        QVERIFY(b.start(250, {{1, "Adler", 200}, {2, "Bär", 201}}));
        QVERIFY(b.form->board().list(200));
        QVERIFY(!b.form->board().list(201));
        QVERIFY(!b.form->findChild<BoardList *>("G201"));
        auto *note = b.form->findChild<QLabel *>("Hinweis");
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains("200") && note->text().contains("250"));
        QCOMPARE(entries(b.form->board().list(200)), QStringLiteral("Adler"));
        // Bär has group 201, so he is not counted as without a group even though he has no box;
        // the total still includes him.
        QCOMPARE(b.form->findChild<QLabel *>("Panel2")->text(),
                 QStringLiteral("Ohne Gruppe (0 von 2)"));
        // A header alone is enough to build a new board. With 3 groups the limit no longer matters
        // and the note must disappear.
        b.manager.send(StationRecord::header("Herbst", 3));
        QTRY_VERIFY(!b.form->board().list(4));
        QVERIFY(!note->isVisible());
    }

    void wheelMovesOneRowOfBoxes()
    {
        Board b;
        QVERIFY(b.start(56, {}));
        auto *scroll = b.form->findChild<QScrollArea *>("ScrollBox1");
        QScrollBar *bar = scroll->verticalScrollBar();
        // 56 boxes in 4 columns make 14 rows. The scroll range must be longer than three rows, or
        // the bar would stop at its end and the positions below would be wrong.
        QVERIFY(bar->maximum() > 3 * GroupBoardRules::RowPitch);
        // An angle delta of 120 is one notch of a usual wheel, negative towards the user.
        // sendEvent delivers it before it returns, so the bar can be compared right after.
        auto turn = [&](QWidget *over, int delta) {
            QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(over, &wheel);
        };
        turn(scroll->viewport(), -120);
        QCOMPARE(bar->value(), 174);
        // Over a group's list the board scrolls too.
        turn(b.form->board().list(1)->viewport(), -120);
        QCOMPARE(bar->value(), 348);
        turn(scroll->viewport(), 120);
        QCOMPARE(bar->value(), 174);
    }

    void waitingFrameFollowsTheWindow()
    {
        // No manager connects in this test, so the station stays in its waiting state and the
        // frame is shown.
        TForm1 form(testConfig());
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *shape2 = form.findChild<Shape *>("Shape2");
        auto *shape3 = form.findChild<Shape *>("Shape3");
        auto *label2 = form.findChild<QLabel *>("Label2");
        QCOMPARE(label2->text(), QStringLiteral("Warte auf Serververbindung..."));
        QCOMPARE(shape2->size(), QSize(320, 186));
        const int l = form.findChild<BoardList *>("G")->width();
        // Computed again on each try, since the outer size changes with the window. For an outer
        // size of 1000 x 700 and a list width of 213 it gives ((1000 - 213) / 2 - 180, 350 - 150)
        // = (213, 200), with integer division.
        auto expected = [&] {
            const QRect outer = form.frameGeometry();
            return QPoint((outer.width() - l) / 2 - 180, outer.height() / 2 - 150);
        };
        QTRY_COMPARE(shape2->pos(), expected());
        QCOMPARE(shape3->pos(), shape2->pos() + QPoint(4, 4));
        // 186 / 2 - 15 = 78, so the text begins 60 px right of and 78 px below the frame's corner.
        QCOMPARE(label2->pos(), shape2->pos() + QPoint(60, 186 / 2 - 15));
        form.resize(1200, 800);
        QTRY_COMPARE(shape2->pos(), expected());
        // The frame stands inside the visible board.
        const QRect board = form.findChild<QScrollArea *>("ScrollBox1")->viewport()->rect();
        QVERIFY(board.contains(QRect(shape2->pos(), shape2->size())));
        QCOMPARE(form.findChild<QLabel *>("StatusPanel0")->text(),
                 QStringLiteral("Keine Verbindung zum Server"));
        QCOMPARE(form.findChild<QLabel *>("Label1")->text(), QStringLiteral("Netzwerkstatus: "));
    }

    void windowControls()
    {
        TForm1 form(testConfig());
        form.show();
        for (const char *name : {"Panel1", "Panel2", "G", "ScrollBox1", "Shape1", "Shape2",
                                 "Shape3", "Label1", "Label2", "Fortschritt", "StatusBar1"})
            QVERIFY2(form.findChild<QWidget *>(name), name);
        QStringList menus;
        for (QAction *a : form.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"Programm", "Ansicht", " ", "Netzwerk"}));
        // The third entry is a blank one that only separates the menus, so it must not be
        // selectable.
        QVERIFY(!form.menuBar()->actions()[2]->isEnabled());
        QCOMPARE(form.findChild<QAction *>("Beenden1")->text(), QStringLiteral("Beenden"));
        QCOMPARE(form.findChild<QAction *>("Aktualisieren1")->text(),
                 QStringLiteral("Aktualisieren"));
        QCOMPARE(form.findChild<QAction *>("Neustarten1")->text(), QStringLiteral("Neu starten"));
        QCOMPARE(form.findChild<QWidget *>("Panel1")->width(), 213);
        QCOMPARE(form.findChild<QWidget *>("Panel2")->height(), 25);

        // "Beenden" closes the window: the working copy is gone.
        const QString copy = form.store().workingCopyPath();
        QVERIFY(QFileInfo::exists(copy));
        // trigger() runs the action before it returns, so window, file and server can be checked
        // at once. The form lives on the stack and can still be asked after it has closed.
        form.findChild<QAction *>("Beenden1")->trigger();
        QVERIFY(!form.isVisible());
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!form.server().isListening());
    }

    void progressBarShowsTheRedraw()
    {
        Board b;
        QVERIFY(b.start(2, {}));
        auto *bar = b.form->findChild<QProgressBar *>("Fortschritt");
        QList<int> seen;
        // The bar is at 0 before and after the redraw, so the values in between can only be seen
        // by recording each change.
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) { seen << v; });
        QList<ManagerStandIn::Archer> archers;
        for (int i = 1; i <= 30; ++i)
            archers << ManagerStandIn::Archer{i, QStringLiteral("S%1").arg(i), i % 3};
        b.manager.sendTransfer("Herbst", 2, archers);
        QTRY_COMPARE(b.form->store().rowCount(), 30);
        QTRY_COMPARE(bar->value(), 0);
        // It went up name by name to all of them and back to 0.
        QVERIFY(seen.contains(30));
        // The maximum is the number of archers, so one step of the bar is one name.
        QCOMPARE(bar->maximum(), 30);
    }

    void boardIsBuiltOncePerBurst()
    {
        // A transfer that the station reads in several turns: its board is built once, when
        // nothing is left to read, and the progress bar is painted through the event loop,
        // never in the middle of a build.
        auto form = std::make_unique<TForm1>(testConfig());
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitFor([&] { return form->server().isLinkConnected(); }, 5000));
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        // The station must have taken the connection in before the burst starts, so that only
        // reading is left to do when the records come.
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        auto *g = form->findChild<BoardList *>("G");
        auto *bar = form->findChild<QProgressBar *>("Fortschritt");
        int builds = 0;
        // Each build clears the no-group list, which resets its model once, so the resets count
        // the builds. Connected before the transfer is sent, or an early build would be missed.
        connect(g->model(), &QAbstractItemModel::modelReset, this, [&] { ++builds; });
        PaintCounter paints(bar);

        // Three times what the station reads in one turn, so the transfer cannot be finished in a
        // single one.
        constexpr int Archers = 3 * StationServer::MostRecordsPerTurn;
        QList<ManagerStandIn::Archer> archers;
        // Each third archer has no group. The others get i % 12 + 1, so archer 1 goes to group 2
        // and archer 11 to group 12, while groups 1, 4, 7 and 10 stay empty.
        for (int i = 1; i <= Archers; ++i)
            archers << ManagerStandIn::Archer{i, QStringLiteral("S%1").arg(i),
                                              i % 3 ? std::optional(i % 12 + 1) : std::nullopt};
        manager.sendTransfer("Herbst", 12, archers);
        // All of it is on its way before the station reads the first record.
        while (manager.socket().bytesToWrite() > 0)
            QVERIFY(manager.socket().waitForBytesWritten(5000));

        QTRY_COMPARE(form->store().rowCount(), Archers);
        // Adds up the no-group list and the boxes that exist at the moment, so a board that is
        // half built or still the old one gives too small a number.
        const auto shown = [&] {
            int names = g->count();
            for (int group = 1; form->board().list(group); ++group)
                names += form->board().list(group)->count();
            return names;
        };
        QTRY_COMPARE(shown(), Archers);
        // Leaves time for a second build that would come late; without it the count of 1 could be
        // read too early.
        QTest::qWait(50);
        QCOMPARE(builds, 1);
        QCOMPARE(paints.paintsMidBuild, 0);
        QCOMPARE(bar->value(), 0);
        // The number of archers is a multiple of 3, so the division is exact.
        QCOMPARE(form->findChild<QLabel *>("Panel2")->text(),
                 QStringLiteral("Ohne Gruppe (%1 von %2)").arg(Archers / 3).arg(Archers));
    }

    void extensionIconsAsFusionDrawsThem_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("menu bar") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
        QTest::newRow("menu bar, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
        QTest::newRow("tool bar") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
    }
    void extensionIconsAsFusionDrawsThem()
    {
        // The station's style reads these pictures itself (without the image-format plugins):
        // they are the same at every size and in every mode.
        QFETCH(int, icon);
        QFETCH(bool, rightToLeft);
        std::unique_ptr<QStyle> station(StationStyle::create());
        std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        QStyleOption option;
        // The picture for the horizontal button depends on the reading direction, so both
        // directions have a row in the data.
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const auto sp = QStyle::StandardPixmap(icon);
        const QIcon ours = station->standardIcon(sp, &option);
        const QIcon theirs = fusion->standardIcon(sp, &option);
        // If Fusion had no picture, two empty icons would compare equal and the test would prove
        // nothing.
        QVERIFY(!theirs.isNull());
        QCOMPARE(ours.availableSizes(), theirs.availableSizes());
        // Includes sizes that an icon need not hold itself, so the choice and scaling of its
        // pictures are compared along with the pictures.
        for (const int size : {5, 8, 10, 16, 20, 24, 32, 48}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                QCOMPARE(ours.pixmap(QSize(size, size), mode).toImage(),
                         theirs.pixmap(QSize(size, size), mode).toImage());
            }
        }
    }
};

// Widgets and styles need a QApplication, which this main function creates before the first test
// runs.
QTEST_MAIN(TestStationBoard)
#include "tst_stationboard.moc"
