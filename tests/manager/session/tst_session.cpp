// The session without any window: it announces every committed write of the open tournament and
// keeps its backups, as it does under the main window.
#include "manager/session/Session.h"
#include "manager/session/TournamentBackup.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void announcesCommittedWritesAndBacksUp();
};

void TestSession::announcesCommittedWritesAndBacksUp()
{
    QTemporaryDir dir;
    Folders folders;
    folders.program = TestSupport::binFolder() + QStringLiteral("/");
    folders.data = dir.filePath(QStringLiteral("data")) + QStringLiteral("/");
    folders.config = dir.filePath(QStringLiteral("cfg")) + QStringLiteral("/");
    QVERIFY(folders.createMissing());
    Session session(folders);
    QVERIFY(session.openConfig(nullptr));
    TournamentSettings settings;
    settings.name = QStringLiteral("Frühjahr");
    settings.dauer = 1;
    settings.anzZiele = 28;
    settings.klassen = QStringList{QStringLiteral("Herren")};
    settings.bogen = QStringList{QStringLiteral("LB")};
    const QString path = folders.data + QStringLiteral("t.tm3");
    QSignalSpy changed(&session, &Session::changed);
    session.createTournament(path, settings, false);

    // Opened: its first backup, named after the file.
    session.backup().waitForCopy();
    const QString backups = TournamentBackup::folderFor(path);
    QCOMPARE(TournamentBackup::backupsOf(backups, QStringLiteral("t")).size(), 1);

    // A write of the file, by whoever makes it, is announced once it is committed.
    changed.clear();
    Archer a;
    a.name = QStringLiteral("Jäger, Jan");
    a.anwTage = 1;
    const ArcherId id = session.tournament()->insertArcher(a);
    session.tournament()->writePoints(id, PointsWrite().punkte1(300));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).value<TournamentChanges>(),
             TournamentChanges(TournamentChange::Archers));
    QVERIFY_THROWS_EXCEPTION(StoreError, session.tournament()->writePoints(id + 1, PointsWrite()));
    QCOMPARE(changed.size(), 2);

    // Renamed by its settings: the next backup stays in the file's series.
    settings.name = QStringLiteral("Herbst");
    session.saveSettings(settings, false);
    QVERIFY(changed.last().at(0).value<TournamentChanges>().testFlag(TournamentChange::Settings));
    QVERIFY(session.backup().backupIfChanged());
    session.backup().waitForCopy();
    QCOMPARE(TournamentBackup::backupsOf(backups, QStringLiteral("t")).size(), 2);
    QCOMPARE(TournamentBackup::backupsOf(backups, QStringLiteral("Herbst")).size(), 0);

    // Closed: nothing more is announced, nothing more backed up.
    session.close();
    QVERIFY(!session.backup().backupIfChanged());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
