// The group board: which list an archer stands in, the box layout, moving archers between lists
// (saved, counted, coloured), two archers of one name, failures, the wheel and the focus rules,
// group records from the station link, and "Gruppen bilden…" with its dialog, its step back and a
// real station that follows.
#include "manager/core/groups/GroupPlacement.h"
#include "manager/groups/GroupFormingDialog.h"
#include "manager/groups/TGruppenFRM.h"
#include "manager/link/StationLink.h"
#include "shared/GroupBoardRules.h"
#include "shared/StationRecord.h"
#include "station/GroupBoard.h"
#include "station/StationServer.h"
#include "station/StationStore.h"
#include "station/TForm1.h"
#include "tests/manager/link/StationStandIn.h"
#include "tests/station/StationTestSupport.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QtTest>

using Opt = std::optional<int>;
// Registers std::optional<int> with Qt's meta-type system, so that the data tables of placement
// and dropSavesGroup can have Opt columns and QFETCH can read them back.
Q_DECLARE_METATYPE(Opt)

namespace {

// The archer is registered for both days (12) unless the caller overwrites anwTage. Without a
// second argument gruppe stays empty, which is a different state from a stored 0.
Archer archer(const QString &name, Opt gruppe = std::nullopt)
{
    Archer a;
    a.name = name;
    a.anwTage = 12;
    a.gruppe = gruppe;
    return a;
}

// Gives the course one target name per target, so the length of ziele agrees with anzZiele
// whatever size a test asks for.
TournamentSettings withTargets(int targets)
{
    TournamentSettings s;
    s.name = QStringLiteral("Gruppenturnier");
    s.dauer = 1;
    s.anzZiele = targets;
    for (int i = 1; i <= targets; ++i)
        s.ziele << QStringLiteral("Ziel %1").arg(i);
    return s;
}

// Reads the entries from top to bottom, so a comparison with the result checks the order as well
// as the content.
QStringList names(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Searches by the ID kept under IdRole, not by text, because two archers may share a name. A
// result of -1 means the archer is not in this list, and several tests check for exactly that.
int rowOfId(const QListWidget *list, int id)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(TGruppenFRM::IdRole).toInt() == id)
            return i;
    return -1;
}

// A two-day course whose classes and bows the forming knows.
TournamentSettings formingCourse(int targets)
{
    TournamentSettings s = withTargets(targets);
    s.dauer = 2;
    s.klassen = {QStringLiteral("Herren")};
    // Name9 gets the class "Jugend" in formingField, which is missing from klassen here. This is
    // how the forming tests get one archer who has to be left over.
    s.bogen = {QStringLiteral("LB"), QStringLiteral("BB")};
    return s;
}

// Ten archers of three clubs, none in a group; one with a class the course does not know.
QList<Archer> formingField(std::optional<int> firstGroups = std::nullopt)
{
    // With firstGroups given, the archers alternate between that group and the next:
    // formingField(1) puts the even indexes into group 1 and the odd ones into group 2, five in
    // each. Without it nobody has a group.
    QList<Archer> out;
    const char *clubs[] = {"A", "A", "A", "A", "B", "B", "B", "C", "C", "A"};
    for (int i = 0; i < 10; ++i) {
        Archer a = archer(QStringLiteral("Name%1 Vorname").arg(i),
                          firstGroups ? Opt(*firstGroups + i % 2) : Opt());
        // Name9 belongs to club A but cannot be placed, so the forming works with four archers of
        // A, three of B and two of C.
        a.verein = QString::fromLatin1(clubs[i]);
        a.klasse = i == 9 ? QStringLiteral("Jugend") : QStringLiteral("Herren");
        a.bogen = i % 3 == 0 ? QStringLiteral("BB") : QStringLiteral("LB");
        // Name4 comes on day 1, Name5 on day 2, everyone else on both. Of the nine archers that
        // can be placed, eight are therefore present on each day, and the expected group sizes
        // build on that.
        a.anwTage = i == 4 ? 1 : i == 5 ? 2 : 12;
        out << a;
    }
    return out;
}

// Every archer's group as stored (0 for none), by ID.
QMap<int, int> storedGroups(TournamentFile &file)
{
    QMap<int, int> out;
    for (const Archer &a : file.archers())
        out[int(a.id)] = a.gruppeOrZero();
    return out;
}

// The same as the station holds it.
QMap<int, int> stationGroups(TForm1 &station)
{
    // An empty group becomes 0 here, as in storedGroups, so the two maps can be compared directly
    // even if one side holds 0 and the other nothing.
    QMap<int, int> out;
    for (const StationStore::Row &r : station.store().rows())
        out[int(r.id)] = r.gruppe.value_or(0);
    return out;
}

// Tests whose archers have no group yet use the default. undoOutlivesTheWindow starts with
// everyone in a group and passes false, so that those archers are dealt out anew.
GroupForming::Options formingOptions(bool keep = true)
{
    GroupForming::Options o;
    o.keep = keep;
    return o;
}

// A tournament with the board open on it.
struct Board {
    Board(int targets, const QList<Archer> &archers) : Board(withTargets(targets), archers) {}
    // Opens the tournament first and the board second, because the board shows the open
    // tournament. A missing board ends the run through qFatal: the helpers below dereference w
    // without a check.
    Board(const TournamentSettings &settings, const QList<Archer> &archers)
    {
        fx.openTournament(fx.makeTournament(QStringLiteral("gruppen.tm3"), settings, archers));
        fx.form->ShowChildWindow(ChildKind::Gruppen);
        MainFormFixture::settle();
        w = fx.child<TGruppenFRM>(ChildKind::Gruppen);
        if (!w)
            qFatal("group board not open");
    }
    // Finds a list by its object name and aborts if there is none, so callers can use the pointer
    // at once. To check that a box does not exist, search w with findChild instead, as
    // oneBoxPerTarget does.
    QListWidget *list(const QString &name) const
    {
        auto *l = w->findChild<QListWidget *>(name);
        if (!l)
            qFatal("no list %s", qPrintable(name));
        return l;
    }
    // An empty group means the list "G" of archers without a group, and group 3 means "G3". Pass
    // Opt() for no group: Opt(0) would look for "G0", and no board has that list.
    QListWidget *list(Opt group) const
    {
        return list(group ? QStringLiteral("G%1").arg(*group) : QStringLiteral("G"));
    }
    // Unlike list(), this does not check the result. A group without a box gives a null pointer,
    // so ask only for groups up to the number of targets.
    QLabel *strip(int group) const
    {
        return w->findChild<QLabel *>(QStringLiteral("Strip%1").arg(group));
    }
    // The text ends in two counts: archers standing in "Ohne Gruppe", then all archers of the
    // tournament. "Ohne Gruppe (1 / 2)" is one of two.
    QString label43() const { return w->findChild<QLabel *>(QStringLiteral("Label43"))->text(); }
    QScrollArea *scrollBox() const
    {
        return w->findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
    }
    TournamentFile &file() const { return *fx.session->tournament(); }
    // Reads the table, not the board, so a test can tell a saved move from one that merely shows
    // in the lists. The archer must still exist, since the result is dereferenced unchecked.
    Opt storedGruppe(int id) const { return file().archer(id)->gruppe; }
    // The ID of the archer of that name (the first one of that name).
    int idOf(const QString &name) const
    {
        for (const Archer &a : file().archers())
            if (a.name == name)
                return a.id;
        return 0;
    }
    // Calls moveArcher directly with a row, so neither a selection nor GDragOver plays a part. The
    // row is looked up by ID at the moment of the call, because earlier moves shift the rows. The
    // result is false if the move could not be saved.
    bool move(int id, Opt from, Opt to) const
    {
        QListWidget *source = list(from);
        return w->moveArcher(source, rowOfId(source, id), list(to));
    }

    MainFormFixture fx;
    // Set once in the constructor and not renewed when the board is closed and opened again. Tests
    // that reopen it must fetch the new window from fx, since list(), strip() and label43() go on
    // asking this one.
    TGruppenFRM *w = nullptr;
};

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Each test builds its own Board with its own
// tournament, so none depends on what another left behind.
class TestGroups : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. In test mode QStandardPaths points to separate folders, which
    // keeps the user's own settings and data out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- what the board shows -----------------------------------------------------------------

    void oneBoxPerTarget_data()
    {
        QTest::addColumn<int>("targets");
        QTest::newRow("one") << 1;
        QTest::newRow("28") << 28;
        QTest::newRow("largest") << 56;
    }
    void oneBoxPerTarget()
    {
        QFETCH(int, targets);
        // The only archer has no group, so each group is empty. That is why the strips are
        // expected without a count in brackets and in the sky blue of an empty group.
        Board b(targets, {archer(QStringLiteral("Jäger"))});
        QCOMPARE(b.w->groupCount(), targets);
        for (int g = 1; g <= targets; ++g) {
            QVERIFY(b.w->findChild<QListWidget *>(QStringLiteral("G%1").arg(g)));
            QCOMPARE(b.strip(g)->text(), QStringLiteral("Gruppe %1").arg(g));
            QCOMPARE(b.strip(g)->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
        }
        // The board must stop at the last target: with 56 targets there is a G56 but no G57.
        QVERIFY(!b.w->findChild<QListWidget *>(QStringLiteral("G%1").arg(targets + 1)));
        QCOMPARE(b.w->caption(), QStringLiteral("Gruppeneinteilung"));
    }

    void placement_data()
    {
        // A stored group without a box on this board must not make the archer vanish. With 12
        // targets, 13 and 57 are shown under "Ohne Gruppe" just like 0 and an empty value.
        QTest::addColumn<Opt>("gruppe");
        QTest::addColumn<Opt>("shownIn");
        QTest::newRow("no group") << Opt() << Opt();
        QTest::newRow("0 after a move at the station") << Opt(0) << Opt();
        QTest::newRow("above AnzZiele") << Opt(13) << Opt();
        QTest::newRow("above the largest board") << Opt(57) << Opt();
        QTest::newRow("first") << Opt(1) << Opt(1);
        QTest::newRow("last") << Opt(12) << Opt(12);
    }
    void placement()
    {
        QFETCH(Opt, gruppe);
        QFETCH(Opt, shownIn);
        // Bea stands in group 5, which no row expects for the other archer, so the compared list
        // must hold exactly one name. She counts in the total, which gives 0 / 2 or 1 / 2
        // depending on where the other one lands.
        Board b(12,
                {archer(QStringLiteral("Ödön Ürgel"), gruppe), archer(QStringLiteral("Bea"), 5)});
        QCOMPARE(names(b.list(shownIn)), QStringList{QStringLiteral("Ödön Ürgel")});
        QCOMPARE(b.label43(), shownIn ? QStringLiteral("Ohne Gruppe (0 / 2)")
                                      : QStringLiteral("Ohne Gruppe (1 / 2)"));
    }

    void groupListsInStorageOrderNoGroupSorted()
    {
        // The names are chosen to tell the orders apart. Sorting by character code would give
        // bauer, zorn, Ärger, whereas the list without a group must give Ärger, bauer, zorn. In
        // group 2 Zeus stays before Adam because he was stored first.
        Board b(4, {archer(QStringLiteral("zorn")), archer(QStringLiteral("Zeus"), 2),
                    archer(QStringLiteral("Ärger")), archer(QStringLiteral("Adam"), 2),
                    archer(QStringLiteral("bauer"))});
        QCOMPARE(names(b.list(Opt())),
                 (QStringList{QStringLiteral("Ärger"), QStringLiteral("bauer"),
                              QStringLiteral("zorn")}));
        QCOMPARE(names(b.list(2)), (QStringList{QStringLiteral("Zeus"), QStringLiteral("Adam")}));
        QCOMPARE(b.strip(2)->text(), QStringLiteral("Gruppe 2 (2)"));
    }

    // ---- layout, wheel and focus -------------------------------------------------------------

    void layoutFollowsWidth_data()
    {
        QTest::addColumn<int>("scrollWidth");
        QTest::addColumn<int>("columns");
        // The widths are those of the scroll area, not of the window. A column count of 0 stands
        // for the layout in a single row and is passed to boxGeometry as it is.
        QTest::newRow("design size") << 576 << 3;
        QTest::newRow("narrow: one row") << 150 << 0;
        QTest::newRow("wide") << 1100 << 6;
    }
    void layoutFollowsWidth()
    {
        QFETCH(int, scrollWidth);
        QFETCH(int, columns);
        Board b(56, {archer(QStringLiteral("Jäger"))});
        // Free of the work area's layout, the board takes any width; Panel2 keeps 202 px of it.
        b.w->parentWidget()->layout()->removeWidget(b.w);
        // The 202 px of Panel2 are added so that the scroll area gets exactly the width under
        // test: 202 + 576 = 778 for the design size. The events are then processed so that the new
        // geometry is in place before it is measured.
        b.w->resize(202 + scrollWidth, 600);
        QCoreApplication::processEvents();
        QCOMPARE(b.scrollBox()->width(), scrollWidth);
        for (int g = 1; g <= 56; ++g) {
            // boxGeometry counts boxes from 0 while the lists and strips are named from 1, hence g
            // - 1.
            const GroupBoardRules::BoxGeometry box = GroupBoardRules::boxGeometry(g - 1, columns);
            QCOMPARE(b.list(g)->geometry(), box.list);
            QCOMPARE(b.strip(g)->geometry(), box.strip);
        }
        QCOMPARE(b.scrollBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The loop takes its expected values from GroupBoardRules, so this check adds one worked
        // out by hand. In three columns, 18 full rows hold 54 boxes and box 56 falls into the
        // 19th. With rows 174 px apart and the list 24 px below the top of its box, that is 18 *
        // 174 + 24 = 3156.
        if (columns == 3) // 19 rows of boxes
            QCOMPARE(b.list(56)->geometry().top(), 18 * 174 + 24);
    }

    void wheelMovesOneRow()
    {
        Board b(56, {archer(QStringLiteral("Jäger"), 10)});
        QScrollBar *bar = b.scrollBox()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Sends the event straight to the widget, without a real mouse, and it is handled before
        // sendEvent returns, so the bar can be read on the next line. A delta of 120 is one notch
        // of a usual wheel; negative values scroll down.
        const auto turn = [](QWidget *over, int delta) {
            QWheelEvent e(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(over, &e);
        };
        turn(b.scrollBox()->viewport(), -120); // toward the user: down
        // One notch moves the board by 174 px, the distance between two rows of boxes in
        // layoutFollowsWidth, so the boxes stay aligned with the top edge.
        QCOMPARE(bar->value(), 174);
        turn(b.list(10)->viewport(), -120); // over a list the board moves, not the list
        QCOMPARE(bar->value(), 348);
        turn(b.strip(3), 120);
        QCOMPARE(bar->value(), 174);
        turn(b.scrollBox()->viewport(), -60); // half a notch waits for the other half
        QCOMPARE(bar->value(), 174);
        turn(b.scrollBox()->viewport(), -60);
        QCOMPARE(bar->value(), 348);
    }

    void focusRules()
    {
        Board b(4, {archer(QStringLiteral("Anna"), 1), archer(QStringLiteral("Bert"))});
        b.fx.form->activateWindow();
        // A widget has the keyboard focus only while its window is active, so every hasFocus()
        // check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(b.fx.form.get()));
        // Imitates the mouse pointer entering a widget without moving the real pointer.
        const auto enter = [](QWidget *w) {
            QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(w, &e);
        };
        QListWidget *g1 = b.list(1);
        // The two kinds of list react differently: "Ohne Gruppe" takes the focus when the pointer
        // enters it, while a group list hands it to the scroll area.
        enter(b.list(Opt()));
        QVERIFY(b.list(Opt())->hasFocus());
        enter(g1);
        QVERIFY(b.scrollBox()->hasFocus());

        // A group list loses its selection when the focus leaves it; "Ohne Gruppe" keeps it.
        g1->setFocus();
        // Entering a group list does not give it the focus, so the test sets the focus itself
        // before it selects. Without that there would be no focus for the list to lose.
        g1->setCurrentRow(0);
        QVERIFY(g1->item(0)->isSelected());
        enter(b.strip(2));
        QVERIFY(b.scrollBox()->hasFocus());
        QVERIFY(g1->selectedItems().isEmpty());
        // The current row has to go as well as the selection.
        QCOMPARE(g1->currentRow(), -1);
        b.list(Opt())->setCurrentRow(0);
        enter(g1);
        QCOMPARE(b.list(Opt())->selectedItems().size(), 1);
    }

    // ---- moving archers ------------------------------------------------------------------------

    void dragOver_data()
    {
        // Source and target are object names on the board. An empty source stands for a drag that
        // brings no object at all.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own group list") << "G1"
                                        << "G1" << false;
        QTest::newRow("own no-group list") << "G"
                                           << "G" << false;
        QTest::newRow("group to group") << "G1"
                                        << "G2" << true;
        QTest::newRow("no group to group") << "G"
                                           << "G3" << true;
        QTest::newRow("group to no group") << "G3"
                                           << "G" << true;
        QTest::newRow("not a list") << "Label43"
                                    << "G1" << false;
        QTest::newRow("nothing") << ""
                                 << "G1" << false;
    }
    void dragOver()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        Board b(3, {archer(QStringLiteral("Anna"), 1)});
        // Looks for any QWidget rather than a list, so that Label43 can be tried as a source that
        // is not a list.
        QObject *from = source.isEmpty() ? nullptr : b.w->findChild<QWidget *>(source);
        QCOMPARE(b.w->GDragOver(from, b.list(target)), accepted);
        // A refused drop changes nothing.
        if (!accepted && from == b.list(target)) {
            // GDragDrop moves what is selected, so an entry is selected first; otherwise the drop
            // would do nothing for a different reason than the refusal under test.
            b.list(target)->setCurrentRow(0);
            b.w->GDragDrop(from, b.list(target));
            QCOMPARE(b.list(1)->count(), 1);
            QCOMPARE(b.storedGruppe(b.idOf(QStringLiteral("Anna"))), Opt(1));
        }
    }

    void dropSavesGroup_data()
    {
        QTest::addColumn<Opt>("from");
        QTest::addColumn<Opt>("to");
        QTest::newRow("into a group") << Opt() << Opt(3);
        QTest::newRow("between groups") << Opt(1) << Opt(3);
        QTest::newRow("into Ohne Gruppe") << Opt(2) << Opt();
    }
    void dropSavesGroup()
    {
        QFETCH(Opt, from);
        QFETCH(Opt, to);
        // Mara is stored before Ben, who is already in group 3. If she comes last there after the
        // drop, the entry was appended and not put in by storage order. Zoe plays the same part
        // for the sorted list without a group.
        Board b(3, {archer(QStringLiteral("Mara"), from), archer(QStringLiteral("Zoe")),
                    archer(QStringLiteral("Ben"), 3)});
        const int id = b.idOf(QStringLiteral("Mara"));
        // The drop moves what is selected in the source list.
        b.list(from)->setCurrentRow(rowOfId(b.list(from), id));
        b.w->GDragDrop(b.list(from), b.list(to));

        QCOMPARE(b.storedGruppe(id), to); // no group is stored empty, not as 0
        QCOMPARE(rowOfId(b.list(from), id), -1);
        QVERIFY(b.list(from)->selectedItems().isEmpty()); // no neighbour inherits the selection
        if (to)
            QCOMPARE(names(b.list(to)).last(), QStringLiteral("Mara")); // appended
        else
            QCOMPARE(names(b.list(to)),
                     (QStringList{QStringLiteral("Mara"), QStringLiteral("Zoe")})); // sorted in
        QCOMPARE(b.label43(), QStringLiteral("Ohne Gruppe (%1 / 3)").arg(b.list(Opt())->count()));
        if (to)
            QCOMPARE(b.strip(*to)->text(),
                     QStringLiteral("Gruppe %1 (%2)").arg(*to).arg(b.list(to)->count()));
        // What the board shows is what the table holds.
        b.w->UpdateGruppen();
        // Checks the list but not the row: after the rebuild a group stands in storage order
        // again, so Mara may have moved from last place to first.
        QVERIFY(rowOfId(b.list(to), id) >= 0);
    }

    void dropWithoutSelectionDoesNothing()
    {
        Board b(2, {archer(QStringLiteral("Mara"), 1)});
        // Nothing was selected in the freshly built list, so there is no archer to move, although
        // both lists are valid and differ.
        b.w->GDragDrop(b.list(1), b.list(2));
        QCOMPARE(b.list(1)->count(), 1);
        QCOMPARE(b.storedGruppe(b.idOf(QStringLiteral("Mara"))), Opt(1));
    }

    void dropsReachAConnectedStation()
    {
        // A stand-in station on loopback: the board's drop goes out as an archer record with the
        // bare name, and a group record from the station redraws the open board.
        Board b(3, {archer(QStringLiteral("Mara"), 2), archer(QStringLiteral("Ben"), 1)});
        StationStandIn station;
        QVERIFY(station.listen(QHostAddress(QHostAddress::LocalHost)));
        StationLink &link = b.fx.session->link();
        link.setPorts(station.udpPort(), station.tcpPort());
        // Sets the timer to a whole day so that it cannot fire during the test. The search is
        // started by hand through Timer1Timer instead, after the ports are set.
        link.timer()->setInterval(24 * 3600 * 1000);
        // The spy must exist before the search starts, or a quick transfer could be over before
        // anyone listens.
        QSignalSpy transferred(&link, &StationLink::transferDone);
        link.Timer1Timer();
        QVERIFY(transferred.wait(10000));
        QVERIFY(link.isConnected());
        QTRY_COMPARE(station.records().size(), 3); // the header and both archers
        const int sentBefore = 3;

        const int mara = b.idOf(QStringLiteral("Mara"));
        b.list(2)->setCurrentRow(rowOfId(b.list(2), mara));
        b.w->GDragDrop(b.list(2), b.list(Opt()));
        QTRY_COMPARE(station.records().size(), sentBefore + 1);
        const StationRecord sent = station.records().last();
        // Leaving a group travels as 0 in the record, while the file stores an empty value for the
        // same move, as dropSavesGroup checks.
        QCOMPARE(sent, StationRecord::archer(mara, QStringLiteral("Mara"), 0));
        QCOMPARE(sent.value, 0);

        const int ben = b.idOf(QStringLiteral("Ben"));
        station.send(StationRecord::group(ben, QStringLiteral("Ben"), 3));
        // The record arrives through the socket, so the test waits until the board has redrawn.
        // After that the old list and the file can be checked without waiting.
        QTRY_VERIFY(rowOfId(b.list(3), ben) >= 0);
        QCOMPARE(rowOfId(b.list(1), ben), -1);
        QCOMPARE(b.storedGruppe(ben), Opt(3));
    }

    void stripsWarnByColour_data()
    {
        // The colour depends on the size after the move, which is before + delta: 4 + 1 = 5 gives
        // lime, 7 - 1 = 6 gives yellow, and 1 - 1 = 0 gives the sky blue of an empty group, whose
        // strip also drops the count.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("delta"); // +1: one dropped in, -1: one dragged out
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("fifth: lime") << 4 << 1 << QColor(0x00, 0xFF, 0x00) << "Gruppe 4 (5)";
        QTest::newRow("sixth: yellow") << 5 << 1 << QColor(0xFF, 0xFF, 0x00) << "Gruppe 4 (6)";
        QTest::newRow("seventh: red") << 6 << 1 << QColor(0xFF, 0x00, 0x00) << "Gruppe 4 (7)";
        QTest::newRow("back to six") << 7 << -1 << QColor(0xFF, 0xFF, 0x00) << "Gruppe 4 (6)";
        QTest::newRow("emptied: sky blue") << 1 << -1 << QColor(0xA6, 0xCA, 0xF0) << "Gruppe 4";
    }
    void stripsWarnByColour()
    {
        QFETCH(int, before);
        QFETCH(int, delta);
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QList<Archer> archers{archer(QStringLiteral("Neu"))};
        for (int i = 0; i < before; ++i)
            archers << archer(QStringLiteral("Schütze %1").arg(i), 4);
        Board b(6, archers);
        // For +1 the single archer without a group, "Neu" in row 0, goes into group 4. For -1 the
        // first archer of group 4 goes to group 5, so the strip of group 4 must change on the
        // source side of a move too.
        if (delta > 0)
            QVERIFY(b.w->moveArcher(b.list(Opt()), 0, b.list(4)));
        else
            QVERIFY(b.w->moveArcher(b.list(4), 0, b.list(5)));
        QCOMPARE(b.strip(4)->text(), text);
        QCOMPARE(b.strip(4)->palette().color(QPalette::Window), colour);
        QCOMPARE(b.strip(4)->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void twoArchersOfOneNameMoveIndependently()
    {
        Board b(3, {archer(QStringLiteral("Anna Berg")), archer(QStringLiteral("Carl")),
                    archer(QStringLiteral("Anna Berg"))});
        // The IDs are taken by position in the stored order, because idOf finds only the first
        // archer of a name and could not reach the second.
        const QList<Archer> all = b.file().archers();
        const int first = all[0].id;
        const int second = all[2].id;

        // Moves the second one first: code that looked the archer up by name would find the first
        // one and save the group on the wrong person.
        QVERIFY(b.move(second, Opt(), Opt(2)));
        QCOMPARE(b.storedGruppe(second), Opt(2));
        QCOMPARE(b.storedGruppe(first), Opt());
        QVERIFY(b.move(first, Opt(), Opt(3)));
        QVERIFY(b.move(second, Opt(2), Opt(1)));
        QCOMPARE(b.storedGruppe(first), Opt(3));
        QCOMPARE(b.storedGruppe(second), Opt(1));
        // Both names shown as stored; the entries keep their own archers through a rebuild.
        b.w->UpdateGruppen();
        QCOMPARE(names(b.list(1)), QStringList{QStringLiteral("Anna Berg")});
        QCOMPARE(names(b.list(3)), QStringList{QStringLiteral("Anna Berg")});
        QCOMPARE(rowOfId(b.list(1), second), 0);
        QCOMPARE(rowOfId(b.list(3), first), 0);
    }

    void deletedArcherOnlyMovesInTheLists()
    {
        Board b(2, {archer(QStringLiteral("Gone"), 1), archer(QStringLiteral("Stays"), 1)});
        const int id = b.idOf(QStringLiteral("Gone"));
        b.file().deleteArcher(id);
        // The entry is still on the board although its archer is gone from the file. The move has
        // to succeed without a message, and the entry disappears with the next rebuild from the
        // file.
        QVERIFY(b.move(id, Opt(1), Opt(2)));
        QCOMPARE(names(b.list(2)), QStringList{QStringLiteral("Gone")});
        QVERIFY(b.fx.script.shown.isEmpty());
        b.w->UpdateGruppen();
        QCOMPARE(b.list(2)->count(), 0);
        QCOMPARE(names(b.list(1)), QStringList{QStringLiteral("Stays")});
    }

    void failedSaveKeepsTheName()
    {
        Board b(2, {archer(QStringLiteral("Mara"), 1)});
        const int id = b.idOf(QStringLiteral("Mara"));
        // In this mode SQLite refuses every write on the connection but still answers reads, so
        // the save fails while the board can go on working.
        b.file().db().exec(QStringLiteral("PRAGMA query_only = ON"));
        QVERIFY(!b.move(id, Opt(1), Opt(2)));
        QCOMPARE(b.fx.script.shown.size(), 1);
        QCOMPARE(b.fx.script.shown.first().kind, Dialogs::Kind::Error);
        // After a failed save the entry must still be in its old list, and the count on the strip
        // must not have moved either.
        QCOMPARE(names(b.list(1)), QStringList{QStringLiteral("Mara")});
        QCOMPARE(b.list(2)->count(), 0);
        QCOMPARE(b.strip(1)->text(), QStringLiteral("Gruppe 1 (1)"));
        b.file().db().exec(QStringLiteral("PRAGMA query_only = OFF"));
        QCOMPARE(b.storedGruppe(id), Opt(1));
    }

    // ---- the station link ----------------------------------------------------------------------

    void groupRecordRedrawsOpenBoard()
    {
        Board b(6, {archer(QStringLiteral("Mara"), 1), archer(QStringLiteral("Zoe"))});
        // As the link does after storing a group record from the station.
        b.file().setGruppe(b.idOf(QStringLiteral("Mara")), 5);
        b.file().setGruppe(b.idOf(QStringLiteral("Zoe")), 0);
        // setGruppe changes the file, and this signal tells the board. The checks follow without
        // any waiting, so the redraw has to happen within the emit.
        emit b.fx.session->link().groupsChanged();
        QCOMPARE(names(b.list(5)), QStringList{QStringLiteral("Mara")});
        QCOMPARE(b.list(1)->count(), 0);
        QCOMPARE(names(b.list(Opt())), QStringList{QStringLiteral("Zoe")});
        QCOMPARE(b.strip(5)->text(), QStringLiteral("Gruppe 5 (1)"));
        QCOMPARE(b.label43(), QStringLiteral("Ohne Gruppe (1 / 2)"));
    }

    // ---- forming groups by rules -------------------------------------------------------------

    void dialogPreviewsAndApplies_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("the board's button") << false;
        QTest::newRow("Bearbeiten → Gruppen bilden…") << true;
    }
    void dialogPreviewsAndApplies()
    {
        QFETCH(bool, fromMenu);
        Board b(formingCourse(6), formingField());
        // Counts how often the board is redrawn. Saving nine archers must cause one redraw, not
        // nine.
        QSignalSpy rebuilt(b.w, &TGruppenFRM::boardRebuilt);
        auto *undo = b.w->findChild<QPushButton *>(QStringLiteral("RueckgaengigBTN"));
        QVERIFY(!undo->isEnabled());

        // Collects what the dialog shows so that it can be checked after the dialog has closed. A
        // failing QVERIFY inside the lambda would merely leave the lambda, and the modal dialog
        // would stay open and block the test.
        struct Seen {
            bool dialog = false;
            QStringList strips, heads, left;
            QString quality, qualityTogether, sizes;
            int seedBefore = -1, seedAfter = -1;
            QList<std::optional<int>> previewed;
            QList<ArcherId> ids;
        } seen;
        // Must be set up before the button or menu item is triggered, because that call does not
        // return until the dialog closes. The timer fires in the dialog's own event loop and works
        // the dialog from there.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<GroupFormingDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen.dialog = true;
            for (int g = 1; g <= 6; ++g)
                if (auto *strip = d->findChild<QLabel *>(QStringLiteral("Strip%1").arg(g))) {
                    seen.strips << strip->text();
                    seen.heads << d->findChild<QLabel *>(QStringLiteral("Koepfe%1").arg(g))->text();
                }
            auto *left = d->findChild<QListWidget *>(QStringLiteral("NichtEingeteilt"));
            seen.left = names(left);
            seen.quality = d->findChild<QLabel *>(QStringLiteral("Qualitaet"))->text();
            seen.sizes = d->findChild<QLabel *>(QStringLiteral("Groessen"))->text();
            d->findChild<QRadioButton *>(QStringLiteral("VereineZusammen"))->setChecked(true);
            seen.qualityTogether = d->findChild<QLabel *>(QStringLiteral("Qualitaet"))->text();
            // Goes back to mixing the clubs before the seed is changed and the result applied, so
            // the detour through the other rule serves just to read its quality text.
            d->findChild<QRadioButton *>(QStringLiteral("VereineMischen"))->setChecked(true);
            auto *seed = d->findChild<QSpinBox *>(QStringLiteral("Startwert"));
            seen.seedBefore = seed->value();
            d->findChild<QPushButton *>(QStringLiteral("NeuMischen"))->click();
            seen.seedAfter = seed->value();
            // Reads the result after the last change and before it is applied. The groups are in
            // the order of the stored archers, which is why they can be compared by index below.
            seen.previewed = d->result().groups;
            d->findChild<QPushButton *>(QStringLiteral("Uebernehmen"))->click();
        });
        if (fromMenu) {
            QAction *item = b.fx.form->findChild<QAction *>(QStringLiteral("GruppenBilden1"));
            QVERIFY(item->isEnabled());
            item->trigger();
        } else {
            b.w->findChild<QPushButton *>(QStringLiteral("GruppenBildenBTN"))->click();
        }
        QVERIFY(seen.dialog);

        // Nine archers, eight on each day, on six targets: two groups of four a day, spread over
        // the course.
        QCOMPARE(seen.strips.size(), 2);
        // Two groups on six targets stand 6 / 2 = 3 apart, hence 1 and 4. For both to have four
        // archers on each day, Name4 and Name5 must share a group, which then has five members and
        // the other four. The check leaves open which of the two it is.
        QVERIFY2(seen.strips.at(0).startsWith(QStringLiteral("Gruppe 1 (")) &&
                     seen.strips.at(1).startsWith(QStringLiteral("Gruppe 4 (")),
                 qPrintable(seen.strips.join(", ")));
        QCOMPARE(seen.heads, (QStringList{"Tag 1: 4, Tag 2: 4", "Tag 1: 4, Tag 2: 4"}));
        QCOMPARE(seen.left,
                 QStringList{QStringLiteral("Name9 Vorname – Klasse „Jugend“ unbekannt")});
        // The wording shows which rule produced the preview: the text speaks of club pairs while
        // clubs are mixed and must not do so once they are kept together.
        QVERIFY2(seen.quality.contains(QStringLiteral("Vereinspaar")), qPrintable(seen.quality));
        QVERIFY2(seen.qualityTogether.contains(QStringLiteral("Verein")) &&
                     !seen.qualityTogether.contains(QStringLiteral("Vereinspaar")),
                 qPrintable(seen.qualityTogether));
        QVERIFY2(seen.sizes.startsWith(QStringLiteral("2 Gruppen, Tag 1: 4, Tag 2: 4 Schützen")),
                 qPrintable(seen.sizes));
        QCOMPARE(seen.seedAfter, seen.seedBefore + 1);

        // What the preview showed is what the file holds, and the board shows it, drawn once.
        const QList<Archer> stored = b.file().archers();
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(stored.at(i).gruppe, seen.previewed.at(i));
        QCOMPARE(rebuilt.size(), 1);
        for (const Archer &a : stored)
            QVERIFY(rowOfId(b.list(a.gruppe), int(a.id)) >= 0);
        // Name9, whose class is unknown, is the one archer left without a group.
        QCOMPARE(b.label43(), QStringLiteral("Ohne Gruppe (1 / 10)"));
        QVERIFY(undo->isEnabled());
    }

    void cancelWritesNothing()
    {
        Board b(formingCourse(6), formingField());
        const QMap<int, int> before = storedGroups(b.file());
        // Set up before the call for the same reason as in dialogPreviewsAndApplies:
        // GruppenBildenClick blocks until the dialog is closed.
        QTimer::singleShot(0, this, [] {
            if (auto *d = qobject_cast<GroupFormingDialog *>(QApplication::activeModalWidget()))
                d->findChild<QPushButton *>(QStringLiteral("Abbrechen"))->click();
        });
        b.w->GruppenBildenClick();
        QCOMPARE(storedGroups(b.file()), before);
        QVERIFY(!b.w->findChild<QPushButton *>(QStringLiteral("RueckgaengigBTN"))->isEnabled());
    }

    void undoOutlivesTheWindow()
    {
        // The archers start in groups 1 and 2, so the step back has to restore real groups and
        // could not pass by simply clearing them.
        Board b(formingCourse(6), formingField(1));
        const QMap<int, int> before = storedGroups(b.file());
        QVERIFY(b.w->formGroups(formingOptions(false)));
        // Makes sure the forming changed something; otherwise the comparison after the step back
        // would prove nothing.
        QVERIFY(storedGroups(b.file()) != before);

        // Another desk and back: the board is a new window, the step back is still there.
        b.fx.form->ShowChildWindow(ChildKind::Anmeldung);
        MainFormFixture::settle();
        b.fx.form->ShowChildWindow(ChildKind::Gruppen);
        MainFormFixture::settle();
        auto *board = b.fx.child<TGruppenFRM>(ChildKind::Gruppen);
        QVERIFY(board && board != b.w);
        auto *undo = board->findChild<QPushButton *>(QStringLiteral("RueckgaengigBTN"));
        QVERIFY(undo->isEnabled());
        QSignalSpy rebuilt(board, &TGruppenFRM::boardRebuilt);
        undo->click();
        QCOMPARE(storedGroups(b.file()), before);
        QCOMPARE(rebuilt.size(), 1);
        QVERIFY(!undo->isEnabled()); // one step
        for (const Archer &a : b.file().archers())
            QVERIFY(rowOfId(board->findChild<QListWidget *>(GroupPlacement::listName(a.gruppe)),
                            int(a.id)) >= 0);
    }

    void undoEndsWithTheTournament()
    {
        Board b(formingCourse(6), formingField());
        QVERIFY(b.w->formGroups(formingOptions()));
        // Takes the path before reopening, since b.file() belongs to the tournament that is about
        // to be closed.
        const QString path = b.file().path();
        b.fx.openTournament(path); // closes it and opens it again
        b.fx.form->ShowChildWindow(ChildKind::Gruppen);
        MainFormFixture::settle();
        auto *board = b.fx.child<TGruppenFRM>(ChildKind::Gruppen);
        QVERIFY(board);
        // Even the same file opened again offers no step back: it lives as long as the open
        // tournament, not as long as the file.
        QVERIFY(!board->findChild<QPushButton *>(QStringLiteral("RueckgaengigBTN"))->isEnabled());
    }

    void rulesThatCannotBeMetWriteNothing()
    {
        Board b(formingCourse(2), formingField());
        const QMap<int, int> before = storedGroups(b.file());
        GroupForming::Options o = formingOptions();
        o.minSize = 2;
        // Two targets with at most three archers have 2 * 3 = 6 places a day, too few for eight.
        // The forming must report this in one message and leave the file untouched.
        o.maxSize = 3; // eight archers a day, two targets of three
        QVERIFY(!b.w->formGroups(o));
        QCOMPARE(b.fx.script.shown.size(), 1);
        QVERIFY(b.fx.script.shown.first().text.startsWith(QStringLiteral("Zu viele Schützen")));
        QCOMPARE(storedGroups(b.file()), before);
    }

    void stationFollowsInOneBurst()
    {
        Board b(formingCourse(6), formingField());
        // A real group station on loopback, found and filled by the manager's link.
        TForm1 station(StationTest::testConfig());
        station.show();
        QVERIFY(QTest::qWaitFor([&] { return station.server().isLinkConnected(); }, 5000));
        StationLink &link = b.fx.session->link();
        link.setPorts(station.server().udpPort(), station.server().tcpPort());
        link.timer()->setInterval(24 * 3600 * 1000);
        QSignalSpy transferred(&link, &StationLink::transferDone);
        link.Timer1Timer();
        QVERIFY(transferred.wait(10000));
        // Waits until both sides agree before anything is counted, so the numbers below come from
        // the forming and not from the first transfer.
        QTRY_COMPARE(stationGroups(station), storedGroups(b.file()));

        int bursts = 0, records = 0;
        connect(&station.server(), &StationServer::recordsReceived, this,
                [&](const QList<StationRecord> &r) {
                    ++bursts;
                    records += int(r.size());
                });
        QSignalSpy drained(&station.server(), &StationServer::drained);
        QVERIFY(b.w->formGroups(formingOptions()));
        QTRY_COMPARE(stationGroups(station), storedGroups(b.file()));
        // Equal groups do not prove that the sending is over. The pause gives a late second burst
        // time to arrive and be counted.
        QTest::qWait(200);    // nothing more comes
        QCOMPARE(records, 9); // every archer who got a group, and no one else
        QCOMPARE(bursts, 1);
        QCOMPARE(drained.size(), 1); // so the station drew its board once
        // The station's boxes show what the board shows.
        for (int g = 1; g <= 6; ++g)
            QCOMPARE(station.board().strip(g)->text(), b.strip(g)->text());
        QVERIFY(b.strip(1)->text().startsWith(QStringLiteral("Gruppe 1 (")));

        // The step back reaches the station the same way.
        bursts = 0;
        // Nobody had a group before the forming, so after the step back every archer at the
        // station must be at 0, again in a single burst.
        b.w->findChild<QPushButton *>(QStringLiteral("RueckgaengigBTN"))->click();
        QTRY_COMPARE(stationGroups(station), storedGroups(b.file()));
        QTest::qWait(200);
        QCOMPARE(bursts, 1);
        for (int g : stationGroups(station))
            QCOMPARE(g, 0);
    }

    void boardReopensWithStoredGroups()
    {
        Board b(3, {archer(QStringLiteral("Mara"))});
        QVERIFY(b.move(b.idOf(QStringLiteral("Mara")), Opt(), Opt(2)));
        b.fx.form->ShowChildWindow(ChildKind::Gruppen); // closes the board and opens it anew
        MainFormFixture::settle();
        auto *again = b.fx.child<TGruppenFRM>(ChildKind::Gruppen);
        QVERIFY(again);
        // The new window has not seen the move and can know Mara's group only from the file, so
        // this shows that the move was really saved.
        QCOMPARE(names(again->findChild<QListWidget *>(QStringLiteral("G2"))),
                 QStringList{QStringLiteral("Mara")});
    }
};

// Supplies main(), which creates the application object and runs the class. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file rather than in a
// header.
QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
