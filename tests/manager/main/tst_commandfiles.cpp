// The commands without a window on files as a club finds them: a save cut off by a crash (a
// writer killed in the middle of a transaction) is taken back before `--serve`, the exports and
// the prints read the file, which then holds the state before that save; and `--serve` shows a
// write-protected file, says that scoring from phones is off and answers phones 503.
#include "manager/core/phone/GroupAccesses.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/TournamentFile.h"
#include "tests/manager/web/LiveClients.h"
#include "tests/support/PdfReadback.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

const QString kName = QStringLiteral("Herbstturnier");

// A one-day tournament of 6 targets with two archers in group 1 and its groups' links.
QString makeTournament(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("turnier.tm3"));
    auto file = TournamentFile::createFromTemplate(
        TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
    TournamentSettings s;
    s.name = kName;
    s.anzZiele = 6;
    s.klassen = s.bogen = {QStringLiteral("LB")};
    file->saveSettings(s);
    for (const auto &[name, punkte] :
         {std::pair{QStringLiteral("Anna"), 300}, std::pair{QStringLiteral("Bert"), 250}}) {
        Archer a;
        a.name = name;
        a.klasse = a.bogen = QStringLiteral("LB");
        a.anwTage = 1;
        a.gruppe = 1;
        a.szDruck1 = true;
        file->writePoints(file->insertArcher(a), PointsWrite().punkte1(punkte));
    }
    GroupAccesses::ensureAll(*file, s);
    return path;
}

// A writer killed in the middle of its save, after it wrote changed pages into the file: the
// file and its journal as a crash leaves them.
bool crashMidSave(const QString &path)
{
    QProcess writer;
    writer.start(TestSupport::binFolder() + QStringLiteral("/interrupted_writer"), {path});
    if (!writer.waitForStarted())
        return false;
    QDeadlineTimer deadline(60000);
    while (!writer.canReadLine() && writer.state() == QProcess::Running && !deadline.hasExpired())
        writer.waitForReadyRead(500);
    const bool midway = writer.readLine().trimmed() == "mitten";
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished(10000);
    return midway && QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

QJsonObject jsonOf(const LiveClients::Answer &a)
{
    return QJsonDocument::fromJson(a.body).object();
}

// Name and total of every archer on /api/ranking.
QStringList rankingRows(const QJsonObject &ranking)
{
    QStringList rows;
    for (const QJsonValue &list : ranking.value(QStringLiteral("listen")).toArray())
        for (const QJsonValue &row : list.toObject().value(QStringLiteral("zeilen")).toArray())
            rows << QStringLiteral("%1 %2").arg(
                row.toObject().value("name").toString(),
                QString::number(row.toObject().value("punkte").toInt()));
    rows.sort();
    return rows;
}

// What a command saw of the tournament: its name and its archers with their totals.
struct Seen {
    bool ok = false;
    QString name;
    QStringList rows;
    QString error;
};

Seen run(const QString &command, const QString &file, const QTemporaryDir &dir)
{
    Seen seen;
    if (command == QLatin1String("serve")) {
        TestSupport::Serving s;
        if (!s.start(file)) {
            seen.error = s.line() + s.error();
            return seen;
        }
        const QJsonObject ranking = jsonOf(LiveClients::ask(s.port(), "/api/ranking"));
        seen.ok = true;
        seen.name = ranking.value(QStringLiteral("turnier")).toString();
        seen.rows = rankingRows(ranking);
        return seen;
    }
    const QString out = dir.filePath(QStringLiteral("ausgabe"));
    QStringList arguments;
    if (command == QLatin1String("export-results"))
        arguments = {"--export-results", file, "--csv", out};
    else if (command == QLatin1String("print-list"))
        arguments = {"--print-list", file, "--pdf", out, "--list", "overview"};
    else
        arguments = {"--print-cards", file, "--pdf", out, "--selection", "all"};
    const TestSupport::Run r = TestSupport::korvaneWithoutDisplay(arguments);
    seen.ok = r.exitCode == 0;
    seen.error = r.err;
    if (!seen.ok)
        return seen;
    QStringList words;
    if (command == QLatin1String("export-results")) {
        QFile csv(out);
        csv.open(QIODevice::ReadOnly);
        const QStringList lines =
            QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(1)) {
            const QStringList cells = line.split(QLatin1Char(';'));
            seen.rows << QStringLiteral("%1 %2").arg(cells.value(3), cells.value(8));
        }
        seen.rows.sort();
        seen.name = kName; // the spreadsheet does not name the tournament
        return seen;
    }
    // A list or cards: the tournament's name and the archers' names as printed.
    const QList<PdfReadback::Word> printed = PdfReadback::words(out);
    for (const PdfReadback::Word &w : printed)
        words << w.text;
    seen.name = words.contains(kName) ? kName : words.join(QLatin1Char(' '));
    for (const QString &name : {QStringLiteral("Anna"), QStringLiteral("Bert")})
        if (words.contains(name))
            seen.rows << name;
    if (words.contains(QStringLiteral("Unterbrochen")) || words.contains(QStringLiteral("Neu")))
        seen.rows << QStringLiteral("(aus der unterbrochenen Änderung)");
    return seen;
}

} // namespace

class TestCommandFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void interruptedSaveIsTakenBack_data();
    void interruptedSaveIsTakenBack();
    void interruptedSaveOnAWriteProtectedFile();
    void writeProtectedFileIsServed_data();
    void writeProtectedFileIsServed();
};

void TestCommandFiles::interruptedSaveIsTakenBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("rows"); // what the command shows of the archers
    const QStringList totals{"Anna 300", "Bert 250"};
    const QStringList names{"Anna", "Bert"};
    QTest::newRow("--serve") << "serve" << totals;
    QTest::newRow("--export-results") << "export-results" << totals;
    QTest::newRow("--print-list") << "print-list" << names;
    QTest::newRow("--print-cards") << "print-cards" << names;
}

void TestCommandFiles::interruptedSaveIsTakenBack()
{
    QFETCH(QString, command);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const QString path = makeTournament(dir);
    const QByteArray before = TestSupport::fileHash(path);

    QVERIFY(crashMidSave(path));
    QVERIFY(TestSupport::fileHash(path) != before);
    const QString journal = path + QStringLiteral("-journal");

    // Every try sees the state before the save, not a refusal.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const Seen seen = run(command, path, dir);
        QVERIFY2(seen.ok, qPrintable(seen.error));
        QCOMPARE(seen.name, kName);
        QCOMPARE(seen.rows, rows);
    }
    QVERIFY(!QFileInfo::exists(journal));
    auto file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
    QCOMPARE(file->settings().name, kName);
    QCOMPARE(file->archerCount(), 2);
}

void TestCommandFiles::interruptedSaveOnAWriteProtectedFile()
{
    QTemporaryDir dir;
    const QString path = makeTournament(dir);
    QVERIFY(crashMidSave(path));
    const QByteArray crashed = TestSupport::fileHash(path);

    // The save cannot be taken back: said in one clear line, and the file is left as it is.
    TestSupport::ReadOnlyFile lock(path);
    if (!lock.isReadOnly())
        QSKIP("This system cannot write-protect a file.");
    const TestSupport::Run r = TestSupport::korvaneWithoutDisplay(
        {"--export-results", path, "--csv", dir.filePath(QStringLiteral("ergebnisse.csv"))});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(QStringLiteral("mitten im Speichern unterbrochen")), qPrintable(r.err));
    QCOMPARE(TestSupport::fileHash(path), crashed);
    QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
}

void TestCommandFiles::writeProtectedFileIsServed_data()
{
    QTest::addColumn<QString>("protection");
    QTest::newRow("writable") << "";
    QTest::newRow("immutable file") << "immutable";
    QTest::newRow("read-only share") << "share";
}

void TestCommandFiles::writeProtectedFileIsServed()
{
    QFETCH(QString, protection);
    QTemporaryDir dir;
    const QString path = makeTournament(dir);
    QString token;
    ArcherId anna = 0;
    {
        auto file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
        token = PhoneScoringTables::accesses(file->db()).first().token;
        anna = file->archers(ArcherOrder::ByName).first().id;
    }
    std::unique_ptr<TestSupport::ReadOnlyFile> lock;
    QStringList launcher;
    if (protection == QLatin1String("immutable")) {
        lock = std::make_unique<TestSupport::ReadOnlyFile>(path);
        if (!lock->isReadOnly())
            QSKIP("This system cannot write-protect a file.");
    } else if (protection == QLatin1String("share")) {
        // The folder mounted read-only for the server alone, in a mount namespace of its own.
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("No mount namespace can be made here (unshare -m), so no read-only share.");
        launcher = {QStringLiteral("unshare"),
                    QStringLiteral("-m"),
                    QStringLiteral("--propagation"),
                    QStringLiteral("private"),
                    QStringLiteral("sh"),
                    QStringLiteral("-c"),
                    QStringLiteral("mount --bind \"$0\" \"$0\" && "
                                   "mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                    dir.path()};
    }
    const bool writable = protection.isEmpty();
    const QByteArray before = TestSupport::fileHash(path);

    TestSupport::Serving s;
    QVERIFY2(s.start(path, launcher), qPrintable(s.line() + s.error()));
    // The start line says whether phones can enter points.
    QCOMPARE(s.line().contains(QStringLiteral("Erfassung per Handy ist für diese Datei aus")),
             !writable);
    // The ranking pages and the group's page are served either way.
    const LiveClients::Answer ranking = LiveClients::ask(s.port(), "/api/ranking");
    QCOMPARE(ranking.status, 200);
    QCOMPARE(rankingRows(jsonOf(ranking)), (QStringList{"Anna 300", "Bert 250"}));
    QCOMPARE(LiveClients::ask(s.port(), "/api/g/" + token).status, 200);
    QCOMPARE(LiveClients::ask(s.port(), "/g/" + token).status, 200);

    // A phone's entry goes in, or is refused with the reason, nothing written.
    const QByteArray entry =
        QJsonDocument(
            QJsonObject{
                {"entry", "e1"}, {"archer", anna}, {"day", 1}, {"target", 1}, {"value", 18}})
            .toJson(QJsonDocument::Compact);
    const LiveClients::Answer posted =
        LiveClients::ask(s.port(), "/api/g/" + token, "POST", entry, "application/json");
    if (writable) {
        QCOMPARE(posted.status, 200);
        return;
    }
    QCOMPARE(posted.status, 503);
    const QString message = jsonOf(posted).value(QStringLiteral("message")).toString();
    QVERIFY2(message.startsWith(QStringLiteral("nicht gespeichert: Erfassung per Handy ist für "
                                               "diese Datei aus: ")),
             qPrintable(message));
    QCOMPARE(TestSupport::fileHash(path), before);
}

QTEST_GUILESS_MAIN(TestCommandFiles)
#include "tst_commandfiles.moc"
