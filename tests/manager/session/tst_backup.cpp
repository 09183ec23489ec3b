#include "manager/session/TournamentBackup.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// What a backup holds, read on a connection of its own: its integrity check and its archers.
struct Contents {
    QString integrity;
    int archers = -1;
};

Contents contentsOf(const QString &path)
{
    Contents c;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next())
                c.integrity = q.value(0).toString();
            if (q.exec("SELECT COUNT(*) FROM \"Schütze\"") && q.next())
                c.archers = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("check");
    return c;
}

// A tournament file in a folder of its own, with a backup keeper watching it.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TournamentFile> file;
    TournamentBackup backup;
    QSignalSpy made{&backup, &TournamentBackup::backupMade};
    QSignalSpy failed{&backup, &TournamentBackup::backupFailed};

    // The backups are named after the file: "Demo-Turnier <time>.tm3".
    explicit Fixture(const QString &subfolder = QString())
    {
        QDir().mkpath(dir.filePath(subfolder));
        path = TestSupport::copyTemplate(dir, "Korvane.abs",
                                         subfolder.isEmpty() ? "Demo-Turnier.tm3"
                                                             : subfolder + "/Demo-Turnier.tm3");
        file = TournamentFile::open(path);
        TournamentSettings s;
        s.name = QStringLiteral("Demo-Turnier");
        s.anzZiele = 28;
        file->saveSettings(s);
        addArchers(3);
    }
    void addArchers(int n)
    {
        file->db().transaction([&] {
            for (int i = 0; i < n; ++i) {
                Archer a;
                a.name = QStringLiteral("Schütze %1").arg(file->archerCount() + 1);
                file->insertArcher(a);
            }
        });
    }
    QString folder() const { return TournamentBackup::folderFor(path); }
    QStringList backups() const { return TournamentBackup::backupsOf(folder(), "Demo-Turnier"); }
    // Starts watching the tournament and waits for the copy this may have started.
    void start()
    {
        backup.start(path);
        backup.waitForCopy();
    }
    bool backupNow()
    {
        const bool started = backup.backupIfChanged();
        backup.waitForCopy();
        return started;
    }
};

// A backup file of an earlier day, written long before the tournament file.
void plantBackup(const QString &folder, const QString &name, const QDateTime &when)
{
    QDir().mkpath(folder);
    const QString path = folder + TournamentBackup::fileName(name, when);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("alt");
    f.flush();
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void madeOnOpen();
    void noneOfAnUnchangedFile();
    void madeAfterChanges();
    void madeByTheInterval();
    void reportedByTheEventLoop();
    void consistentWhileWritten();
    void newestKept_data();
    void newestKept();
    void failureReportedOnce();
    void openedBackupGetsNone();
    void seriesPerFile();
    void engineErrorSaidInGerman();
    void staleParts();
    void fileNames_data();
    void fileNames();
};

void TestBackup::madeOnOpen()
{
    Fixture f;
    f.start();
    QCOMPARE(f.made.size(), 1);
    QCOMPARE(f.failed.size(), 0);
    const QString made = f.made.first().first().toString();
    QCOMPARE(f.backups(), QStringList{made});
    QCOMPARE(QFileInfo(made).absolutePath(),
             QFileInfo(f.dir.filePath("Sicherungen")).absoluteFilePath());
    QVERIFY(QFileInfo(made).fileName().startsWith("Demo-Turnier 20"));
    const Contents c = contentsOf(made);
    QCOMPARE(c.integrity, QStringLiteral("ok"));
    QCOMPARE(c.archers, 3);
    // Nothing else is left in the folder: no half-written copy.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files).size(), 1);
}

void TestBackup::noneOfAnUnchangedFile()
{
    Fixture f;
    f.start();
    QCOMPARE(f.made.size(), 1);
    QVERIFY(!f.backupNow());
    // Opened again later without a change: the newest backup already holds the file.
    f.backup.stop();
    f.start();
    QVERIFY(!f.backupNow());
    QCOMPARE(f.made.size(), 1);
    QCOMPARE(f.backups().size(), 1);
}

void TestBackup::madeAfterChanges()
{
    Fixture f;
    f.start();
    f.addArchers(2);
    QVERIFY(f.backupNow());
    f.addArchers(1);
    QVERIFY(f.backupNow());
    QVERIFY(!f.backupNow());
    // Three backups, maybe within one second; newest first, each with what the file held.
    const QStringList all = f.backups();
    QCOMPARE(all.size(), 3);
    QCOMPARE(contentsOf(all.at(0)).archers, 6);
    QCOMPARE(contentsOf(all.at(1)).archers, 5);
    QCOMPARE(contentsOf(all.at(2)).archers, 3);
    // Changed while closed: the next open backs it up.
    f.backup.stop();
    f.addArchers(1);
    f.start();
    QCOMPARE(f.backups().size(), 4);
    QCOMPARE(contentsOf(f.backups().first()).archers, 7);
}

void TestBackup::madeByTheInterval()
{
    Fixture f;
    f.backup.setInterval(20);
    f.start();
    QCOMPARE(f.made.size(), 1);
    f.addArchers(1);
    QTRY_COMPARE(f.made.size(), 2);
    QTest::qWait(100);
    QCOMPARE(f.made.size(), 2);
}

void TestBackup::reportedByTheEventLoop()
{
    Fixture f;
    f.start();
    // The window never waits for a copy: the end of each one reaches it as an event, however
    // soon after the start the worker ends.
    for (int i = 2; i <= 25; ++i) {
        f.addArchers(1);
        QVERIFY(f.backup.backupIfChanged());
        QTRY_COMPARE_WITH_TIMEOUT(f.made.size(), i, 10000);
        QVERIFY(!f.backup.isCopying());
    }
    QCOMPARE(f.backups().size(), TournamentBackup::kKept);
    QCOMPARE(contentsOf(f.backups().first()).archers, 27);
}

void TestBackup::consistentWhileWritten()
{
    Fixture f;
    f.start();
    f.addArchers(500);
    // The copy runs in its worker while this thread writes another 500 in one transaction: the
    // copy holds the file before or after that write, never a part of it.
    QVERIFY(f.backup.backupIfChanged());
    f.addArchers(500);
    f.backup.waitForCopy();
    const Contents c = contentsOf(f.backups().first());
    QCOMPARE(c.integrity, QStringLiteral("ok"));
    QVERIFY2(c.archers == 503 || c.archers == 1003, qPrintable(QString::number(c.archers)));
}

void TestBackup::newestKept_data()
{
    QTest::addColumn<int>("earlier");
    QTest::addColumn<int>("kept");
    QTest::newRow("none before") << 0 << 1;
    QTest::newRow("19 before") << 19 << 20;
    QTest::newRow("20 before") << 20 << 20;
    QTest::newRow("25 before") << 25 << 20;
}

void TestBackup::newestKept()
{
    QFETCH(int, earlier);
    QFETCH(int, kept);
    Fixture f;
    const QDateTime first(QDate(2023, 5, 1), QTime(9, 0));
    for (int i = 0; i < earlier; ++i)
        plantBackup(f.folder(), "Demo-Turnier", first.addSecs(3600 * i));
    // Another tournament's backups and other files in the folder are not counted or touched.
    for (int i = 0; i < 3; ++i)
        plantBackup(f.folder(), "Demo-Turnier 2", first.addSecs(60 * i));
    QFile other(f.folder() + "Notizen.txt");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    f.start();
    QCOMPARE(f.made.size(), 1);
    const QStringList all = f.backups();
    QCOMPARE(all.size(), kept);
    QCOMPARE(all.first(), f.made.first().first().toString());
    // The oldest went first.
    if (kept > 1)
        QCOMPARE(
            QFileInfo(all.last()).fileName(),
            TournamentBackup::fileName("Demo-Turnier", first.addSecs(3600 * (earlier - kept + 1))));
    QCOMPARE(TournamentBackup::backupsOf(f.folder(), "Demo-Turnier 2").size(), 3);
    QVERIFY(other.exists());
}

void TestBackup::failureReportedOnce()
{
    Fixture f;
    // A file where the folder should be: no backup can be made.
    QFile blocker(f.dir.filePath("Sicherungen"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.start();
    QCOMPARE(f.failed.size(), 1);
    QVERIFY(f.failed.first().first().toString().contains("Sicherungen"));
    f.addArchers(1);
    QVERIFY(f.backupNow());
    QCOMPARE(f.failed.size(), 1);
    QCOMPARE(f.made.size(), 0);
    // The work goes on: the file takes writes all along.
    f.addArchers(1);
    QCOMPARE(f.file->archerCount(), 5);
    // Once the folder can be made the next check backs up, and a new failure is told again.
    QVERIFY(blocker.remove());
    QVERIFY(f.backupNow());
    QCOMPARE(f.made.size(), 1);
    QVERIFY(QDir(f.folder()).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.addArchers(1);
    QVERIFY(f.backupNow());
    QCOMPARE(f.failed.size(), 2);
}

void TestBackup::openedBackupGetsNone()
{
    Fixture f("Sicherungen");
    f.start();
    f.addArchers(1);
    QVERIFY(!f.backupNow());
    QCOMPARE(f.made.size(), 0);
    QCOMPARE(f.failed.size(), 0);
    QVERIFY(!QFileInfo::exists(f.dir.filePath("Sicherungen/Sicherungen")));
}

// Two files of one tournament name in one folder: each keeps a series of its own, and each is
// backed up by what its own series holds.
void TestBackup::seriesPerFile()
{
    QTemporaryDir dir;
    QString paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i] = TestSupport::copyTemplate(dir, "Korvane.abs", i == 0 ? "A.tm3" : "B.tm3");
        TournamentSettings s;
        s.name = QStringLiteral("Vereinsturnier");
        TournamentFile::open(paths[i])->saveSettings(s);
    }
    const QString folder = TournamentBackup::folderFor(paths[0]);
    auto addArcher = [](const QString &path) {
        Archer a;
        a.name = QStringLiteral("Neu");
        TournamentFile::open(path)->insertArcher(a);
    };
    TournamentBackup backup;
    backup.start(paths[0]);
    backup.stop();
    QCOMPARE(TournamentBackup::backupsOf(folder, "A").size(), 1);
    // A changes while it is closed; then B is backed up more often than a series keeps.
    addArcher(paths[0]);
    backup.start(paths[1]);
    backup.waitForCopy();
    for (int i = 0; i < TournamentBackup::kKept + 2; ++i) {
        addArcher(paths[1]);
        QVERIFY(backup.backupIfChanged());
        backup.waitForCopy();
    }
    backup.stop();
    QCOMPARE(TournamentBackup::backupsOf(folder, "B").size(), TournamentBackup::kKept);
    QCOMPARE(TournamentBackup::backupsOf(folder, "A").size(), 1);
    // Opened again, A gets the backup its change calls for, although B's are younger.
    QSignalSpy made(&backup, &TournamentBackup::backupMade);
    backup.start(paths[0]);
    backup.waitForCopy();
    QCOMPARE(made.size(), 1);
    const QStringList a = TournamentBackup::backupsOf(folder, "A");
    QCOMPARE(a.size(), 2);
    QCOMPARE(contentsOf(a.first()).archers, 1);
}

// A disk that refuses the copy's writes: one German sentence with the engine's short text in
// parentheses (none of the driver's words), and no part file left behind.
void TestBackup::engineErrorSaidInGerman()
{
    Fixture f;
    f.addArchers(200);
    const qint64 size = QFileInfo(f.path).size();
    // Files of this process may not grow beyond half the tournament: the copy's writes fail.
    struct rlimit before;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit bound = before;
    bound.rlim_cur = rlim_t(size / 2 + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &bound), 0);
    f.start();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(f.made.size(), 0);
    QCOMPARE(f.failed.size(), 1);
    QCOMPARE(f.failed.first().first().toString(),
             QStringLiteral("Die Sicherung des Turniers ist fehlgeschlagen: Die Datei kann nicht "
                            "gelesen oder geschrieben werden (disk I/O error)"));
    QCOMPARE(QDir(f.folder()).entryList({"*.teil*"}, QDir::Files), QStringList{});
}

// A copy killed half-way leaves its part file and journal; the next backup of that file removes
// them, and leaves the parts of other files and everything else alone.
void TestBackup::staleParts()
{
    Fixture f;
    const QDateTime killed(QDate(2024, 5, 18), QTime(14, 3, 7));
    const QString ours = TournamentBackup::fileName("Demo-Turnier", killed) + ".teil";
    const QString theirs = TournamentBackup::fileName("Anderes", killed) + ".teil";
    const QStringList left{ours, ours + "-journal", theirs, "Notizen.teil"};
    QDir().mkpath(f.folder());
    for (const QString &name : left) {
        QFile part(f.folder() + name);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("halb");
    }
    f.start();
    QCOMPARE(f.made.size(), 1);
    QDir folder(f.folder());
    QCOMPARE(folder.entryList({"*.teil*"}, QDir::Files), (QStringList{theirs, "Notizen.teil"}));
    QCOMPARE(f.backups().size(), 1);
}

void TestBackup::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "Demo-Turnier"
                           << "Demo-Turnier 2024-05-18 14-03-07.tm3";
    QTest::newRow("umlauts stay") << "Frühjahrsturnier Öhringen"
                                  << "Frühjahrsturnier Öhringen 2024-05-18 14-03-07.tm3";
    QTest::newRow("no folders, drives or wildcards")
        << "3D/Turnier: \"Wald\"?*<>|\\"
        << "3D_Turnier_ _Wald_______ 2024-05-18 14-03-07.tm3";
    QTest::newRow("blanks and dots at the end") << "  Ende. . "
                                                << "Ende 2024-05-18 14-03-07.tm3";
    QTest::newRow("no name") << ""
                             << "Turnier 2024-05-18 14-03-07.tm3";
}

void TestBackup::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(TournamentBackup::fileName(name, QDateTime(QDate(2024, 5, 18), QTime(14, 3, 7))),
             file);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
