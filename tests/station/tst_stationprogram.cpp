// The real Gruppeneinteilung as a user starts it: one instance per user whatever its temporary
// folder, its template beside it under its own name, the working copy made at start and gone
// after a normal close, a stop signal or, at the next start, a kill; and a station that keeps
// serving after a datagram addressed from its own port.
#include "shared/Discovery.h"
#include "tests/station/StationTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

namespace {

QString program()
{
    return QDir(TestSupport::binFolder()).filePath("Gruppeneinteilung");
}

// A port that is free now (the system's choice, given back at once).
quint16 freePort(bool tcp)
{
    if (tcp) {
        QTcpServer probe;
        probe.listen(QHostAddress::AnyIPv4, 0);
        return probe.serverPort();
    }
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

} // namespace

class TestStationProgram : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_tmp;

    QProcessEnvironment environment(const QString &tmp = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.isEmpty() ? m_tmp->path() : tmp);
        env.insert("HOME", m_tmp->path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Free ports: a real station or another test may hold the fixed ones.
        env.insert("GRUPPENEINTEILUNG_TCP_PORT", "0");
        env.insert("GRUPPENEINTEILUNG_UDP_PORT", "0");
        env.insert("GRUPPENEINTEILUNG_ADDRESS", "127.0.0.1");
        return env;
    }

    QStringList workingCopies(const QString &folder = {}) const
    {
        QStringList copies;
        const QDir tmp(folder.isEmpty() ? m_tmp->path() : folder);
        for (const QString &folder : tmp.entryList({"Gruppeneinteilung-*"}, QDir::Dirs)) {
            if (QFile::exists(tmp.filePath(folder + "/Gruppeneinteilung.tmp")))
                copies << folder;
        }
        return copies;
    }

    void start(QProcess &station, const QString &path = program())
    {
        startWith(station, environment(), path);
    }
    void startWith(QProcess &station, const QProcessEnvironment &env,
                   const QString &path = program())
    {
        station.setProcessEnvironment(env);
        station.start(path, {});
        QVERIFY(station.waitForStarted());
    }
    void stop(QProcess &station)
    {
        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(10000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    }

private slots:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
    }

    void stopSignalDeletesTheWorkingCopy_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalDeletesTheWorkingCopy()
    {
        QFETCH(int, signal);
        QProcess station;
        start(station);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 1, 10000);
        QTest::qWait(200);
        ::kill(pid_t(station.processId()), signal);
        QVERIFY(station.waitForFinished(10000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);
        QCOMPARE(workingCopies(), QStringList());
        QCOMPARE(QDir(m_tmp->path()).entryList({"Gruppeneinteilung-*"}, QDir::Dirs), QStringList());
    }

    void secondStartLeavesNoTrace()
    {
        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 1, 10000);
        const QStringList before = workingCopies();
        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(workingCopies(), before);
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
    }

    void secondStartWithAnotherTemporaryFolderIsRefused()
    {
        // The lock lives in the user's runtime folder, not in the temporary folder.
        QProcessEnvironment env = environment();
        const QString port = QString::number(freePort(true));
        env.insert("GRUPPENEINTEILUNG_TCP_PORT", port);
        QProcess first;
        startWith(first, env);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 1, 10000);

        QTemporaryDir otherTmp;
        QVERIFY(otherTmp.isValid());
        env.insert("TMPDIR", otherTmp.path());
        QProcess second;
        startWith(second, env);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(workingCopies(otherTmp.path()), QStringList());
        QCOMPARE(QDir(otherTmp.path()).entryList({"Gruppeneinteilung-*"}, QDir::Dirs),
                 QStringList());
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void staleWorkingFolderIsRemoved()
    {
        // A station killed outright leaves its working copy; the next start removes it.
        QProcess killed;
        start(killed);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 1, 10000);
        const QStringList left = workingCopies();
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QCOMPARE(workingCopies(), left);

        QProcess next;
        start(next);
        QTRY_VERIFY_WITH_TIMEOUT(workingCopies().size() == 1 && workingCopies() != left, 10000);
        QCOMPARE(QDir(m_tmp->path()).entryList({"Gruppeneinteilung-*"}, QDir::Dirs).size(), 1);

        // A station of another session (its own runtime folder) still runs: its folder stays.
        QTemporaryDir otherRuntime;
        QVERIFY(otherRuntime.isValid());
        QProcessEnvironment env = environment();
        env.insert("XDG_RUNTIME_DIR", otherRuntime.path());
        QProcess beside;
        startWith(beside, env);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 2, 10000);
        QTest::qWait(200);
        QCOMPARE(workingCopies().size(), 2);
        stop(beside);
        stop(next);
        QCOMPARE(workingCopies(), QStringList());
    }

    void keepsServingAfterADatagramFromItsOwnPort()
    {
        // A datagram that names the station's own address and port as its sender: answering it
        // answers the station itself, for ever, unless the station refuses.
        const quint16 udpPort = freePort(false);
        const quint16 tcpPort = freePort(true);
        QProcessEnvironment env = environment();
        env.insert("GRUPPENEINTEILUNG_UDP_PORT", QString::number(udpPort));
        env.insert("GRUPPENEINTEILUNG_TCP_PORT", QString::number(tcpPort));
        QProcess station;
        startWith(station, env);
        auto stopStation = qScopeGuard([&] {
            if (station.state() != QProcess::NotRunning) {
                station.kill();
                station.waitForFinished(5000);
            }
        });
        QUdpSocket asker;
        QVERIFY(asker.bind(QHostAddress::LocalHost, 0));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                asker.writeDatagram(Discovery::requestPayload(), QHostAddress::LocalHost, udpPort);
                return asker.waitForReadyRead(100);
            }(),
            10000);
        while (asker.hasPendingDatagrams())
            asker.receiveDatagram();

        if (!StationTest::sendFromPort(udpPort, udpPort, Discovery::requestPayload()))
            QSKIP("a datagram with another sender port needs a raw socket (root)");

        // It still answers, accepts a manager and relays a group record back to it.
        asker.writeDatagram(Discovery::requestPayload(), QHostAddress::LocalHost, udpPort);
        QTRY_VERIFY_WITH_TIMEOUT(asker.hasPendingDatagrams(), 5000);
        QCOMPARE(asker.receiveDatagram().data(), QByteArray("127.0.0.1"));
        StationTest::ManagerStandIn manager;
        QVERIFY(manager.connectTo(QHostAddress::LocalHost, tcpPort));
        manager.send(StationRecord::group(7, QStringLiteral("Adler"), 2));
        QTRY_COMPARE_WITH_TIMEOUT(manager.received().size(), 1, 5000);
        QCOMPARE(manager.received().first(), StationRecord::group(7, QStringLiteral("Adler"), 2));
        // And a stop signal still closes it normally.
        stop(station);
        QCOMPARE(station.exitCode(), 0);
        QCOMPARE(workingCopies(), QStringList());
    }

    void loadsNoImageFormatPlugin()
    {
        // The station shows no picture that needs one (GIF, ICO, JPEG, SVG), so none is loaded:
        // each costs memory for as long as the station runs.
#ifndef Q_OS_LINUX
        QSKIP("reads the program's memory map from /proc");
#endif
        const quint16 tcpPort = freePort(true);
        QProcessEnvironment env = environment();
        env.insert("GRUPPENEINTEILUNG_TCP_PORT", QString::number(tcpPort));
        QProcess station;
        startWith(station, env);
        // The window with its menu bar is made before the link is opened.
        StationTest::ManagerStandIn manager;
        QTRY_VERIFY_WITH_TIMEOUT(manager.connectTo(QHostAddress::LocalHost, tcpPort), 10000);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(station.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("/platforms/"));
        QVERIFY2(!mapped.contains("/imageformats/"), mapped.constData());
        manager.close();
        stop(station);
    }

    void templateBesideTheProgramUnderItsName()
    {
        // A copy of the program named "Station" looks for "Station.abs" beside it.
        const QString copy = m_tmp->filePath("Station");
        QVERIFY(QFile::copy(program(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(program())));
        QProcess withoutTemplate;
        start(withoutTemplate, copy);
        QVERIFY(withoutTemplate.waitForFinished(10000));
        QVERIFY(withoutTemplate.exitCode() != 0);
        QCOMPARE(workingCopies(), QStringList());

        QVERIFY(QFile::copy(QDir(TestSupport::binFolder()).filePath("Gruppeneinteilung.abs"),
                            m_tmp->filePath("Station.abs")));
        QProcess withTemplate;
        start(withTemplate, copy);
        QTRY_COMPARE_WITH_TIMEOUT(workingCopies().size(), 1, 10000);
        // Right away: a stop signal at once after start still closes normally.
        ::kill(pid_t(withTemplate.processId()), SIGTERM);
        QVERIFY(withTemplate.waitForFinished(10000));
        QCOMPARE(workingCopies(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStationProgram)
#include "tst_stationprogram.moc"
