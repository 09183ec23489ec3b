// The station's server through real sockets: discovery, every receiving rule with the table and
// board after it, the relay of group records and the manager count, on 127.0.0.1 and, as root,
// with managers on another host (network namespaces); and the station under hostile or broken
// peers: floods of records and connections, a manager that does not read, ports held by others.
#include "board/BoardList.h"
#include "shared/Discovery.h"
#include "station/GroupBoard.h"
#include "station/Shape.h"
#include "station/StationServer.h"
#include "station/StationStore.h"
#include "station/TForm1.h"
#include "tests/station/StationTestSupport.h"
#include "tests/support/Netns.h"

#include <QDir>
#include <QLabel>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace StationTest;
using Records = QList<StationRecord>;
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(StationRecord)

namespace {

const QHostAddress Loopback(QHostAddress::LocalHost);

// Shorthand for the data rows, where group 0 means "in no group": archer(3, "Adler", 0) ends up in
// the table as "3:Adler:".
StationRecord archer(int id, const QString &name, int gruppe)
{
    return StationRecord::archer(id, name, gruppe == 0 ? std::nullopt : std::optional(gruppe));
}

} // namespace

class TestStationServer : public QObject {
    Q_OBJECT
private:
    // Outlives the stations of the tests, whose temporary files go here, and is deleted together
    // with the test object.
    QTemporaryDir m_tmp;

    // A shown station whose loopback link is up.
    std::unique_ptr<TForm1> station(const StationConfig &config = testConfig())
    {
        // Returns null when the link is not up within 5 seconds, so a caller has to check the
        // pointer first. QVERIFY cannot be used in here, since it leaves a function by a plain
        // return without a value.
        auto form = std::make_unique<TForm1>(config);
        form->show();
        if (!QTest::qWaitFor([&] { return form->server().isLinkConnected(); }, 5000))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Has to be set before the first form is built, because a form already has its working
        // copy once it is constructed.
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }

    // The state before a manager comes: both ports are open and the link is up, yet the display
    // still says there is no connection.
    void startsWaiting()
    {
        auto form = station();
        QVERIFY(form);
        QVERIFY(form->server().isListening());
        QVERIFY(form->server().isUdpBound());
        QCOMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung"));
        QCOMPARE(statusText(*form), QStringLiteral("Keine Verbindung zum Server"));
        QCOMPARE(lightColour(*form), QColor(0xFF, 0, 0));
        QVERIFY(frameVisible(*form));
        // The loopback link is no manager.
        QCOMPARE(form->server().managerCount(), quint16(0));
    }

    // The content does not have to be a proper request: foreign text and even an empty datagram
    // get an answer.
    void discovery_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("manager's request") << Discovery::requestPayload();
        QTest::newRow("any other datagram") << QByteArray("hallo");
        QTest::newRow("empty datagram") << QByteArray();
    }
    // The reply must carry the station's address as its text and come from the very port that was
    // asked. The asker binds to port 0, so the system picks a free one.
    void discovery()
    {
        QFETCH(QByteArray, request);
        auto form = station();
        QVERIFY(form);
        QUdpSocket asker;
        QVERIFY(asker.bind(Loopback, 0));
        asker.writeDatagram(request, Loopback, form->server().udpPort());
        QTRY_VERIFY(asker.hasPendingDatagrams());
        const QNetworkDatagram reply = asker.receiveDatagram();
        QCOMPARE(reply.data(), QByteArray("127.0.0.1"));
        QCOMPARE(reply.senderPort(), int(form->server().udpPort()));
    }

    void stationRepliesAreNotAnswered_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("answered");
        QTest::newRow("manager's request") << Discovery::requestPayload() << true;
        QTest::newRow("another station's reply") << QByteArray("10.77.0.2") << false;
        QTest::newRow("reply with spaces") << QByteArray(" 192.168.1.20 ") << false;
        QTest::newRow("own reply") << QByteArray("127.0.0.1") << false;
        QTest::newRow("three numbers") << QByteArray("10.77.2") << true;
        QTest::newRow("number above 255") << QByteArray("10.77.0.256") << true;
        QTest::newRow("text") << QByteArray("hallo") << true;
    }
    void stationRepliesAreNotAnswered()
    {
        // Two stations that answered each other's answers would never stop.
        QFETCH(QByteArray, datagram);
        QFETCH(bool, answered);
        auto form = station();
        QVERIFY(form);
        QUdpSocket asker;
        QVERIFY(asker.bind(Loopback, 0));
        asker.writeDatagram(datagram, Loopback, form->server().udpPort());
        // A request behind it: its answer shows that the first datagram has been handled.
        asker.writeDatagram(Discovery::requestPayload(), Loopback, form->server().udpPort());
        QTRY_VERIFY(asker.hasPendingDatagrams());
        // Leaves time for a second reply to arrive, so that the count below does not stop at the
        // first one.
        QTest::qWait(200);
        int replies = 0;
        while (asker.hasPendingDatagrams()) {
            QCOMPARE(asker.receiveDatagram().data(), QByteArray("127.0.0.1"));
            ++replies;
        }
        // The request sent behind always brings one reply; the datagram under test adds the second
        // only if it was answered.
        QCOMPARE(replies, answered ? 2 : 1);
    }

    // Table rows read "ID:name:group". The shown lines give each group's list with its caption and
    // names, then the list "G" of archers without a group, then its caption with their number out
    // of the total, such as 1 of 3.
    void receivingRules_data()
    {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        const QColor green(0x00, 0x80, 0x00), yellow(0xFF, 0xFF, 0x00);
        // Sent in the order 7, 3, 5 on purpose, so that a table in ID order can be told from one
        // in storage order.
        const StationRecord herbst = StationRecord::header("Herbst", 3);
        const Records three = {herbst, archer(7, "Zander", 1), archer(3, "Adler", 0),
                               archer(5, "Meise (1)", 3)};

        QTest::newRow("header") << Records{herbst} << QStringList{}
                                << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2: ", "G3 Gruppe 3: ",
                                               "G: ", "Ohne Gruppe (0 von 0)"}
                                << "Gruppeneinteilung [Herbst]" << green;
        // Only the low 16 bits of the value count as the number of groups: 65538 - 65536 = 2, so
        // two boxes are made.
        QTest::newRow("header Value above 65535")
            << Records{StationRecord::header("Groß", 65536 + 2)} << QStringList{}
            << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2: ", "G: ", "Ohne Gruppe (0 von 0)"}
            << "Gruppeneinteilung [Groß]" << green;
        QTest::newRow("archers") << three << QStringList{"3:Adler:", "5:Meise (1):3", "7:Zander:1"}
                                 << QStringList{"G1 Gruppe 1 (1): Zander",
                                                "G2 Gruppe 2: ", "G3 Gruppe 3 (1): Meise (1)",
                                                "G: Adler", "Ohne Gruppe (1 von 3)"}
                                 << "Gruppeneinteilung [Herbst]" << green;
        // A second record with a known ID replaces the first: Zander moves from group 1 to 2 and
        // the total stays 3.
        QTest::newRow("archer changed in place")
            << (three + Records{archer(7, "Zander", 2)})
            << QStringList{"3:Adler:", "5:Meise (1):3", "7:Zander:2"}
            << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2 (1): Zander", "G3 Gruppe 3 (1): Meise (1)",
                           "G: Adler", "Ohne Gruppe (1 von 3)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // Group 4 does not exist among three groups. The archer is stored and counted in the
        // total, but is neither in a box nor among those without a group.
        QTest::newRow("group above the group count is in no list")
            << Records{herbst, archer(9, "Weit", 4)} << QStringList{"9:Weit:4"}
            << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2: ", "G3 Gruppe 3: ", "G: ",
                           "Ohne Gruppe (0 von 1)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // The record is dropped: table and board stay as after the first three archers, and only
        // the light turns yellow to tell of it.
        QTest::newRow("Id above 32000")
            << (three + Records{archer(32001, "Fremd", 1)})
            << QStringList{"3:Adler:", "5:Meise (1):3", "7:Zander:1"}
            << QStringList{"G1 Gruppe 1 (1): Zander", "G2 Gruppe 2: ", "G3 Gruppe 3 (1): Meise (1)",
                           "G: Adler", "Ohne Gruppe (1 von 3)"}
            << "Gruppeneinteilung [Herbst]" << yellow;
        // The limit itself still belongs to the allowed IDs.
        QTest::newRow("Id 32000 is stored")
            << Records{herbst, archer(32000, "Letzter", 2)} << QStringList{"32000:Letzter:2"}
            << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2 (1): Letzter",
                           "G3 Gruppe 3: ", "G: ", "Ohne Gruppe (0 von 1)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // Before a delete the rows come in ID order 3, 5, 7; after it they come as stored. With 3
        // gone and 1 added at the end that is 7, 5, 1, and the box lists Zander before Ahorn for
        // the same reason.
        QTest::newRow("delete, then storage order")
            << (three + Records{StationRecord::deleteRecord(3), archer(1, "Ahorn", 1)})
            << QStringList{"7:Zander:1", "5:Meise (1):3", "1:Ahorn:1"}
            << QStringList{"G1 Gruppe 1 (2): Zander, Ahorn",
                           "G2 Gruppe 2: ", "G3 Gruppe 3 (1): Meise (1)",
                           "G: ", "Ohne Gruppe (0 von 3)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // Even a delete that finds nothing switches to storage order: the rows now read 7, 3, 5,
        // as they were sent.
        QTest::newRow("delete of an unknown ID")
            << (three + Records{StationRecord::deleteRecord(99)})
            << QStringList{"7:Zander:1", "3:Adler:", "5:Meise (1):3"}
            << QStringList{"G1 Gruppe 1 (1): Zander", "G2 Gruppe 2: ", "G3 Gruppe 3 (1): Meise (1)",
                           "G: Adler", "Ohne Gruppe (1 von 3)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // The word Delete alone is not enough: this record carries it together with ID 3 but under
        // a different command, and Adler stays.
        QTest::newRow("Delete with another command deletes nothing")
            << (three + Records{{"Gruppe", 3, "Delete", -1}})
            << QStringList{"3:Adler:", "5:Meise (1):3", "7:Zander:1"}
            << QStringList{"G1 Gruppe 1 (1): Zander", "G2 Gruppe 2: ", "G3 Gruppe 3 (1): Meise (1)",
                           "G: Adler", "Ohne Gruppe (1 von 3)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // The counterpart: a person may be called Delete, and an archer record with that name is
        // stored like any other.
        QTest::newRow("an archer named Delete")
            << Records{herbst, archer(4, "Delete", 2)} << QStringList{"4:Delete:2"}
            << QStringList{"G1 Gruppe 1: ", "G2 Gruppe 2 (1): Delete",
                           "G3 Gruppe 3: ", "G: ", "Ohne Gruppe (0 von 1)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // A reset empties the table and removes the numbered boxes, while the list without a group
        // stays and the title takes the new name.
        QTest::newRow("reset") << (three + Records{StationRecord::reset("Frühjahr")})
                               << QStringList{} << QStringList{"G: ", "Ohne Gruppe (0 von 0)"}
                               << "Gruppeneinteilung [Frühjahr]" << green;
        // 46 letters and "Ende" make exactly 50 characters. The word at the end shows whether the
        // last characters reach the table and the board.
        const QString fifty = QString(46, u'x') + "Ende";
        QTest::newRow("name cut to 50")
            << Records{herbst, StationRecord::archerForTransfer(2, fifty, 1, 1)}
            << QStringList{"2:" + fifty + ":1"}
            << QStringList{"G1 Gruppe 1 (1): " + fifty,
                           "G2 Gruppe 2: ", "G3 Gruppe 3: ", "G: ", "Ohne Gruppe (0 von 1)"}
            << "Gruppeneinteilung [Herbst]" << green;
        // IDs 1 to 6 go to group 1 and 7 to 13 to group 2, which makes 6 and 7 members. Records
        // and expected rows are built by lambdas called on the spot; the padded numbers run from
        // S01 to S13.
        QTest::newRow("group of six and seven")
            << (Records{herbst} +
                [] {
                    Records r;
                    for (int i = 1; i <= 13; ++i)
                        r << archer(i, QStringLiteral("S%1").arg(i, 2, 10, QChar('0')),
                                    i <= 6 ? 1 : 2);
                    return r;
                }())
            <<
            [] {
                QStringList t;
                for (int i = 1; i <= 13; ++i)
                    t << QStringLiteral("%1:S%2:%3")
                             .arg(i)
                             .arg(i, 2, 10, QChar('0'))
                             .arg(i <= 6 ? 1 : 2);
                return t;
            }()
            << QStringList{"G1 Gruppe 1 (6): S01, S02, S03, S04, S05, S06",
                           "G2 Gruppe 2 (7): S07, S08, S09, S10, S11, S12, S13",
                           "G3 Gruppe 3: ", "G: ", "Ohne Gruppe (0 von 13)"}
            << "Gruppeneinteilung [Herbst]" << green;
    }
    // Sends the records over one connection and compares what the station stored with what it
    // shows.
    void receivingRules()
    {
        QFETCH(Records, records);
        QFETCH(QStringList, table);
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        // The arrival of a manager changes the display by itself, so it has to be over before the
        // first record goes out.
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        // Record by record, each in its own write, as a registration desk sends them.
        for (const StationRecord &record : records) {
            manager.send(record);
            // Lets the event loop run between two records, so the station can handle one before
            // the next is sent.
            QTest::qWait(5);
        }
        // The checks poll, since the records are handled in later turns of the event loop.
        QTRY_COMPARE(form->windowTitle(), title);
        QTRY_COMPARE(StationTest::tableRows(*form), table);
        QTRY_COMPARE(boardText(*form), shown);
        QTRY_COMPARE(lightColour(*form), colour);
        // A record that made the station report an error fails the test even if table and board
        // came out right.
        QCOMPARE(form->errorsShown(), QStringList());
    }

    // Qt Test looks for the rows under the name of the test, so this passes on to the shared ones.
    void receivingRulesInOneWrite_data() { receivingRules_data(); }
    void receivingRulesInOneWrite()
    {
        // All records in one write, handled in batches: the end is the same as one by one.
        QFETCH(Records, records);
        QFETCH(QStringList, table);
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        // Records have a fixed size, so encoded ones can be joined without a separator and the
        // station still finds where each begins.
        QByteArray stream;
        for (const StationRecord &record : records)
            stream += record.encode();
        manager.sendBytes(stream);
        QTRY_COMPARE(form->windowTitle(), title);
        QTRY_COMPARE(StationTest::tableRows(*form), table);
        QTRY_COMPARE(boardText(*form), shown);
        QTRY_COMPARE(lightColour(*form), colour);
        QCOMPARE(form->errorsShown(), QStringList());
    }

    void manyHeadersInOneWrite()
    {
        // Every header rebuilds the boxes; a thousand of them must not keep the station from
        // answering the discovery meanwhile.
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        // The padded names T0000 to T0999 tell in the title which header was handled last.
        constexpr int Headers = 1000;
        QByteArray stream;
        for (int i = 0; i < Headers; ++i)
            stream += StationRecord::header(QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')), 300)
                          .encode();
        // These two come last in the stream, so their rows in the table prove that the headers
        // before them are done.
        stream += archer(1, "Adler", 200).encode() + archer(2, "Bär", 0).encode();
        manager.sendBytes(stream);
        // The station is at work on the headers once the first of them shows.
        QTRY_VERIFY_WITH_TIMEOUT(form->windowTitle().startsWith("Gruppeneinteilung [T"), 20000);

        QUdpSocket asker;
        QVERIFY(asker.bind(Loopback, 0));
        asker.writeDatagram(Discovery::requestPayload(), Loopback, form->server().udpPort());
        // Handled all at once, the headers held the station for most of a minute.
        QTRY_VERIFY_WITH_TIMEOUT(asker.hasPendingDatagrams(), 1000);

        QTRY_COMPARE_WITH_TIMEOUT(StationTest::tableRows(*form),
                                  (QStringList{"1:Adler:200", "2:Bär:"}), 30000);
        // The last header wins, and no trace of an earlier name remains.
        QCOMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung [T0999]"));
        QCOMPARE(form->board().strip(200)->text(), QStringLiteral("Gruppe 200 (1)"));
        // The headers announce 300 groups, but boxes stop at 200, so number 201 has no list. An
        // archer in group 200 checks that the last box works.
        QCOMPARE(form->board().list(201), nullptr);
        // Skips the first 198 boxes, which leaves groups 199 and 200, the list without a group and
        // its caption.
        QCOMPARE(boardText(*form).mid(198),
                 (QStringList{"G199 Gruppe 199: ", "G200 Gruppe 200 (1): Adler", "G: Bär",
                              "Ohne Gruppe (1 von 2)"}));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Hinweis"))->text(),
                 QStringLiteral("Nur die ersten 200 von 300 Gruppen werden gezeigt"));
        QCOMPARE(form->errorsShown(), QStringList());
    }

    // One manager sends a flood of group records and reads what comes back, while another connects
    // and leaves its incoming data unread. The first must get everything; the second must be
    // closed once too much waits for it.
    void managerThatDoesNotReadIsClosed()
    {
        // Every group record goes to every manager: one that never reads would have the station
        // keep all of them.
        auto form = station();
        QVERIFY(form);
        StalledManager stalled(form->server().tcpPort());
        QVERIFY(stalled.isConnected());
        ManagerStandIn reader;
        QVERIFY(reader.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(2));

        // At 520 bytes a record this is 20000 x 520 = 10.4 million bytes for each receiver.
        constexpr int Records = 20000; // about 10 MB to each manager
        QByteArray burst;
        burst.reserve(Records * Wire::RecordSize);
        for (int i = 0; i < Records; ++i)
            burst +=
                StationRecord::group(i % 32000, QStringLiteral("Schütze %1").arg(i), 1).encode();
        // The sender is also a receiver: group records are relayed to it as well, so it can count
        // them all by itself.
        reader.sendBytes(burst);
        qint64 mostUnsent = 0;
        // Serves two purposes at each poll: it notes the largest backlog seen on the server's
        // sockets and returns how many records the reader has, which is what the wait compares.
        const auto unsent = [&] {
            for (const QTcpSocket *s : form->server().findChildren<QTcpSocket *>())
                mostUnsent = std::max(mostUnsent, s->bytesToWrite());
            return reader.received().size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(unsent(), Records, 60000);
        // Bounds the memory a slow receiver can cost. The measurement covers the reader's
        // connection and the link too, not just the stalled one.
        QVERIFY2(mostUnsent <= StationServer::MostUnsentBytes,
                 qPrintable(QString::number(mostUnsent)));
        // The reader got every record; the other one was closed and counted off.
        QCOMPARE(form->server().managerCount(), quint16(1));
        // Polled because the peer learns of the close later than the server counts it off.
        QTRY_VERIFY(stalled.closedByStation());
        // The limit must hit the stalled connection alone, not a manager that keeps up under the
        // same load.
        QVERIFY(reader.isConnected());
        QVERIFY(form->server().isLinkConnected());
    }

    // Opens 8 connections more than the server takes and expects exactly these to be closed,
    // whichever they are. The loopback link has its own place and is not pushed out.
    void connectionsBeyondTheBoundAreClosed()
    {
        auto form = station();
        QVERIFY(form);
        const quint16 port = form->server().tcpPort();
        constexpr int Extra = 8;
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        for (int i = 0; i < StationServer::MostManagers + Extra; ++i) {
            peers.push_back(std::make_unique<QTcpSocket>());
            peers.back()->connectToHost(Loopback, port);
        }
        // A socket leaves the unconnected state as soon as it starts to connect, so being back in
        // it means that the station closed it.
        const auto closed = [&] {
            return std::count_if(peers.cbegin(), peers.cend(), [](const auto &p) {
                return p->state() == QAbstractSocket::UnconnectedState;
            });
        };
        QTRY_COMPARE(form->server().managerCount(), quint16(StationServer::MostManagers));
        QTRY_COMPARE(closed(), Extra);
        // The count has to stay at the bound, not merely pass through it on the way up.
        QTest::qWait(100);
        QCOMPARE(form->server().managerCount(), quint16(StationServer::MostManagers));
        QVERIFY(form->server().isLinkConnected());

        // Room again once a manager has gone.
        peers.erase(std::find_if(peers.begin(), peers.end(), [](const auto &p) {
            return p->state() == QAbstractSocket::ConnectedState;
        }));
        QTRY_COMPARE(form->server().managerCount(), quint16(StationServer::MostManagers - 1));
        ManagerStandIn late;
        QVERIFY(late.connectTo(Loopback, port));
        // Being accepted is not enough: the archer in the table shows that the newcomer's records
        // are handled too.
        late.sendTransfer("Spät", 2, {{1, "Adler", 1}});
        QTRY_COMPARE(StationTest::tableRows(*form), QStringList{"1:Adler:1"});
        QVERIFY(late.isConnected());
        QCOMPARE(form->server().managerCount(), quint16(StationServer::MostManagers));
    }

    // Connections that never send a byte fill the bound; a manager that follows the link's rules
    // (its header at once) takes the place of one of them and is served.
    void silentConnectionsMakeRoom()
    {
        // Fills the server to its bound with silent peers, then lets three managers in one after
        // the other.
        auto form = station();
        QVERIFY(form);
        const quint16 port = form->server().tcpPort();
        std::vector<std::unique_ptr<StalledManager>> silent;
        for (int i = 0; i < StationServer::MostManagers; ++i) {
            silent.push_back(std::make_unique<StalledManager>(port));
            QVERIFY(silent.back()->isConnected());
            // Accepted one by one: the system's queue of connections to accept is short.
            QTRY_COMPARE(form->server().managerCount(), quint16(i + 1));
        }
        QTRY_COMPARE(form->server().managerCount(), quint16(StationServer::MostManagers));
        std::vector<std::unique_ptr<ManagerStandIn>> managers;
        for (int round = 0; round < 3; ++round) {
            managers.push_back(std::make_unique<ManagerStandIn>());
            ManagerStandIn &manager = *managers.back();
            QVERIFY(manager.connectTo(Loopback, port));
            // Each round uses another ID, so the table shows that this round's transfer was stored
            // and not the last one's.
            manager.sendTransfer(QStringLiteral("Runde %1").arg(round), 2,
                                 {{round + 1, "Adler", 1}});
            QTRY_COMPARE(StationTest::tableRows(*form),
                         QStringList{QStringLiteral("%1:Adler:1").arg(round + 1)});
            QTest::qWait(50);
            // Managers of earlier rounds have sent a record, so they must not be the ones that
            // give way.
            for (const auto &m : managers)
                QVERIFY(m->isConnected());
            // One goes for each that comes, so the count stays exactly at the bound.
            QCOMPARE(form->server().managerCount(), quint16(StationServer::MostManagers));
        }
        // One silent connection made room for each manager.
        QCOMPARE(std::count_if(silent.begin(), silent.end(),
                               [](const auto &p) { return p->closedByStation(); }),
                 3);
        QVERIFY(form->server().isLinkConnected());
    }

    // A connection that has not sent a whole record within the time-out is closed; one that has
    // stays, however long it is quiet afterwards, and the loopback link is never touched.
    void silentConnectionClosed_data()
    {
        // The difference lies in a whole record, not in the first byte: 300 of 520 bytes still
        // count as silence.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("half a record")
            << StationRecord::archer(1, "Adler", 1).encode().left(300) << true;
        QTest::newRow("a header") << StationRecord::header("Herbst", 3).encode() << false;
    }
    void silentConnectionClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closed);
        StationConfig config = testConfig();
        // Far below the wait of 800 ms further down, so the time-out has passed by then even on a
        // busy computer.
        config.headerTimeoutMs = 300;
        auto form = station(config);
        QVERIFY(form);
        ManagerStandIn peer;
        QVERIFY(peer.connectTo(Loopback, form->server().tcpPort()));
        if (!sent.isEmpty())
            peer.sendBytes(sent);
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        QTest::qWait(800);
        QCOMPARE(peer.isConnected(), !closed);
        QCOMPARE(form->server().managerCount(), quint16(closed ? 0 : 1));
        // The connection count includes the link, unlike the manager count: 1 means the link
        // alone, 2 the link and the peer.
        QCOMPARE(form->server().connectionCount(), closed ? 1 : 2);
        QVERIFY(form->server().isLinkConnected());
    }

    // A manager connection probes its peer after a short silence.
    void keepAliveOnManagers()
    {
        // Reads the settings from the operating system's socket, so the test sees what is in force
        // and not just what the server asked for.
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        QTcpSocket *accepted = nullptr;
        for (QTcpSocket *s : form->server().findChildren<QTcpSocket *>())
            if (s->peerPort() == manager.socket().localPort())
                accepted = s;
        QVERIFY(accepted);
        const int fd = int(accepted->socketDescriptor());
        auto option = [fd](int level, int name) {
            // Stays at -1 if the call fails, a value that none of the comparisons below accepts.
            int value = -1;
            socklen_t size = sizeof value;
            ::getsockopt(fd, level, name, &value, &size);
            return value;
        };
        QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), StationServer::KeepAliveIdleS);
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), StationServer::KeepAliveIntervalS);
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), StationServer::KeepAliveProbes);
        // Found within about a minute.
        QVERIFY(StationServer::KeepAliveIdleS +
                    StationServer::KeepAliveIntervalS * StationServer::KeepAliveProbes <=
                60);
    }

    // A burst of connections that open and close at once: afterwards no slot is held, the
    // server keeps no socket of them, and a manager is served.
    void burstLeavesNoSlots()
    {
        // Ten thousand connections vanish at once while the station accepts. A short header
        // time-out clears out what is left over, so the test need not wait long.
        StationConfig config = testConfig();
        config.headerTimeoutMs = 1000;
        auto form = station(config);
        QVERIFY(form);
        const quint16 port = form->server().tcpPort();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The burst runs beside the station's event loop, as another program's would.
        std::atomic<bool> burstDone = false;
        // The thread uses plain system sockets and touches nothing of the form, which belongs to
        // the main thread. It refers to the address and the flag by reference, so it must be
        // joined before these go.
        std::thread burst([&] {
            for (int i = 0; i < 10000; ++i) {
                // Non-blocking, so connect returns at once and the close may come before the
                // connection is complete.
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0)
                    continue;
                ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
                // Lingering switched on with a time of 0 makes the close below send a reset, which
                // reaches the station as an error rather than as a normal end.
                if (i % 3 == 0) {
                    // Some end with a reset instead of a close.
                    const linger hard{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                ::close(fd);
            }
            burstDone = true;
        });
        // Waits for the flag instead of joining at once: a join would stop the event loop, and the
        // station could accept nothing while the burst runs.
        QTRY_VERIFY_WITH_TIMEOUT(burstDone, 60000);
        burst.join();
        QTRY_COMPARE_WITH_TIMEOUT(form->server().managerCount(), quint16(0), 20000);
        // The one connection left is the link; a higher number would be a socket still kept from
        // the burst.
        QTRY_COMPARE_WITH_TIMEOUT(form->server().connectionCount(), 1, 5000);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, port));
        manager.sendTransfer("Nach dem Ansturm", 2, {{7, "Adler", 2}});
        QTRY_COMPARE(StationTest::tableRows(*form), QStringList{"7:Adler:2"});
        QVERIFY(manager.isConnected());
        QCOMPARE(form->server().managerCount(), quint16(1));
        QVERIFY(form->server().isLinkConnected());
    }

    // Lowers the open file limit of this process so that accepting fails, checks that the station
    // stays idle meanwhile, then lifts the limit and expects a new manager to be served.
    void acceptingGoesOnAfterRunningOutOfDescriptors()
    {
        // At the limit of open files every accept fails; the station neither spins on it nor
        // stops accepting for good.
        auto form = station();
        QVERIFY(form);
        const quint16 port = form->server().tcpPort();
        // The peers' sockets are made first: only the station's accepts meet the limit.
        constexpr int Peers = 40;
        std::vector<int> peers;
        // Clears the list after closing, so the scope guard's second call finds nothing and cannot
        // close numbers that have been given out again.
        const auto closePeers = [&] {
            for (const int fd : peers)
                ::close(fd);
            peers.clear();
        };
        auto closeAtEnd = qScopeGuard(closePeers);
        for (int i = 0; i < Peers; ++i)
            peers.push_back(::socket(AF_INET, SOCK_STREAM, 0));
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        rlimit tight = before;
        // Sets the limit just above what is open now, leaving room for about four more, far fewer
        // than the 40 peers need. Only the soft limit changes, so it can be raised again without
        // special rights.
        tight.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd"))
                                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                    .size() +
                                4);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        const auto restore = [&] { ::setrlimit(RLIMIT_NOFILE, &before); };
        // The limit holds for the whole process, so it has to be put back even when a check ends
        // the test early.
        auto restoreAtEnd = qScopeGuard(restore);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // These calls block yet succeed while the station's loop stands still, because the system
        // completes the connection and queues it until it is accepted.
        for (const int fd : peers)
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        // Processor time of the whole process in milliseconds, user and system together. Unlike
        // elapsed time, it hardly grows while the loop sleeps.
        const auto busy = [] {
            rusage used{};
            ::getrusage(RUSAGE_SELF, &used);
            return qint64(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
                   (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
        };
        const qint64 busyBefore = busy();
        QTest::qWait(500);
        // Retrying the accept without a pause would keep a core busy all the time.
        QVERIFY2(busy() - busyBefore < 100, qPrintable(QString::number(busy() - busyBefore)));
        // Proves that the limit was met: with all 40 accepted, the idle check above would have
        // shown nothing.
        QVERIFY(form->server().managerCount() < Peers);
        closePeers();
        restore();

        ManagerStandIn late;
        QVERIFY(late.connectTo(Loopback, port));
        late.sendTransfer("Danach", 2, {{1, "Adler", 1}});
        // Nothing tells the station that descriptors are free again, so it has to take up
        // accepting by its own means within this time.
        QTRY_COMPARE_WITH_TIMEOUT(StationTest::tableRows(*form), QStringList{"1:Adler:1"}, 5000);
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        QVERIFY(form->server().isListening());
    }

    void portInUse_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("TCP") << true;
        QTest::newRow("UDP") << false;
    }
    // Holds one of the two ports, builds a station configured for it and checks the message, the
    // closed server and the cleaning up.
    void portInUse()
    {
        // Another program holds the port: the station says which one and does not start its
        // loopback link, which would reach that program instead.
        QFETCH(bool, tcp);
        QTcpServer tcpHolder;
        QUdpSocket udpHolder;
        StationConfig config = testConfig();
        quint16 port = 0;
        if (tcp) {
            QVERIFY(tcpHolder.listen(QHostAddress::AnyIPv4, 0));
            port = config.tcpPort = tcpHolder.serverPort();
        } else {
            // Refuses to share the port; with sharing allowed, the station's own bind could
            // succeed.
            QVERIFY(udpHolder.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
            port = config.udpPort = udpHolder.localPort();
        }
        // Kept outside the block, because the file is checked after the form has been destroyed.
        QString workingCopy;
        {
            // Built directly and not through station(), which would wait for a link that is not
            // meant to come up here.
            TForm1 form(config);
            workingCopy = form.store().workingCopyPath();
            QVERIFY(!form.isReady());
            QVERIFY2(form.startError().contains(QString::number(port)),
                     qPrintable(form.startError()));
            QVERIFY(form.startError().contains(tcp ? "TCP" : "UDP"));
            QVERIFY(form.startError().startsWith("Der Port"));
            QTest::qWait(200);
            // Shows that the link did not knock at the other program's port. The wait before it
            // gives such an attempt time to arrive.
            QVERIFY(!tcpHolder.hasPendingConnections());
            QVERIFY(!form.server().isLinkConnected());
            // Neither port stays open: when one of the two cannot be had, the other is not kept
            // either.
            QVERIFY(!form.server().isListening());
            QVERIFY(!form.server().isUdpBound());
        }
        QVERIFY(!QFile::exists(workingCopy));
    }

    // The colour of a strip follows the size of its group. Archer 1 makes a group of 1, archers 2
    // to 7 a group of 6, archers 8 to 14 a group of 7, and group 4 stays empty.
    void stripColours()
    {
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        QList<ManagerStandIn::Archer> archers;
        for (int i = 1; i <= 14; ++i)
            archers << ManagerStandIn::Archer{i, QStringLiteral("S%1").arg(i),
                                              i <= 1   ? 1
                                              : i <= 7 ? 2
                                                       : 3};
        manager.sendTransfer("Farben", 4, archers);
        QTRY_COMPARE(form->store().rowCount(), 14);
        // The caption of the group filled last is waited for, so the colours are read from the
        // finished board.
        QTRY_COMPARE(form->board().strip(3)->text(), QStringLiteral("Gruppe 3 (7)"));
        auto fill = [&](int g) {
            return form->board().strip(g)->palette().color(QPalette::Window);
        };
        // Green for 1 member, yellow for 6, red for 7 and light blue for none.
        QCOMPARE(fill(1), QColor(0x00, 0xFF, 0x00));
        QCOMPARE(fill(2), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(fill(3), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(fill(4), QColor(0xA6, 0xCA, 0xF0));
    }

    // TCP keeps the order of bytes but not the borders between writes, so the station must collect
    // a record until it is complete.
    void recordInPieces()
    {
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        // Three records of 520 bytes: the header is at 0 to 519, the first archer at 520 to 1039
        // and the second at 1040 to 1559.
        const QByteArray stream = StationRecord::header("Stücke", 2).encode() +
                                  archer(1, "Einzeln", 2).encode() +
                                  archer(2, "Zweiter", 1).encode();
        // The header one byte at a time, then the rest split across the record boundary.
        for (int i = 0; i < 520; ++i)
            manager.sendBytes(stream.mid(i, 1));
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung [Stücke]"));
        // Ends at byte 1220: the whole first archer and 180 bytes of the second.
        manager.sendBytes(stream.mid(520, 700));
        QTRY_COMPARE(StationTest::tableRows(*form), QStringList{"1:Einzeln:2"});
        QTest::qWait(50);
        // Half a record is not acted on.
        QCOMPARE(form->store().rowCount(), 1);
        // The remaining 340 bytes complete the second archer, which is stored only now.
        manager.sendBytes(stream.mid(1220));
        QTRY_COMPARE(StationTest::tableRows(*form), (QStringList{"1:Einzeln:2", "2:Zweiter:1"}));
    }

    // Follows a drop on the board all the way: it changes the table, goes as a group record over
    // the station's own link to its server, and from there to the manager.
    void dropIsRelayedToManagerOnThisComputer()
    {
        auto form = station();
        QVERIFY(form);
        // A manager on 127.0.0.1 beside the loopback link is a manager like any other.
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        QCOMPARE(statusText(*form), QStringLiteral("Verbunden mit 127.0.0.1"));
        QVERIFY(!frameVisible(*form));
        manager.sendTransfer("Herbst", 5, {{1, "Adler", 2}, {2, "Bär", 2}});
        QTRY_COMPARE(form->store().rowCount(), 2);

        dropEntry(*form, "G2", "G5", "Bär");
        // Stored at once, sent over the loopback link, relayed to the manager exactly once.
        QCOMPARE(StationTest::tableRows(*form), (QStringList{"1:Adler:2", "2:Bär:5"}));
        QTRY_COMPARE(manager.received().size(), 1);
        QCOMPARE(manager.received().first(), StationRecord::group(2, "Bär", 5));
        // Gives a second copy time to show up, since waiting for one record would not notice it.
        QTest::qWait(100);
        QCOMPARE(manager.received().size(), 1);
        // The relay stores nothing and the loopback link gets nothing back.
        QCOMPARE(StationTest::tableRows(*form), (QStringList{"1:Adler:2", "2:Bär:5"}));
        QCOMPARE(form->server().client()->bytesAvailable(), 0);

        // Dropping on the list without a group clears the archer's group. On the wire this is
        // value 0, and the table row ends in nothing: "1:Adler:".
        dropEntry(*form, "G2", "G", "Adler");
        QTRY_COMPARE(manager.received().size(), 2);
        QCOMPARE(manager.received().last(), StationRecord::group(1, "Adler", std::nullopt));
        QCOMPARE(manager.received().last().value, 0);
        QCOMPARE(StationTest::tableRows(*form), (QStringList{"1:Adler:", "2:Bär:5"}));
    }

    // Only passes the record on, to its sender as well. Archer 1 was stored with group 1 and stays
    // there, although the record names group 2.
    void groupRecordFromAManagerIsRelayedNotStored()
    {
        auto form = station();
        QVERIFY(form);
        ManagerStandIn first, second;
        QVERIFY(first.connectTo(Loopback, form->server().tcpPort()));
        QVERIFY(second.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(2));
        first.sendTransfer("Herbst", 2, {{1, "Adler", 1}});
        QTRY_COMPARE(form->store().rowCount(), 1);
        first.send(StationRecord::group(1, "Adler", 2));
        QTRY_COMPARE(second.received().size(), 1);
        QTRY_COMPARE(first.received().size(), 1);
        QCOMPARE(StationTest::tableRows(*form), QStringList{"1:Adler:1"});
    }

    // The board belongs to the last header received, not to the number of managers, so an arrival
    // or a departure clears it.
    void twoManagersOneLeaves()
    {
        auto form = station();
        QVERIFY(form);
        ManagerStandIn first, second;
        QVERIFY(first.connectTo(Loopback, form->server().tcpPort()));
        first.sendTransfer("Erster", 2, {{1, "Adler", 1}});
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung [Erster]"));
        QVERIFY(second.connectTo(Loopback, form->server().tcpPort()));
        QTRY_COMPARE(form->server().managerCount(), quint16(2));
        // The second manager's arrival removes the boxes until its header record.
        QCOMPARE(form->board().list(1), nullptr);
        second.sendTransfer("Zweiter", 3, {{4, "Dachs", 3}});
        // A transfer replaces the table: the first manager's archer 1 is gone and only the second
        // manager's Dachs remains.
        QTRY_COMPARE(StationTest::tableRows(*form), QStringList{"4:Dachs:3"});
        QVERIFY(form->board().list(3));

        first.close();
        QTRY_COMPARE(form->server().managerCount(), quint16(1));
        // Back to waiting although the second manager is still connected.
        QTRY_VERIFY(frameVisible(*form));
        QCOMPARE(statusText(*form), QStringLiteral("Keine Verbindung zum Server"));
        QCOMPARE(lightColour(*form), QColor(0xFF, 0, 0));
        QCOMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung"));
        QCOMPARE(form->board().list(1), nullptr);
        // Its archers are still stored, but no boxes show until its next header record.
        second.send(archer(5, "Elster", 1));
        QTRY_COMPARE(StationTest::tableRows(*form), (QStringList{"4:Dachs:3", "5:Elster:1"}));
        QCOMPARE(form->board().list(1), nullptr);
        // Without boxes only the list "G" is left, with an empty caption. Elster belongs to group
        // 1 and is therefore not in it, though stored.
        QCOMPARE(boardText(*form), (QStringList{"G: ", ""}));
        second.send(StationRecord::header("Zweiter", 3));
        QTRY_VERIFY(form->board().list(3));
        // A group record still reaches the remaining manager.
        second.sendTransfer("Zweiter", 3, {{4, "Dachs", 3}});
        // Waits for the new transfer to replace the two rows by one before the drop, so that the
        // drop acts on the final board.
        QTRY_COMPARE(form->store().rowCount(), 1);
        dropEntry(*form, "G3", "G1", "Dachs");
        QTRY_COMPARE(second.received().size(), 1);
    }

    void managerCountedOffOnce_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset by the peer") << true;
    }
    // The count is an unsigned 16-bit number, so taking one manager off twice would turn 0 into
    // 65535.
    void managerCountedOffOnce()
    {
        QFETCH(bool, reset);
        auto form = station();
        QVERIFY(form);
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, form->server().tcpPort()));
        manager.sendTransfer("Herbst", 2, {{1, "Adler", 1}});
        QTRY_COMPARE(form->store().rowCount(), 1);
        QCOMPARE(form->server().managerCount(), quint16(1));
        if (reset) {
            // A reset connection reports an error and then its end.
            const linger hard{1, 0};
            ::setsockopt(int(manager.socket().socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
            manager.socket().abort();
        } else {
            manager.close();
        }
        QTRY_VERIFY(frameVisible(*form));
        // The second signal of a reset connection may come after the frame is back, so the count
        // is read after a pause.
        QTest::qWait(100);
        QCOMPARE(form->server().managerCount(), quint16(0));
        QCOMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung"));
        QCOMPARE(form->board().list(1), nullptr);
        // The display forgets the tournament when its manager goes, but the stored archers stay.
        QCOMPARE(StationTest::tableRows(*form), QStringList{"1:Adler:1"});
        QVERIFY(form->server().isUdpBound());
        QVERIFY(form->server().isListening());
    }

    // Restarts the server within the same form and checks that a new manager can work with it
    // afterwards.
    void neuStarten()
    {
        auto form = station();
        QVERIFY(form);
        const quint16 port = form->server().tcpPort();
        ManagerStandIn manager;
        QVERIFY(manager.connectTo(Loopback, port));
        manager.sendTransfer("Herbst", 2, {{1, "Adler", 1}});
        QTRY_COMPARE(form->store().rowCount(), 1);

        form->Neustarten1Click();
        // Every connection is dropped: the manager sees its end, the station waits.
        QTRY_VERIFY(!manager.isConnected());
        QCOMPARE(form->server().managerCount(), quint16(0));
        QVERIFY(frameVisible(*form));
        QCOMPARE(form->windowTitle(), QStringLiteral("Gruppeneinteilung"));
        // Opened again on the same ports, with the loopback link.
        QTRY_VERIFY(form->server().isLinkConnected());
        // The same number has to come back, since the manager below connects to the port noted
        // before the restart.
        QCOMPARE(form->server().tcpPort(), port);
        QVERIFY(form->server().isListening());
        QVERIFY(form->server().isUdpBound());
        QCOMPARE(form->server().managerCount(), quint16(0));

        ManagerStandIn again;
        QVERIFY(again.connectTo(Loopback, port));
        again.sendTransfer("Herbst", 2, {{1, "Adler", 1}, {2, "Bär", 2}});
        QTRY_COMPARE(form->store().rowCount(), 2);
        // A drop that reaches the new manager checks the whole chain after the restart: board,
        // table, link, server and relay.
        dropEntry(*form, "G1", "G2", "Adler");
        QTRY_COMPARE(again.received().size(), 1);
    }

    void loopbackLinkReconnects()
    {
        auto form = station();
        QVERIFY(form);
        // The server ends the link's connection: the link comes back at once by itself.
        const quint16 before = form->server().client()->localPort();
        QTcpSocket *serverSide = nullptr;
        // Both ends of the link live under the server. The client is left out, and the accepted
        // end is the socket whose peer has the client's port.
        for (QTcpSocket *s : form->server().findChildren<QTcpSocket *>()) {
            if (s != form->server().client() && s->peerPort() == before)
                serverSide = s;
        }
        QVERIFY(serverSide);
        serverSide->disconnectFromHost();
        // The changed port is waited for first, because right after the call the old connection
        // may still look connected.
        QTRY_VERIFY(form->server().client()->localPort() != before);
        QTRY_VERIFY(form->server().isLinkConnected());
        // The renewed link must be recognised as the station's own and not be counted as a
        // manager.
        QCOMPARE(form->server().managerCount(), quint16(0));
    }

    // Uses two network namespaces as two hosts, so peers have a real address other than loopback
    // and discovery can go by broadcast.
    void managersOnOtherHosts()
    {
        const QString why = Netns::unavailableBecause();
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("skipped: ") + why));
        // Part of the process number goes into the name, so that test runs at the same time rarely
        // clash.
        const QString pair =
            QStringLiteral("stsrv%1").arg(QCoreApplication::applicationPid() % 1000);
        QVERIFY(Netns::up(pair));
        // Declared outside the block below, so the station and its sockets are gone and the
        // namespace has been left before the pair is taken down.
        auto cleanup = qScopeGuard([&] { Netns::down(pair); });
        {
            // The station on host a (10.77.0.1), on the real ports as a manager expects them.
            Netns::Enter hostA(pair + "-a");
            QVERIFY(hostA.ok());
            StationConfig config = testConfig();
            config.address = QStringLiteral("10.77.0.1");
            config.tcpPort = Wire::StationPort;
            config.udpPort = Wire::DiscoveryPort;
            auto form = station(config);
            QVERIFY(form);

            // Two managers on host b and one on the station's own computer.
            ManagerStandIn far1, far2, near;
            QUdpSocket asker;
            {
                // A socket stays in the namespace in which it was created. The asker and the two
                // far managers therefore remain on host b after this block, while the thread is
                // back on host a.
                Netns::Enter hostB(pair + "-b");
                QVERIFY(hostB.ok());
                // Binding creates the socket, so it has to happen in here; a later first use would
                // put the asker on host a.
                QVERIFY(asker.bind(QHostAddress::AnyIPv4, 0));
                QVERIFY(far1.connectTo(QHostAddress("10.77.0.1"), Wire::StationPort));
                QVERIFY(far2.connectTo(QHostAddress("10.77.0.1"), Wire::StationPort));
            }
            // The discovery broadcast from host b is answered with the station address.
            asker.writeDatagram(Discovery::requestPayload(), QHostAddress::Broadcast,
                                Wire::DiscoveryPort);
            QTRY_VERIFY(asker.hasPendingDatagrams());
            QCOMPARE(asker.receiveDatagram().data(), QByteArray("10.77.0.1"));

            QTRY_COMPARE(form->server().managerCount(), quint16(2));
            QCOMPARE(statusText(*form), QStringLiteral("Verbunden mit 10.77.0.2"));
            QVERIFY(near.connectTo(Loopback, Wire::StationPort));
            QTRY_COMPARE(form->server().managerCount(), quint16(3));
            // The status names the manager that came last, not the first or the farthest.
            QCOMPARE(statusText(*form), QStringLiteral("Verbunden mit 127.0.0.1"));

            far1.sendTransfer("Weit", 4, {{1, "Adler", 1}, {2, "Bär", 2}});
            QTRY_COMPARE(form->store().rowCount(), 2);
            dropEntry(*form, "G1", "G4", "Adler");
            // The change reaches the three managers alike, whichever of them sent the tournament
            // and whether near or far.
            for (ManagerStandIn *m : {&far1, &far2, &near}) {
                QTRY_COMPARE(m->received().size(), 1);
                QCOMPARE(m->received().first(), StationRecord::group(1, "Adler", 4));
            }

            far2.close();
            QTRY_COMPARE(form->server().managerCount(), quint16(2));
            // A manager's departure has removed the boxes, so a new header with its archers is
            // needed before another entry can be dropped.
            far1.sendTransfer("Weit", 4, {{1, "Adler", 4}, {2, "Bär", 2}});
            QTRY_VERIFY(form->board().list(4));
            QTRY_COMPARE(form->store().rowCount(), 2);
            dropEntry(*form, "G2", "G3", "Bär");
            QTRY_COMPARE(far1.received().size(), 2);
            QTRY_COMPARE(near.received().size(), 2);
            // The closed manager keeps its one record: the second change went to the two that are
            // left.
            QCOMPARE(far2.received().size(), 1);
            // Takes the station down while two managers are still connected and the thread is
            // still in its namespace.
            form.reset();
        }
    }
};

// Needs the full application object, since the station is a window with widgets.
QTEST_MAIN(TestStationServer)
#include "tst_stationserver.moc"
