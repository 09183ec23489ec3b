// A manager killed at any moment leaves a tournament file that opens with everything posted.
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

class TestDurability : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLosesNothingPosted_data()
    {
        QTest::addColumn<int>("killAfter");
        QTest::newRow("early") << 3;
        QTest::newRow("later") << 40;
    }
    void killedWriterLosesNothingPosted()
    {
        QFETCH(int, killAfter);
        QTemporaryDir dir;
        const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3");
        QProcess writer;
        writer.start(TestSupport::binFolder() + "/store_writer", {path});
        QVERIFY(writer.waitForStarted());
        int posted = 0;
        while (posted < killAfter && writer.waitForReadyRead(10000))
            while (writer.canReadLine())
                posted = writer.readLine().trimmed().toInt();
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();
        // Whatever the writer reported as posted is in the file, and the file opens.
        auto file = TournamentFile::open(path);
        QVERIFY2(file->archerCount() >= posted,
                 qPrintable(QStringLiteral("%1 < %2").arg(file->archerCount()).arg(posted)));
    }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
