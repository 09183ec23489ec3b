// The command line `Korvane --print-cards`: a real Korvane without a display writes the cards of
// a tournament into a PDF, exactly as a print run of the desk to "PDF-Datei" would, or says in
// one line what is wrong and leaves no file.
#include "manager/store/TournamentFile.h"
#include "tests/support/ForeignWrite.h"
#include "tests/support/PdfReadback.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Result = TestSupport::Run;

Result korvane(const QStringList &args)
{
    return TestSupport::korvaneWithoutDisplay(args);
}

// anwTage gives the days an archer attends as digits: 1 is day 1 only, 2 is day 2 only, 12 is
// both. neu sets szDruck1, the mark that stillToPrint() reads back, and punkte1 above 0 means
// points from day 1.
Archer archer(const QString &name, std::optional<int> gruppe, int anwTage, bool neu,
              int punkte1 = 0)
{
    Archer a;
    a.name = name;
    a.bogen = QStringLiteral("LB");
    a.gruppe = gruppe;
    a.anwTage = anwTage;
    a.szDruck1 = neu;
    a.punkte1 = punkte1;
    return a;
}

// A two-day tournament of 6 targets. In ByGruppe order: Anna, Bert (no group), then Carl (1),
// Dora (2), Emil (2), Fritz (3). Bert and Emil come on day 2 only, Carl on day 1 only.
QString makeTournament(const QTemporaryDir &dir, bool withPoints = false, bool grouped = true)
{
    const QString path = dir.filePath(QStringLiteral("turnier.tm3"));
    auto file = TournamentFile::createFromTemplate(
        TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
    TournamentSettings s;
    s.name = QStringLiteral("Herbstturnier");
    s.dauer = 2;
    s.anzZiele = 6;
    file->saveSettings(s);
    // With grouped false the number is dropped, so nobody has a group and a run without options
    // falls back from the archers in groups to all archers.
    auto g = [&](int n) { return grouped ? std::optional<int>(n) : std::nullopt; };
    file->insertArcher(archer(QStringLiteral("Fritz"), g(3), 12, false));
    file->insertArcher(archer(QStringLiteral("Dora"), g(2), 12, true));
    file->insertArcher(archer(QStringLiteral("Anna"), std::nullopt, 12, true));
    file->insertArcher(archer(QStringLiteral("Carl"), g(1), 1, false, withPoints ? 150 : 0));
    file->insertArcher(archer(QStringLiteral("Emil"), g(2), 2, true));
    file->insertArcher(archer(QStringLiteral("Bert"), std::nullopt, 2, false));
    return path;
}

// The archer's name on each page ("-" for a card without a name).
QStringList namesPerPage(const QString &pdf)
{
    // Finds the left name line by its place: words between 13 and 20.05 mm from the top that end
    // left of 105 mm. The bow "(LB)" stands in the same line and is skipped. The last match on a
    // page wins, so the names must be single words: "Dora (LB)" gives Dora.
    const QList<PdfReadback::Word> words = PdfReadback::words(pdf);
    QStringList out;
    // The page count comes from the PDF and not from the words, so a page without a name still
    // adds an entry: three blank cards give "-", "-", "-".
    const int pages = PdfReadback::info(pdf).pages;
    for (int page = 1; page <= pages; ++page) {
        QString name = QStringLiteral("-");
        for (const auto &w : words)
            if (w.page == page && w.box.top() > 13 && w.box.bottom() < 20.05 &&
                w.box.right() < 105 && w.text != QLatin1String("(LB)"))
                name = w.text;
        out << name;
    }
    return out;
}

QStringList stillToPrint(const QString &tournament)
{
    // Opens the tournament afresh to see what a run has stored. The names come sorted, so the
    // expected lists must be alphabetical too.
    auto file = TournamentFile::open(tournament);
    QStringList out;
    for (const Archer &a : file->archers(ArcherOrder::ByName))
        if (a.szDruck1)
            out << a.name;
    return out;
}
} // namespace

// Qt Test runs a slot once per row of the _data slot with its name. Apart from the help test, each
// run builds its own tournament in a fresh temporary directory, so cleared marks and written PDFs
// cannot reach the next row. The checks use what a caller can observe: exit code, output, PDF and
// the marks left in the tournament.
class TestCardExport : public QObject {
    Q_OBJECT
private slots:
    void writesCards_data();
    void writesCards();
    void failsCleanly_data();
    void failsCleanly();
    void refusesTargetCounts_data();
    void refusesTargetCounts();
    void failureKeepsAnEarlierFile();
    void helpListsTheExport();
};

void TestCardExport::writesCards_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withPoints");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("left"); // still to be printed afterwards
    const QStringList allNew{"Anna", "Dora", "Emil"};
    // Without options the archers with a group are chosen, and the day rule does not apply to
    // them: Emil gets a card although he comes on day 2 only. Anna has no group, is not part of
    // the run and so keeps her mark.
    QTest::newRow("default: archers in groups")
        << QStringList{} << false << true << QStringList{"Carl", "Dora", "Emil", "Fritz"}
        << QStringList{"Anna"};
    QTest::newRow("default without groups: all, first day")
        << QStringList{} << false << false << QStringList{"Anna", "Carl", "Dora", "Fritz"}
        << QStringList{};
    QTest::newRow("all, first day: day-2 archers skipped but unmarked")
        << QStringList{"--selection", "all", "--day", "1"} << false << true
        << QStringList{"Anna", "Carl", "Dora", "Fritz"} << QStringList{};
    // Carl's 150 points move the default day to 2. He comes on day 1 only and drops out, while
    // Bert and Emil come in.
    QTest::newRow("all, default day after day-1 points is day 2")
        << QStringList{"--selection", "all"} << true << true
        << QStringList{"Anna", "Bert", "Dora", "Emil", "Fritz"} << QStringList{};
    QTest::newRow("all, both days")
        << QStringList{"--selection", "all", "--day", "both"} << false << true
        << QStringList{"Anna", "Bert", "Carl", "Dora", "Emil", "Fritz"} << QStringList{};
    QTest::newRow("newly added, whatever the day")
        << QStringList{"--selection", "new", "--day", "1"} << false << true
        << QStringList{"Anna", "Dora", "Emil"} << QStringList{};
    // Copies of one card follow each other: Dora, Dora, Emil, Emil and not Dora, Emil, Dora, Emil.
    // A run clears the marks of its own archers only, so Anna keeps hers.
    QTest::newRow("group 2, two copies each")
        << QStringList{"--selection", "group=2", "--copies", "2"} << false << true
        << QStringList{"Dora", "Dora", "Emil", "Emil"} << QStringList{"Anna"};
    QTest::newRow("blank, three copies, nobody marked")
        << QStringList{"--blank", "--copies", "3"} << false << true << QStringList{"-", "-", "-"}
        << allNew;
}

void TestCardExport::writesCards()
{
    QFETCH(QStringList, options);
    QFETCH(bool, withPoints);
    QFETCH(bool, grouped);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir, withPoints, grouped);
    const QString pdf = dir.filePath(QStringLiteral("karten.pdf"));
    const Result r = korvane(QStringList{"--print-cards", tournament, "--pdf", pdf} + options);
    // QCOMPARE leaves the test at the first mismatch. With err compared before the exit code, a
    // failed run shows the program's own message.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(namesPerPage(pdf), pages);
    QCOMPARE(stillToPrint(tournament), left);
    // Nothing beside the PDF: no temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
             QStringList{"karten.pdf"});
}

void TestCardExport::failsCleanly_data()
{
    // The temporary paths are unknown here, so failsCleanly() fills them in; %D is the temporary
    // directory. says is the text by which the error line must name the cause.
    QTest::addColumn<QStringList>("options"); // %T the tournament, %P the output
    QTest::addColumn<QString>("says");
    QTest::newRow("no such file") << QStringList{"--print-cards", "%D/fehlt.tm3", "--pdf", "%P"}
                                  << "fehlt.tm3";
    QTest::newRow("not a tournament")
        << QStringList{"--print-cards", "%D/notiz.txt", "--pdf", "%P"} << "notiz.txt";
    QTest::newRow("unwritable output")
        << QStringList{"--print-cards", "%T", "--pdf", "%D/fehlt/karten.pdf"} << "karten.pdf";
    QTest::newRow("unknown option")
        << QStringList{"--print-cards", "%T", "--pdf", "%P", "--farbe", "rot"} << "farbe";
    // The fixture has groups 1 to 3 only. An empty selection counts as an error, not as a PDF
    // without pages.
    QTest::newRow("group without archers")
        << QStringList{"--print-cards", "%T", "--pdf", "%P", "--selection", "group=5"}
        << "Gruppe 5";
    QTest::newRow("unknown selection")
        << QStringList{"--print-cards", "%T", "--pdf", "%P", "--selection", "einige"} << "einige";
    QTest::newRow("unknown day") << QStringList{"--print-cards", "%T", "--pdf", "%P", "--day", "3"}
                                 << "3";
    QTest::newRow("no copies") << QStringList{"--print-cards", "%T", "--pdf", "%P", "--copies", "0"}
                               << "1 bis 99";
    QTest::newRow("100 copies") << QStringList{"--print-cards", "%T", "--pdf", "%P",
                                               "--copies",      "100"}
                                << "1 bis 99";
    QTest::newRow("no output") << QStringList{"--print-cards", "%T"} << "--pdf";
    QTest::newRow("output without export") << QStringList{"--pdf", "%P"} << "--print-cards";
}

void TestCardExport::failsCleanly()
{
    QFETCH(QStringList, options);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir);
    // This file exists but holds plain text, so its row fails on the content, unlike fehlt.tm3,
    // which is not there at all.
    QFile note(dir.filePath(QStringLiteral("notiz.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("keine Datenbank\n");
    note.close();
    const QString pdf = dir.filePath(QStringLiteral("karten.pdf"));
    for (QString &o : options)
        o.replace(QStringLiteral("%T"), tournament)
            .replace(QStringLiteral("%P"), pdf)
            .replace(QStringLiteral("%D"), dir.path());
    // Anna, Dora and Emil are marked at this point. A failed run must not clear a mark, or their
    // cards would count as printed without existing.
    const QStringList before = stillToPrint(tournament);
    const Result r = korvane(options);
    QVERIFY(r.exitCode != 0);
    // One clear line naming the problem.
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("Korvane: ")) && r.err.contains(says),
             qPrintable(r.err));
    // The star after "pdf" also finds a partly written file with a longer name, such as
    // karten.pdf.tmp.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files), QStringList{});
    QCOMPARE(stillToPrint(tournament), before);
}

// A target count outside 1 to 56 is refused by name before a page is made.
void TestCardExport::refusesTargetCounts_data()
{
    QTest::addColumn<int>("targets");
    QTest::addColumn<bool>("printed");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("56") << 56 << true;
    QTest::newRow("57") << 57 << false;
    QTest::newRow("10,000") << 10000 << false;
}

void TestCardExport::refusesTargetCounts()
{
    QFETCH(int, targets);
    QFETCH(bool, printed);
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir);
    // Our own files refuse such a count.
    TestSupport::writeAsAnotherProgram(
        tournament, QStringLiteral("UPDATE \"Turnier\" SET \"AnzZiele\" = ?"), {targets});
    const QString pdf = dir.filePath(QStringLiteral("karten.pdf"));
    // Choosing all archers and both days keeps groups and days out of the result, so the target
    // count alone decides between success and refusal.
    const Result r =
        korvane({"--print-cards", tournament, "--pdf", pdf, "--selection", "all", "--day", "both"});
    QCOMPARE(r.exitCode == 0, printed);
    QCOMPARE(QFileInfo::exists(pdf), printed);
    if (!printed) {
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QStringLiteral("Die Zahl der Ziele (%1)").arg(targets)),
                 qPrintable(r.err));
    }
}

// Runs twice with the same output path: first a good run, then one for group 6, which has no
// archers. The second must leave the earlier PDF as it was, byte for byte, neither emptied nor
// removed.
void TestCardExport::failureKeepsAnEarlierFile()
{
    QTemporaryDir dir;
    const QString tournament = makeTournament(dir);
    const QString pdf = dir.filePath(QStringLiteral("karten.pdf"));
    QCOMPARE(korvane({"--print-cards", tournament, "--pdf", pdf}).exitCode, 0);
    // The QFile lives only inside the lambda, so it is closed before the second run starts and no
    // open handle of the test gets in that run's way.
    const QByteArray first = [&] {
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(
        korvane({"--print-cards", tournament, "--pdf", pdf, "--selection", "group=6"}).exitCode !=
        0);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first);
}

void TestCardExport::helpListsTheExport()
{
    const Result r = korvane({"--help"});
    QCOMPARE(r.exitCode, 0);
    // Each name doubles as the QVERIFY2 message, so a failure tells which option the help text
    // lacks.
    for (const char *option :
         {"--print-cards", "--pdf", "--selection", "--day", "--blank", "--copies"})
        QVERIFY2(r.out.contains(QLatin1String(option)), option);
}

QTEST_MAIN(TestCardExport)
#include "tst_cardexport.moc"
