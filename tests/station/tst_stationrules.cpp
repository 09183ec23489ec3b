// The station's plain rules: waiting frame, status bar panels, slot cap, list names, wheel,
// manager count and the display states.
#include "station/StationRules.h"

#include <QtTest>

using namespace StationRules;

// Checks the station's calculations and small state holders by plain calls, with no window or
// socket. A slot ending in _data fills a table of named rows, and Qt Test runs the slot of the
// same name once per row, which fetches its values by column name. Wheel, manager count and
// display keep state between calls, so their tests feed one object a sequence of inputs. The
// metatype declared here lets an optional number be such a column.
Q_DECLARE_METATYPE(std::optional<int>)

class TestStationRules : public QObject {
    Q_OBJECT
private slots:
    // For 1280x800 with a board 209 wide: (1280 - 209) / 2 = 535, less 180 gives x 355, and 800 /
    // 2 - 150 gives y 250. The text lies at 355 + 60 = 415 and 250 + 93 - 15 = 328.
    void waitingFrame_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("l");
        QTest::addColumn<QPoint>("shape2");
        QTest::addColumn<QPoint>("shape3");
        QTest::addColumn<QPoint>("label2");
        // (W - L) / 2 - 180, H / 2 - 150; the grey frame 4 px right and below; the text 60 px
        // in and 15 px above the middle of the 186 px frame.
        QTest::newRow("1280x800") << 1280 << 800 << 209 << QPoint(355, 250) << QPoint(359, 254)
                                  << QPoint(415, 328);
        QTest::newRow("design size")
            << 816 << 489 << 209 << QPoint(123, 94) << QPoint(127, 98) << QPoint(183, 172);
        // (1001 - 200) / 2 is 400.5 and counts as 400, giving 220; 601 / 2 counts as 300, giving
        // 150. The half is dropped before the fixed offset is taken off.
        QTest::newRow("odd sizes round toward zero")
            << 1001 << 601 << 200 << QPoint(220, 150) << QPoint(224, 154) << QPoint(280, 228);
        // Nothing clamps the position: (300 - 209) / 2 = 45, less 180 gives -135, and 100 - 150
        // gives -50.
        QTest::newRow("narrow window goes left of the board")
            << 300 << 200 << 209 << QPoint(-135, -50) << QPoint(-131, -46) << QPoint(-75, 28);
    }
    void waitingFrame()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, l);
        QFETCH(QPoint, shape2);
        QFETCH(QPoint, shape3);
        QFETCH(QPoint, label2);
        QCOMPARE(StationRules::waitingFrame(w, h, l), (WaitingFrame{shape2, shape3, label2}));
    }

    // The light starts 2 px after the text (217 + 94 = 311, so 313) and ends at 4 + 15 = 19, level
    // with the panel's lower edge 2 + 17. The progress bar loses 2 px on either side: 50 - 4 = 46.
    void statusPanels()
    {
        // A panel of 130 x 17 at (215, 2): text 94 wide, then the round light.
        const NetworkPanel panel = networkPanel(QRect(215, 2, 130, 17));
        QCOMPARE(panel.label, QRect(217, 2, 94, 15));
        QCOMPARE(panel.light, QRect(313, 4, 15, 15));
        QCOMPARE(progressPanel(QRect(349, 2, 50, 17)), QRect(351, 2, 46, 15));
    }

    // The rows 200 and 201 pin the edge: at 200 the groups are shown without a note, and one more
    // sets the note while the shown number stays at 200.
    void slotCap_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("noted");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("56") << 56 << 56 << false;
        QTest::newRow("200") << 200 << 200 << false;
        QTest::newRow("201") << 201 << 200 << true;
        QTest::newRow("65535") << 65535 << 200 << true;
    }
    void slotCap()
    {
        QFETCH(int, groups);
        QFETCH(int, shown);
        QFETCH(bool, noted);
        QCOMPARE(shownGroups(groups), shown);
        // An empty text stands for "no note". When there is one, it must name the full number of
        // groups, such as 201, not the capped one.
        QCOMPARE(!slotNote(groups).isEmpty(), noted);
        if (noted)
            QVERIFY(slotNote(groups).contains(QString::number(groups)));
    }

    // Group numbers start at 1, so "G0" yields no number, just like "G" alone, a non-number after
    // the letter, or the name of another control.
    void listName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("group");
        QTest::newRow("no-group list") << "G" << std::optional<int>();
        QTest::newRow("G1") << "G1" << std::optional<int>(1);
        QTest::newRow("G12") << "G12" << std::optional<int>(12);
        QTest::newRow("G200") << "G200" << std::optional<int>(200);
        QTest::newRow("lower case g") << "g7" << std::optional<int>(7);
        QTest::newRow("G0") << "G0" << std::optional<int>();
        QTest::newRow("not a number") << "Gx" << std::optional<int>();
        QTest::newRow("other control") << "Panel2" << std::optional<int>();
    }
    void listName()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, group);
        // An empty optional equals only another empty one, so returning 0 for "G0" would fail
        // here.
        QCOMPARE(groupOfListName(name), group);
    }

    // 120 units make one row, with the sign turned round. Parts add up: -40 three times is -120,
    // so the third call gives 1 row and the fourth starts again from zero.
    void wheel_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("one notch toward the user") << QList<int>{-120} << QList<int>{1};
        QTest::newRow("one notch away") << QList<int>{120} << QList<int>{-1};
        QTest::newRow("two notches at once") << QList<int>{-240} << QList<int>{2};
        QTest::newRow("touchpad parts") << QList<int>{-40, -40, -40, -40} << QList<int>{0, 0, 1, 0};
        QTest::newRow("turned back") << QList<int>{-60, 60, -60} << QList<int>{0, 0, 0};
    }
    void wheel()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, rows);
        // One object takes the whole sequence, because the remainder of one call has to carry over
        // to the next.
        WheelSteps steps;
        QList<int> got;
        for (int d : deltas)
            got << steps.add(d);
        QCOMPARE(got, rows);
    }

    // Connections are counted by their number, and the result of ended() tells whether this call
    // took one off.
    void managerCount()
    {
        ManagerCount count;
        count.accepted(1);
        count.accepted(2);
        QCOMPARE(count.count(), quint16(2));
        // An error and the disconnect after it count a connection off once.
        QVERIFY(count.ended(1));
        QVERIFY(!count.ended(1));
        QCOMPARE(count.count(), quint16(1));
        // An unknown number must leave the count at 1; otherwise taking off connection 2 would not
        // end at exactly 0.
        QVERIFY(!count.ended(99));
        QVERIFY(count.ended(2));
        QCOMPARE(count.count(), quint16(0));
    }

    // The event words are a small script that display() turns into calls; the other columns are
    // the look expected after the last event.
    void display_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QString>("title");
        const QString waiting = "Keine Verbindung zum Server";
        QTest::newRow("start") << QStringList{} << true << waiting << LightRed
                               << "Gruppeneinteilung";
        QTest::newRow("manager connects")
            << QStringList{"manager 10.77.0.2"} << false << "Verbunden mit 10.77.0.2" << LightGreen
            << "Gruppeneinteilung";
        QTest::newRow("loopback link alone changes nothing")
            << QStringList{"link"} << true << waiting << LightRed << "Gruppeneinteilung";
        QTest::newRow("header") << QStringList{"manager 10.77.0.2", "tournament"} << false
                                << "Verbunden mit 10.77.0.2" << LightGreen
                                << "Gruppeneinteilung [Herbst]";
        QTest::newRow("Id above 32000")
            << QStringList{"manager 10.77.0.2", "tournament", "dropped"} << false
            << "Verbunden mit 10.77.0.2" << LightYellow << "Gruppeneinteilung [Herbst]";
        // The yellow light is not sticky: the next stored archer turns it green again.
        QTest::newRow("archer after a dropped record")
            << QStringList{"manager 10.77.0.2", "dropped", "archer"} << false
            << "Verbunden mit 10.77.0.2" << LightGreen << "Gruppeneinteilung";
        QTest::newRow("manager closes") << QStringList{"manager 10.77.0.2", "tournament", "closed"}
                                        << true << waiting << LightRed << "Gruppeneinteilung";
        // A failed manager brings the frame back and shortens the title but leaves status and
        // light, whereas a closed one resets these two as well.
        QTest::newRow("manager error keeps status and light")
            << QStringList{"manager 10.77.0.2", "tournament", "dropped", "failed"} << true
            << "Verbunden mit 10.77.0.2" << LightYellow << "Gruppeneinteilung";
        QTest::newRow("second manager shows its address")
            << QStringList{"manager 10.77.0.2", "manager 10.77.0.3"} << false
            << "Verbunden mit 10.77.0.3" << LightGreen << "Gruppeneinteilung";
        QTest::newRow("one of two managers closes: waiting")
            << QStringList{"manager 10.77.0.2", "manager 10.77.0.3", "closed"} << true << waiting
            << LightRed << "Gruppeneinteilung";
    }
    // Replays the events on one fresh state object and compares the whole look at the end.
    void display()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, frame);
        QFETCH(QString, status);
        QFETCH(QColor, light);
        QFETCH(QString, title);
        StationRules::Display d;
        // Only goes up, even on "closed" or "failed": it merely supplies the number passed along
        // with an accepted connection. For "link" it is passed unchanged, so 0 marks a connection
        // that is no manager.
        quint16 managers = 0;
        for (const QString &event : events) {
            if (event.startsWith("manager "))
                d.accepted(++managers, event.mid(8));
            else if (event == "link")
                d.accepted(managers, "127.0.0.1");
            else if (event == "tournament")
                d.tournament("Gruppeneinteilung [Herbst]");
            else if (event == "dropped")
                d.recordDropped();
            else if (event == "archer")
                d.archerStored();
            else if (event == "closed")
                d.closed();
            else if (event == "failed")
                d.managerFailed();
        }
        QCOMPARE(d.look(), (Look{frame, status, light, title}));
    }
};

// Runs on a plain core application without a display; points, rectangles and colours are mere
// values and need no window system.
QTEST_GUILESS_MAIN(TestStationRules)
#include "tst_stationrules.moc"
