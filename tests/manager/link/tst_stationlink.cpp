// The manager's station link: the search and its count, the transfer to a new connection, the
// group records coming back, the single records of the other windows, lost connections, and a
// real broadcast between two test hosts.
#include "manager/link/DiscoveryCounter.h"
#include "manager/link/StationLink.h"
#include "manager/ui/Led.h"
#include "shared/ProgressSteps.h"
#include "tests/manager/link/StationStandIn.h"
#include "tests/support/MainFormFixture.h"
#include "tests/support/Netns.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

using Light = DiscoveryCounter::Light;
using Opt = std::optional<int>;
using Expected = QList<QPair<QString, int>>; // texts and values in the order of the transfer
Q_DECLARE_METATYPE(Opt)

namespace {

Archer makeArcher(const QString &name, int anwTage, Opt gruppe)
{
    Archer a;
    a.name = name;
    a.anwTage = anwTage;
    a.gruppe = gruppe;
    a.klasse = QStringLiteral("Herren");
    a.bogen = QStringLiteral("BOS");
    return a;
}

QList<Archer> numberedArchers(int count)
{
    QList<Archer> list;
    for (int i = 0; i < count; ++i)
        list << makeArcher(QStringLiteral("Schütze %1").arg(i, 4, 10, QLatin1Char('0')), 12,
                           i % 12 + 1);
    return list;
}

TournamentSettings settingsNamed(const QString &name, int anzZiele)
{
    TournamentSettings s;
    s.name = name;
    s.anzZiele = anzZiele;
    s.klassen = {QStringLiteral("Herren")};
    s.bogen = {QStringLiteral("BOS")};
    return s;
}

// A record as the fields a station reads, for readable comparisons.
struct Fields {
    QString command;
    qint32 id;
    QString text;
    qint32 value;
    friend bool operator==(const Fields &, const Fields &) = default;
};
char *toString(const Fields &f)
{
    return QTest::toString(
        QStringLiteral("{%1, %2, \"%3\", %4}").arg(f.command).arg(f.id).arg(f.text).arg(f.value));
}
QList<Fields> fieldsOf(const QList<StationRecord> &records)
{
    QList<Fields> out;
    for (const StationRecord &r : records)
        out << Fields{r.command, r.id, r.text, r.value};
    return out;
}

// A manager main window and a stand-in station on loopback, on ports of their own.
struct Rig {
    MainFormFixture fx;
    StationStandIn station;
    bool listening = false;

    Rig()
    {
        listening = station.listen(QHostAddress(QHostAddress::LocalHost));
        link().setPorts(station.udpPort(), station.tcpPort());
        // The test makes the ticks itself.
        link().timer()->setInterval(24 * 3600 * 1000);
    }
    StationLink &link() { return fx.session->link(); }
    TournamentFile &file() { return *fx.session->tournament(); }
    Led *led() { return fx.find<Led>("Led"); }
    QProgressBar *fortschritt() { return fx.find<QProgressBar>("Fortschritt"); }
    // The station's own item of the menu "Netzwerk"; the menu itself also holds the live results.
    bool menuEnabled() { return fx.find<QAction>("NeuSzarten1")->isEnabled(); }
    bool enabled(const char *button) { return fx.button(button)->isEnabled(); }

    void open(const QList<Archer> &archers, const QString &name = QStringLiteral("Herbstturnier"),
              int anzZiele = 12)
    {
        // Written in one transaction: thousands of archers in a moment.
        const QString path =
            fx.makeTournament(QStringLiteral("link.tm3"), settingsNamed(name, anzZiele));
        {
            auto file = TournamentFile::open(path);
            file->db().transaction([&] {
                for (const Archer &a : archers)
                    file->insertArcher(a);
            });
        }
        fx.openTournament(path);
    }
    // One discovery tick, waited for to its end.
    bool tick()
    {
        QSignalSpy done(&link(), &StationLink::attemptDone);
        link().Timer1Timer();
        return done.count() > 0 || done.wait(5000);
    }
    // A tick that finds the station, and the whole transfer that follows; true when complete.
    bool connectAndTransfer()
    {
        QSignalSpy transferred(&link(), &StationLink::transferDone);
        if (!tick() || (transferred.isEmpty() && !transferred.wait(10000)))
            return false;
        return transferred.first().first().toBool();
    }
    // Ticks with no station answering until the search gives up.
    bool exhaust()
    {
        station.setReply({}); // an empty payload names no station
        link().setReplyWait(1);
        while (link().timer()->isActive())
            if (!tick())
                return false;
        link().setReplyWait(500);
        station.setReply("127.0.0.1");
        return true;
    }
    // Waits until the link has handled everything the station sent before `record`: a group
    // record for archer `id` that the link stores.
    bool syncWithGroupRecord(int id, int gruppe)
    {
        QSignalSpy changed(&link(), &StationLink::groupsChanged);
        station.send(StationRecord::group(id, QStringLiteral("Sync"), gruppe));
        return changed.wait(5000);
    }
};

QColor colourOf(Light light)
{
    switch (light) {
    case Light::Grey:
        return Led::kGrey;
    case Light::Yellow:
        return Led::kYellow;
    case Light::Red:
        return Led::kRed;
    case Light::Green:
        return Led::kGreen;
    }
    return {};
}

} // namespace

class TestStationLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void counterLightsAndGiveUp();
    void counterWhileConnected_data();
    void counterWhileConnected();

    void searchGivesUpAndRestarts();
    void startAboveLimitMakesOneAttempt();
    void replyWait_data();
    void replyWait();

    void transferSendsEverything_data();
    void transferSendsEverything();
    void transferMovesTheBarInSteps();
    void groupRecord_data();
    void groupRecord();
    void groupRecordBurst();
    void groupRecordDuringTransfer();
    void groupBoardStaysShutDuringTransfer();
    void changeDuringTransferIsNotOverwritten();
    void connectionLostMidTransfer();
    void sendsOnlyWhileConnected();
    void closingEndsConnection_data();
    void closingEndsConnection();

    void broadcastFindsStationOnAnotherHost();
};

void TestStationLink::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Never a broadcast on a real network, also when started by hand.
    qputenv("KORVANE_DISCOVERY_ADDRESS", "127.0.0.1");
}

// ---- the count, without sockets ---------------------------------------------------------------

void TestStationLink::counterLightsAndGiveUp()
{
    DiscoveryCounter counter;
    for (int n = 1; n <= 91; ++n) {
        const DiscoveryCounter::Tick t = counter.tick(false);
        QCOMPARE(int(counter.attempts()), n);
        QVERIFY(t.connect);
        QCOMPARE(t.giveUp, n == 91);
        QCOMPARE(t.light, n == 91 ? Light::Grey : (n % 2 ? Light::Yellow : Light::Red));
    }
    counter.restart();
    const DiscoveryCounter::Tick t = counter.tick(false);
    QCOMPARE(t.light, Light::Yellow);
    QCOMPARE(int(counter.attempts()), 1);
    QVERIFY(!t.giveUp);
}

void TestStationLink::counterWhileConnected_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<Light>("light");
    QTest::addColumn<bool>("giveUp");

    QTest::newRow("fresh") << 0 << Light::Green << false;
    QTest::newRow("after lost connections") << 37 << Light::Green << false;
    QTest::newRow("at the limit") << 90 << Light::Green << false;
    QTest::newRow("count used up") << 91 << Light::Grey << true;
}

void TestStationLink::counterWhileConnected()
{
    QFETCH(int, before);
    QFETCH(Light, light);
    QFETCH(bool, giveUp);

    DiscoveryCounter counter;
    for (int i = 0; i < before; ++i)
        counter.tick(false);
    const DiscoveryCounter::Tick t = counter.tick(true);
    QCOMPARE(t.light, light);
    QCOMPARE(t.giveUp, giveUp);
    QVERIFY(!t.connect);
    QCOMPARE(int(counter.attempts()), before); // an open connection is no attempt
}

// ---- the search -------------------------------------------------------------------------------

void TestStationLink::searchGivesUpAndRestarts()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open({});
    QVERIFY(rig.link().timer()->isActive());
    QVERIFY(!rig.menuEnabled());
    rig.station.setReply({});
    rig.link().setReplyWait(1);

    for (int n = 1; n <= 91; ++n) {
        QVERIFY(rig.tick());
        QCOMPARE(int(rig.link().attempts()), n);
        const Light expected = n == 91 ? Light::Grey : (n % 2 ? Light::Yellow : Light::Red);
        QCOMPARE(rig.led()->color(), colourOf(expected));
        QCOMPARE(rig.link().timer()->isActive(), n < 91);
        QCOMPARE(rig.menuEnabled(), n == 91);
    }
    QCOMPARE(rig.station.connections(), 0);

    rig.fx.find<QAction>("NeuSzarten1")->trigger();
    QCOMPARE(rig.led()->color(), Led::kGrey);
    QCOMPARE(int(rig.link().attempts()), 0);
    QVERIFY(rig.link().timer()->isActive());
    QVERIFY(rig.tick());
    QCOMPARE(rig.led()->color(), Led::kYellow);
    QCOMPARE(int(rig.link().attempts()), 1);
}

void TestStationLink::startAboveLimitMakesOneAttempt()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open({makeArcher(QStringLiteral("Berger"), 12, 1)});
    QVERIFY(rig.exhaust());
    QCOMPARE(int(rig.link().attempts()), 91);

    // A window starts the timer again: one attempt, and it reaches the station.
    rig.link().startDiscovery();
    QVERIFY(rig.connectAndTransfer());
    QCOMPARE(int(rig.link().attempts()), 92);
    QVERIFY(!rig.link().timer()->isActive());
    QVERIFY(rig.link().isConnected());
    QCOMPARE(rig.led()->color(), Led::kGreen);
    QTRY_COMPARE(rig.station.records().size(), 2);

    // Once more while connected: the light goes grey and the timer stops, the station stays.
    rig.link().startDiscovery();
    QVERIFY(rig.tick());
    QCOMPARE(int(rig.link().attempts()), 92);
    QCOMPARE(rig.led()->color(), Led::kGrey);
    QVERIFY(!rig.link().timer()->isActive());
    QVERIFY(rig.link().isConnected());
}

void TestStationLink::replyWait_data()
{
    QTest::addColumn<int>("replyDelay");
    QTest::addColumn<int>("wait");
    QTest::addColumn<bool>("connects");

    QTest::newRow("reply within the wait") << 200 << 500 << true;
    QTest::newRow("reply after the wait") << 300 << 50 << false;
}

void TestStationLink::replyWait()
{
    QFETCH(int, replyDelay);
    QFETCH(int, wait);
    QFETCH(bool, connects);

    Rig rig;
    QVERIFY(rig.listening);
    rig.open({makeArcher(QStringLiteral("Berger"), 12, 1)});
    rig.station.setReply("127.0.0.1", replyDelay);
    rig.link().setReplyWait(wait);

    QSignalSpy done(&rig.link(), &StationLink::attemptDone);
    rig.link().Timer1Timer();
    // The tick has returned to the event loop while it waits.
    QVERIFY(rig.link().isAttemptRunning());
    QCOMPARE(done.count(), 0);
    QVERIFY(done.wait(5000));
    QCOMPARE(int(rig.link().attempts()), 1);
    QTRY_COMPARE(rig.station.answered(), 1);
    QTRY_COMPARE(rig.station.connections(), connects ? 1 : 0);

    // A reply that came too late is not taken for the next attempt either.
    rig.station.setReply({});
    rig.link().setReplyWait(1);
    QVERIFY(rig.tick());
    QTest::qWait(50);
    QCOMPARE(rig.station.connections(), connects ? 1 : 0);
}

// ---- the transfer -----------------------------------------------------------------------------

void TestStationLink::transferSendsEverything_data()
{
    QTest::addColumn<QList<Archer>>("archers");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("groups, days, umlauts")
        << QList<Archer>{makeArcher(QStringLiteral("Zorro"), 12, 2),
                         makeArcher(QStringLiteral("Ärger, Anna"), 1, 2),
                         makeArcher(QStringLiteral("Bauer"), 2, std::nullopt),
                         makeArcher(QStringLiteral("Adam"), 12, 0),
                         makeArcher(QStringLiteral("Müller"), 12, 1)}
        << Expected{{QStringLiteral("Bauer (2)"), 0},
                    {QStringLiteral("Adam"), 0},
                    {QStringLiteral("Müller"), 1},
                    {QStringLiteral("Ärger, Anna (1)"), 2},
                    {QStringLiteral("Zorro"), 2}};
    QTest::newRow("no archers") << QList<Archer>{} << Expected{};
}

void TestStationLink::transferSendsEverything()
{
    QFETCH(QList<Archer>, archers);
    QFETCH(Expected, expected);

    Rig rig;
    QVERIFY(rig.listening);
    rig.open(archers, QStringLiteral("Herbstturnier"), 28);
    QHash<QString, int> idOf;
    for (const Archer &a : rig.file().archers())
        idOf.insert(a.name, a.id);

    // Every step of the progress bar, and the two buttons at that moment.
    QList<int> steps;
    bool buttonsLockedThroughout = true;
    connect(rig.fortschritt(), &QProgressBar::valueChanged, &rig.station, [&](int value) {
        if (value == 0)
            return;
        steps << value;
        buttonsLockedThroughout =
            buttonsLockedThroughout && !rig.enabled("GruppenBTN") && !rig.enabled("SchliessenBTN");
    });

    QVERIFY(rig.connectAndTransfer());

    QList<Fields> want{{QStringLiteral("Anmeldung"), -1, QStringLiteral("Herbstturnier"), 28}};
    QList<int> wantSteps;
    for (const auto &[text, value] : expected) {
        const QString name = text.section(QStringLiteral(" ("), 0, 0);
        want << Fields{QStringLiteral("Anmeldung"), idOf.value(name), text, value};
        wantSteps << int(wantSteps.size()) + 1;
    }
    QTRY_COMPARE(rig.station.records().size(), want.size());
    QCOMPARE(fieldsOf(rig.station.records()), want);
    QCOMPARE(steps, wantSteps);
    QVERIFY(buttonsLockedThroughout);
    QCOMPARE(rig.fortschritt()->value(), int(expected.size()));
    QCOMPARE(rig.enabled("GruppenBTN"), !archers.isEmpty());
    QVERIFY(rig.enabled("SchliessenBTN"));
    QCOMPARE(rig.led()->color(), Led::kGreen);
    QVERIFY(rig.menuEnabled());
}

void TestStationLink::transferMovesTheBarInSteps()
{
    // A long transfer moves the bar in steps one can see, up to its end, and the bar is painted
    // through the event loop, never inside the step itself.
    constexpr int Archers = 1000;
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(Archers));
    QProgressBar *bar = rig.fortschritt();
    int paints = 0;
    struct PaintCounter : QObject {
        int *paints;
        bool eventFilter(QObject *, QEvent *event) override
        {
            *paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    counter.paints = &paints;
    bar->installEventFilter(&counter);
    // The bar takes each step before this sees it: paints in between were synchronous.
    int paintsAtStep = 0, paintsInsideSteps = 0;
    connect(bar, &QProgressBar::valueChanged, &rig.station, [&] { paintsAtStep = paints; });
    QList<int> steps;
    connect(&rig.link(), &StationLink::progressChanged, &rig.station, [&](int value, int) {
        if (value == 0) // the start
            return;
        steps << value;
        paintsInsideSteps += paints - paintsAtStep;
    });

    QVERIFY(rig.connectAndTransfer());
    QVERIFY2(steps.size() <= ProgressSteps::MostSteps + 1,
             qPrintable(QString::number(steps.size())));
    QCOMPARE(steps.first(), 1);
    QCOMPARE(steps.last(), Archers);
    QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
    QCOMPARE(bar->value(), Archers);
    QCOMPARE(bar->maximum(), Archers);
    QCOMPARE(paintsInsideSteps, 0);
}

void TestStationLink::groupRecord_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("id"); // 0: the first archer
    QTest::addColumn<int>("value");
    QTest::addColumn<Opt>("stored"); // the first archer's group afterwards

    QTest::newRow("moved") << "Gruppe" << 0 << 7 << Opt(7);
    QTest::newRow("no group is stored as 0") << "Gruppe" << 0 << 0 << Opt(0);
    QTest::newRow("unknown archer") << "Gruppe" << 999 << 7 << Opt(3);
    QTest::newRow("not a group number") << "Gruppe" << 0 << 70000 << Opt(3);
    QTest::newRow("negative") << "Gruppe" << 0 << -4 << Opt(3);
    QTest::newRow("other command") << "Anmeldung" << 0 << 7 << Opt(3);
    QTest::newRow("command case") << "gruppe" << 0 << 7 << Opt(3);
}

void TestStationLink::groupRecord()
{
    QFETCH(QString, command);
    QFETCH(int, id);
    QFETCH(int, value);
    QFETCH(Opt, stored);

    Rig rig;
    QVERIFY(rig.listening);
    rig.open({makeArcher(QStringLiteral("Berger"), 12, 3),
              makeArcher(QStringLiteral("Cramer"), 1, std::nullopt)});
    const QList<Archer> before = rig.file().archers(ArcherOrder::ByID);
    const int first = before.at(0).id;
    const int other = before.at(1).id;
    QVERIFY(rig.connectAndTransfer());

    rig.station.send({command, id ? id : first, QStringLiteral("Berger"), value});
    QVERIFY(rig.syncWithGroupRecord(other, 5));

    const Archer after = *rig.file().archer(first);
    QCOMPARE(after.gruppe, stored);
    QCOMPARE(after.name, before.at(0).name);
    QCOMPARE(after.anwTage, before.at(0).anwTage);
    QCOMPARE(rig.file().archer(other)->gruppe, Opt(5));
}

namespace {
// The file's change counter: one more for every transaction that wrote to it.
quint32 changeCounter(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return qFromBigEndian<quint32>(f.read(100).constData() + 24);
}
} // namespace

void TestStationLink::groupRecordBurst()
{
    // 3,000 moves at once: each written on its own, they held the window for seconds.
    constexpr int Archers = 3000;
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(Archers), QStringLiteral("Herbstturnier"), 28);
    QVERIFY(rig.connectAndTransfer());
    const QList<Archer> archers = rig.file().archers(ArcherOrder::ByID);
    QCOMPARE(archers.size(), Archers);

    const quint32 before = changeCounter(rig.file().path());
    QSignalSpy redrawn(&rig.link(), &StationLink::groupsChanged);
    for (int i = 0; i < Archers; ++i)
        rig.station.send(
            StationRecord::group(int(archers.at(i).id), archers.at(i).name, (i * 7) % 28 + 1));
    // A last record behind the burst: once it is stored, so is everything before it.
    rig.station.send(StationRecord::group(int(archers.first().id), QStringLiteral("Sync"), 28));
    QTRY_COMPARE_WITH_TIMEOUT(rig.file().archer(archers.first().id)->gruppe, Opt(28), 30000);
    const quint32 commits = changeCounter(rig.file().path()) - before;

    for (int i = 1; i < Archers; ++i)
        QCOMPARE(rig.file().archer(archers.at(i).id)->gruppe, Opt((i * 7) % 28 + 1));
    // One write and one redraw per read of the socket, not per record.
    QVERIFY2(commits < Archers / 20, qPrintable(QString::number(commits)));
    QVERIFY(redrawn.count() <= int(commits));
}

void TestStationLink::groupRecordDuringTransfer()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(600));
    const QList<Archer> order = rig.file().archers(ArcherOrder::ByGruppe);
    const int last = order.last().id;
    const int firstSent = order.first().id;

    // The station moves an archer it has and one still to come, as soon as the first arrives.
    rig.station.onRecord = [&](const StationRecord &, int position) {
        if (position != 1)
            return;
        rig.station.send(StationRecord::group(firstSent, QStringLiteral("x"), 11));
        rig.station.send(StationRecord::group(last, QStringLiteral("x"), 9));
    };
    bool storedWhileTransferring = false;
    connect(&rig.link(), &StationLink::groupsChanged, &rig.station,
            [&] { storedWhileTransferring = rig.link().isTransferring(); });

    QVERIFY(rig.connectAndTransfer());
    QVERIFY(storedWhileTransferring);
    QTRY_COMPARE(rig.station.records().size(), 601);

    // The walk kept its order and missed nobody.
    const QList<StationRecord> got = rig.station.records();
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(got.at(i + 1).id, order.at(i).id);
    QCOMPARE(rig.file().archer(firstSent)->gruppe, Opt(11));
    QCOMPARE(rig.file().archer(last)->gruppe, Opt(9));
    // The archer still to come went out with the group the station gave him.
    QCOMPARE(got.last().value, 9);
}

void TestStationLink::groupBoardStaysShutDuringTransfer()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(300));
    // A registration saved during the transfer asks for the archer buttons.
    bool shutWhileTransferring = false;
    rig.station.onRecord = [&](const StationRecord &, int position) {
        if (position != 1)
            return;
        // Rewritten as it is: a committed write of the archers, announced by the session.
        TournamentFile &file = *rig.fx.session->tournament();
        file.updateArcher(file.archers().first());
        shutWhileTransferring =
            rig.link().isTransferring() && !rig.enabled("GruppenBTN") && rig.enabled("ErgebnisBTN");
    };
    QVERIFY(rig.connectAndTransfer());
    QVERIFY(shutWhileTransferring);
    QVERIFY(rig.enabled("GruppenBTN"));
}

void TestStationLink::changeDuringTransferIsNotOverwritten()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(600));
    const QList<Archer> order = rig.file().archers(ArcherOrder::ByGruppe);
    Archer renamed = order.at(500);
    const int deleted = order.at(510).id;

    // The registration desk saves one archer and deletes another while the list goes out.
    bool whileTransferring = false;
    rig.station.onRecord = [&](const StationRecord &, int position) {
        if (position != 1)
            return;
        whileTransferring = rig.link().isTransferring();
        renamed.name = QStringLiteral("Umbenannt");
        renamed.anwTage = 1;
        rig.file().updateArcher(renamed);
        QVERIFY(rig.link().sendArcher(renamed.id, renamed.name, renamed.gruppeOrZero()));
        rig.file().deleteArcher(deleted);
        QVERIFY(rig.link().sendDelete(deleted));
    };
    QVERIFY(rig.connectAndTransfer());
    QVERIFY(whileTransferring);

    // Header, 600 archers less the deleted one, and the two single records.
    QTRY_COMPARE(rig.station.records().size(), 1 + 599 + 2);
    QList<Fields> aboutRenamed, aboutDeleted;
    for (const Fields &f : fieldsOf(rig.station.records())) {
        if (f.id == renamed.id)
            aboutRenamed << f;
        if (f.id == deleted)
            aboutDeleted << f;
    }
    // The station's last word on each is the current state.
    QCOMPARE(aboutRenamed.last(),
             (Fields{QStringLiteral("Anmeldung"), qint32(renamed.id),
                     QStringLiteral("Umbenannt (1)"), renamed.gruppeOrZero()}));
    QCOMPARE(aboutDeleted,
             (QList<Fields>{{QStringLiteral("Anmeldung"), deleted, QStringLiteral("Delete"), -1}}));
}

void TestStationLink::connectionLostMidTransfer()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open(numberedArchers(2000));
    // The station goes away as soon as the header is in.
    rig.station.onRecord = [&](const StationRecord &, int position) {
        if (position == 0)
            rig.station.dropConnections();
    };

    QSignalSpy transferred(&rig.link(), &StationLink::transferDone);
    QVERIFY(rig.tick());
    QVERIFY(transferred.wait(10000));
    QCOMPARE(transferred.first().first().toBool(), false);
    QVERIFY(!rig.link().isTransferring());
    QVERIFY(rig.enabled("GruppenBTN"));
    QVERIFY(rig.enabled("SchliessenBTN"));
    QTRY_COMPARE(rig.fortschritt()->value(), 0);
    QVERIFY(!rig.link().isConnected());
    QVERIFY(rig.station.records(0).size() < 2001);
    QCOMPARE(transferred.count(), 1);

    // The next connection brings everything.
    rig.station.onRecord = nullptr;
    QVERIFY(rig.connectAndTransfer());
    QCOMPARE(rig.station.connections(), 2);
    QTRY_COMPARE(rig.station.records(1).size(), 2001);
    const QList<Archer> order = rig.file().archers(ArcherOrder::ByGruppe);
    const QList<StationRecord> got = rig.station.records(1);
    QCOMPARE(got.first().id, -1);
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(got.at(i + 1).id, order.at(i).id);
    QCOMPARE(rig.fortschritt()->value(), 2000);
}

void TestStationLink::sendsOnlyWhileConnected()
{
    Rig rig;
    QVERIFY(rig.listening);
    rig.open({makeArcher(QStringLiteral("Berger"), 12, 3)});
    const int id = rig.file().archers().first().id;

    auto sendAll = [&] {
        return QList<bool>{rig.link().sendArcher(id, QStringLiteral("Berger-Huber"), 4),
                           rig.link().sendDelete(id),
                           rig.link().sendReset(QStringLiteral("Frühjahrsturnier"))};
    };
    QCOMPARE(sendAll(), (QList<bool>{false, false, false}));
    QCOMPARE(rig.station.connections(), 0);

    QVERIFY(rig.connectAndTransfer());
    QCOMPARE(sendAll(), (QList<bool>{true, true, true}));
    // The settings close the connection right after the reset record: it still arrives.
    rig.link().closeConnection();
    QVERIFY(!rig.link().isConnected());
    QTRY_COMPARE(rig.station.records().size(), 5);
    QCOMPARE(
        fieldsOf(rig.station.records().mid(2)),
        (QList<Fields>{{QStringLiteral("Anmeldung"), id, QStringLiteral("Berger-Huber"), 4},
                       {QStringLiteral("Anmeldung"), id, QStringLiteral("Delete"), -1},
                       {QStringLiteral("Korvane"), -1, QStringLiteral("Frühjahrsturnier"), 0}}));

    QCOMPARE(sendAll(), (QList<bool>{false, false, false}));
    QTest::qWait(20);
    QCOMPARE(rig.station.records().size(), 5);
}

void TestStationLink::closingEndsConnection_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("tournament closed") << false;
    QTest::newRow("main window closed") << true;
}

void TestStationLink::closingEndsConnection()
{
    QFETCH(bool, closeWindow);

    Rig rig;
    QVERIFY(rig.listening);
    rig.open({makeArcher(QStringLiteral("Berger"), 12, 3)});
    QVERIFY(rig.connectAndTransfer());
    QCOMPARE(rig.station.openConnections(), 1);

    if (closeWindow)
        rig.fx.form->close();
    else
        rig.fx.form->SchliessenBTNClick();
    QVERIFY(!rig.link().isConnected());
    QTRY_COMPARE(rig.station.openConnections(), 0);
    QVERIFY(!rig.link().timer()->isActive());
    QCOMPARE(rig.led()->color(), Led::kGrey);
    QVERIFY(!rig.menuEnabled());
    QVERIFY(!rig.enabled("SchliessenBTN"));
    QVERIFY(!rig.enabled("GruppenBTN"));
    QVERIFY(!rig.link().sendArcher(1, QStringLiteral("Berger"), 3));
    // No tick searches without a tournament.
    rig.link().startDiscovery();
    QVERIFY(!rig.link().timer()->isActive());
}

// ---- a real broadcast between two test hosts --------------------------------------------------

namespace {
struct Environment {
    const char *name;
    QByteArray old;
    Environment(const char *n, const QByteArray &value) : name(n), old(qgetenv(n))
    {
        qputenv(name, value);
    }
    ~Environment() { qputenv(name, old); }
};
} // namespace

void TestStationLink::broadcastFindsStationOnAnotherHost()
{
    const QString why = Netns::unavailableBecause();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    const QString name = QStringLiteral("kl%1").arg(QCoreApplication::applicationPid() % 100000);
    QVERIFY2(Netns::up(name), "the namespace pair did not come up");
    auto down = qScopeGuard([&] { Netns::down(name); });

    // The stand-in station on the second host, with that host's own address.
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GRUPPENEINTEILUNG_ADDRESS"));
    station.setProcessEnvironment(env);
    station.start(QStringLiteral("ip"),
                  Netns::execArguments(name + QStringLiteral("-b"),
                                       TestSupport::binFolder() + QStringLiteral("/link_standin")));
    QVERIFY(station.waitForStarted());
    QStringList lines;
    auto readLines = [&] {
        while (station.canReadLine())
            lines << QString::fromUtf8(station.readLine()).trimmed();
    };
    QTRY_VERIFY_WITH_TIMEOUT((readLines(), !lines.isEmpty()), 10000);
    QCOMPARE(lines.takeFirst(), QStringLiteral("ready\t10.77.0.2"));

    {
        // The manager on the first host, searching by the limited broadcast on the real ports.
        Netns::Enter host(name + QStringLiteral("-a"));
        QVERIFY2(host.ok(), "cannot enter the first test host");
        Environment broadcast("KORVANE_DISCOVERY_ADDRESS", "255.255.255.255");

        MainFormFixture fx;
        fx.openTournament(fx.makeTournament(
            QStringLiteral("netz.tm3"), settingsNamed(QStringLiteral("Netzturnier"), 8),
            {makeArcher(QStringLiteral("Berger"), 12, 2), makeArcher(QStringLiteral("Adam"), 1, 1),
             makeArcher(QStringLiteral("Cramer"), 2, std::nullopt)}));
        StationLink &link = fx.session->link();
        QSignalSpy transferred(&link, &StationLink::transferDone);
        link.Timer1Timer();
        QVERIFY(transferred.wait(10000));
        QVERIFY(transferred.first().first().toBool());

        QTRY_VERIFY_WITH_TIMEOUT((readLines(), lines.size() >= 4), 10000);
        QCOMPARE(lines, (QStringList{QStringLiteral("record\tAnmeldung\t-1\tNetzturnier\t8"),
                                     QStringLiteral("record\tAnmeldung\t3\tCramer (2)\t0"),
                                     QStringLiteral("record\tAnmeldung\t2\tAdam (1)\t1"),
                                     QStringLiteral("record\tAnmeldung\t1\tBerger\t2")}));

        // A move at the station comes back and is stored.
        QSignalSpy changed(&link, &StationLink::groupsChanged);
        station.write("group 3 7\n");
        QVERIFY(changed.wait(10000));
        QCOMPARE(fx.session->tournament()->archer(3)->gruppe, Opt(7));
        fx.form->SchliessenBTNClick();
    }
    station.closeWriteChannel();
    if (!station.waitForFinished(5000)) {
        station.kill();
        station.waitForFinished();
    }
}

QTEST_MAIN(TestStationLink)
#include "tst_stationlink.moc"
