// The real Gruppeneinteilung as a user starts it: one instance, its template beside it under its
// own name, the working copy made at start and gone after a normal close or a stop signal.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString program()
{
    return QDir(TestSupport::binFolder()).filePath("Gruppeneinteilung");
}

} // namespace

class TestStationProgram : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_tmp;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_tmp->path());
        env.insert("HOME", m_tmp->path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Free ports: a real station or another test may hold the fixed ones.
        env.insert("GRUPPENEINTEILUNG_TCP_PORT", "0");
        env.insert("GRUPPENEINTEILUNG_UDP_PORT", "0");
        env.insert("GRUPPENEINTEILUNG_ADDRESS", "127.0.0.1");
        return env;
    }

    QStringList workingCopies() const
    {
        QStringList copies;
        const QDir tmp(m_tmp->path());
        for (const QString &folder : tmp.entryList({"Gruppeneinteilung-*"}, QDir::Dirs)) {
            if (QFile::exists(tmp.filePath(folder + "/Gruppeneinteilung.tmp")))
                copies << folder;
        }
        return copies;
    }

    void start(QProcess &station, const QString &path = program())
    {
        station.setProcessEnvironment(environment());
        station.start(path, {});
        QVERIFY(station.waitForStarted());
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
