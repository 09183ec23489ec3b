// Both programs as users run them, on two test hosts joined by a veth pair: Korvane with a
// tournament on the first, Gruppeneinteilung on the second. Korvane finds the station by its
// broadcast, sends every archer, and a group record from the station's side ends up in the
// tournament file.
#include "manager/store/TournamentFile.h"
#include "tests/station/StationTestSupport.h"
#include "tests/support/Netns.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace StationTest;

namespace {

struct Entrant {
    QString name;
    int anwTage;
    std::optional<int> gruppe;
};

// Reads a database another program has open, by a connection of its own.
QStringList readRows(const QString &path, const QString &sql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next())
                    rows << QStringLiteral("%1:%2:%3")
                                .arg(q.value(0).toString(), q.value(1).toString(),
                                     q.value(2).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return rows;
}

QString stationCopy(const QString &tmp)
{
    const QDir dir(tmp);
    for (const QString &folder : dir.entryList({"Gruppeneinteilung-*"}, QDir::Dirs)) {
        const QString path = dir.filePath(folder + "/Gruppeneinteilung.tmp");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

void stop(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

} // namespace

class TestE2eStation : public QObject {
    Q_OBJECT
private slots:
    void managerAndStationOnTwoHosts()
    {
        const QString why = Netns::unavailableBecause();
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("skipped: ") + why));
        const QString pair =
            QStringLiteral("ste2e%1").arg(QCoreApplication::applicationPid() % 1000);
        QVERIFY(Netns::up(pair));
        auto down = qScopeGuard([&] { Netns::down(pair); });

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *folder : {"manager", "manager/tmp", "station", "station/tmp"})
            QVERIFY(QDir(dir.path()).mkpath(folder));

        // The tournament: 8 targets, archers on one or both days, some without a group.
        const QList<Entrant> entrants = {{"Adler", 12, 1},  {"Bär", 1, 1},
                                         {"Dachs", 2, 3},   {"Elch", 12, 8},
                                         {"Fuchs", 12, {}}, {"Gämse", 1, 3},
                                         {"Hase", 12, 5},   {"Igel", 2, {}},
                                         {"Jäger", 12, 2},  {"Müller-Lüdenscheidt", 1, 8}};
        const QString tournament = dir.filePath("manager/Herbst.tm3");
        QMap<int, QString> sent; // ID -> "Name on the wire:group"
        {
            auto file = TournamentFile::createFromTemplate(
                QDir(TestSupport::binFolder()).filePath("Korvane.abs"), tournament);
            TournamentSettings s;
            s.name = QStringLiteral("Herbstturnier");
            s.veranstalter = QStringLiteral("BSC");
            s.dauer = 2;
            s.klassen = {QStringLiteral("Herren")};
            s.bogen = {QStringLiteral("BOS")};
            s.anzZiele = 8;
            file->saveSettings(s);
            for (const Entrant &e : entrants) {
                Archer a;
                a.name = e.name;
                a.anwTage = e.anwTage;
                a.gruppe = e.gruppe;
                a.klasse = QStringLiteral("Herren");
                a.bogen = QStringLiteral("BOS");
                const int id = file->insertArcher(a);
                const QString mark =
                    e.anwTage == 12 ? QString() : QStringLiteral(" (%1)").arg(e.anwTage);
                sent[id] = QStringLiteral("%1:%2").arg(e.name + mark,
                                                       e.gruppe ? QString::number(*e.gruppe) : "");
            }
        }
        QStringList expected;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            expected << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());

        auto environment = [&](const QString &home) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", dir.filePath(home));
            env.insert("TMPDIR", dir.filePath(home + "/tmp"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("XDG_CONFIG_HOME");
            env.remove("XDG_DOCUMENTS_DIR");
            // Each host as on a real network: the search by broadcast, the station's own address.
            env.insert("KORVANE_DISCOVERY_ADDRESS", "255.255.255.255");
            env.remove("GRUPPENEINTEILUNG_ADDRESS");
            env.remove("GRUPPENEINTEILUNG_TCP_PORT");
            env.remove("GRUPPENEINTEILUNG_UDP_PORT");
            return env;
        };

        QProcess station;
        station.setProcessEnvironment(environment("station"));
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(
            "ip", Netns::execArguments(
                      pair + "-b", QDir(TestSupport::binFolder()).filePath("Gruppeneinteilung")));
        QVERIFY(station.waitForStarted());
        auto stopStation = qScopeGuard([&] { stop(station); });
        QTRY_VERIFY_WITH_TIMEOUT(!stationCopy(dir.filePath("station/tmp")).isEmpty(), 10000);
        const QString copy = stationCopy(dir.filePath("station/tmp"));

        QProcess korvane;
        korvane.setProcessEnvironment(environment("manager"));
        korvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        korvane.start("ip", Netns::execArguments(pair + "-a",
                                                 QDir(TestSupport::binFolder()).filePath("Korvane"),
                                                 {tournament}));
        QVERIFY(korvane.waitForStarted());
        auto stopKorvane = qScopeGuard([&] { stop(korvane); });

        // Found by broadcast, connected, transferred: every archer in his group at the station.
        const QString stationRows =
            QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" ORDER BY \"ID\"");
        QTRY_COMPARE_WITH_TIMEOUT(readRows(copy, stationRows), expected, 30000);

        // A group record from the station's side: a move of Fuchs into group 6, sent into the
        // station's server on its own computer and relayed to the manager.
        const int fuchs = sent.key(QStringLiteral("Fuchs:"));
        QVERIFY(fuchs > 0);
        ManagerStandIn stationSide;
        {
            Netns::Enter hostB(pair + "-b");
            QVERIFY(hostB.ok());
            QVERIFY(stationSide.connectTo(QHostAddress::LocalHost, Wire::StationPort));
        }
        stationSide.send(StationRecord::group(fuchs, QStringLiteral("Fuchs"), 6));
        const QString managerRow =
            QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" WHERE \"ID\" = %1")
                .arg(fuchs);
        QTRY_COMPARE_WITH_TIMEOUT(readRows(tournament, managerRow),
                                  QStringList{QStringLiteral("%1:Fuchs:6").arg(fuchs)}, 10000);
        stationSide.close();

        // Both close the normal way; the station's working copy is gone.
        stopKorvane.dismiss();
        stop(korvane);
        QCOMPARE(korvane.exitStatus(), QProcess::NormalExit);
        stopStation.dismiss();
        stop(station);
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);
        QVERIFY(!QFile::exists(copy));
    }
};

QTEST_GUILESS_MAIN(TestE2eStation)
#include "tst_e2e_station.moc"
