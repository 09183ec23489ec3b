// The command-line exports and prints as a real Korvane runs them: an output that would land on
// the tournament file (by any path), its journal or another database of the program is refused
// in one line and nothing is written; the tournament is only read, so a write-protected file
// exports and prints its lists, and no run leaves its mark in the file.
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

const QString kTournament = QStringLiteral("turnier.tm3");

// A one-day tournament of 6 targets with two archers whose cards are still to be printed; as a
// file another program left, without the index BySchoner.
QString makeTournament(const QTemporaryDir &dir, const QString &name = kTournament)
{
    const QString path = dir.filePath(name);
    auto file = TournamentFile::createFromTemplate(
        TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
    TournamentSettings s;
    s.name = QStringLiteral("Herbstturnier");
    s.dauer = 1;
    s.anzZiele = 6;
    s.klassen = {QStringLiteral("Herren")};
    s.bogen = {QStringLiteral("LB")};
    file->saveSettings(s);
    for (const QString &n : {QStringLiteral("Anna"), QStringLiteral("Bert")}) {
        Archer a;
        a.name = n;
        a.klasse = QStringLiteral("Herren");
        a.bogen = QStringLiteral("LB");
        a.anwTage = 1;
        a.gruppe = 1;
        a.punkte1 = n == QLatin1String("Anna") ? 300 : 250;
        a.szDruck1 = true;
        file->insertArcher(a);
    }
    file->db().exec(QStringLiteral("DROP INDEX \"BySchoner\""));
    return path;
}

QStringList exportArguments(const QString &kind, const QString &tournament, const QString &output)
{
    if (kind == QLatin1String("results"))
        return {"--export-results", tournament, "--csv", output};
    if (kind == QLatin1String("cards"))
        return {"--print-cards", tournament, "--pdf", output, "--selection", "all"};
    if (kind == QLatin1String("blank card"))
        return {"--print-cards", tournament, "--pdf", output, "--blank"};
    if (kind == QLatin1String("ranking"))
        return {"--print-list", tournament, "--pdf", output, "--list", "ranking"};
    return {"--print-list", tournament, "--pdf", output, "--list", "overview"};
}

// Name and hash of every file in the folder (and below).
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        state.insert(name, TestSupport::fileHash(dir.filePath(name)));
    return state;
}

} // namespace

class TestExportGuard : public QObject {
    Q_OBJECT
private slots:
    void refusesProgramFiles_data();
    void refusesProgramFiles();
    void readsOnly_data();
    void readsOnly();
};

void TestExportGuard::refusesProgramFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("output"); // relative to the folder; %T is the tournament's path
    QTest::addColumn<QString>("says");
    const QStringList kinds{"results", "cards", "overview"};
    const struct {
        const char *name;
        const char *output;
        const char *says;
    } outputs[] = {
        {"the tournament", "%T", "ist die Turnierdatei selbst"},
        {"a .. path", "sub/../turnier.tm3", "ist die Turnierdatei selbst"},
        {"a link", "verweis.pdf", "ist die Turnierdatei selbst"},
        {"a second name", "zweitname.tm3", "ist die Turnierdatei selbst"},
        {"its journal", "turnier.tm3-journal", "gehört zur Turnierdatei"},
        {"another tournament", "anderes.tm3", "Turnier- oder Konfigurationsdatei"},
        {"a configuration", "Korvane.cfg", "Turnier- oder Konfigurationsdatei"},
    };
    for (const QString &kind : kinds)
        for (const auto &o : outputs)
            QTest::addRow("%s to %s", qPrintable(kind), o.name)
                << kind << QString::fromLatin1(o.output) << QString::fromUtf8(o.says);
}

void TestExportGuard::refusesProgramFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, output);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir);
    makeTournament(dir, QStringLiteral("anderes.tm3"));
    QVERIFY(QFile::copy(TestSupport::binFolder() + QStringLiteral("/Korvane.cfg"),
                        dir.filePath(QStringLiteral("Korvane.cfg"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(tournament, dir.filePath(QStringLiteral("verweis.pdf"))));
    QVERIFY(::link(QFile::encodeName(tournament).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("zweitname.tm3"))).constData()) ==
            0);
    const QMap<QString, QByteArray> before = folderState(dir.path());

    const QString target = output == QLatin1String("%T") ? tournament : dir.filePath(output);
    const TestSupport::Run r =
        TestSupport::korvaneWithoutDisplay(exportArguments(kind, tournament, target));
    QVERIFY(r.exitCode != 0);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("Korvane: ")) && r.err.contains(says),
             qPrintable(r.err));
    QCOMPARE(folderState(dir.path()), before);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("sub")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{});
}

void TestExportGuard::readsOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("writeProtected");
    QTest::addColumn<bool>("written"); // the export's output is there
    QTest::addColumn<bool>("changed"); // the tournament file changed (the marks of a card run)
    for (const bool protect : {false, true}) {
        const char *how = protect ? "write-protected" : "writable";
        QTest::addRow("results, %s", how) << "results" << protect << true << false;
        QTest::addRow("overview, %s", how) << "overview" << protect << true << false;
        QTest::addRow("ranking, %s", how) << "ranking" << protect << true << false;
        QTest::addRow("blank card, %s", how) << "blank card" << protect << true << false;
        // Clearing the marks is the one write of a card run; a file that cannot take it prints
        // nothing.
        QTest::addRow("cards, %s", how) << "cards" << protect << !protect << !protect;
    }
    QTest::newRow("results into no folder") << "results" << false << false << false;
}

void TestExportGuard::readsOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, writeProtected);
    QFETCH(bool, written);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir);
    const bool noFolder = QString::fromLatin1(QTest::currentDataTag()).contains("no folder");
    const QString output =
        dir.filePath(noFolder ? QStringLiteral("fehlt/ausgabe") : QStringLiteral("ausgabe"));
    const QByteArray before = TestSupport::fileHash(tournament);
    std::unique_ptr<TestSupport::ReadOnlyFile> lock;
    if (writeProtected) {
        lock = std::make_unique<TestSupport::ReadOnlyFile>(tournament);
        if (!lock->isReadOnly())
            QSKIP("This system cannot write-protect a file.");
    }
    const TestSupport::Run r =
        TestSupport::korvaneWithoutDisplay(exportArguments(kind, tournament, output));
    QCOMPARE(r.exitCode == 0, written);
    QCOMPARE(QFileInfo::exists(output), written);
    if (!written) {
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        if (kind == QLatin1String("cards"))
            QVERIFY2(r.err.contains(QStringLiteral("„Neu hinzugefügte“")), qPrintable(r.err));
    }
    lock.reset();
    QCOMPARE(TestSupport::fileHash(tournament) != before, changed);
    if (changed)
        QVERIFY(!TournamentFile::open(tournament, TournamentFile::Use::ReadOnly)
                     ->archerIndexNames()
                     .contains(QStringLiteral("BySchoner")));
}

QTEST_MAIN(TestExportGuard)
#include "tst_exportguard.moc"
