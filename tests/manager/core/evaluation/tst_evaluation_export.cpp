// Korvane --print-list: each list into a PDF without a window, composed as the desk composes it
// (a ranking numbers its places) while the file is only read; errors as one line on stderr, a
// non-zero exit and no PDF. The team list and the team sheet of --export-results --teams; the
// club's logo and footer line from the settings file on every page.
#include "tests/manager/core/evaluation/EvaluationFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

using namespace EvaluationFixture;

namespace {

struct Run {
    // Stays -1 for a program that crashed, so that a crash never looks like the exit code 0 of a
    // good run.
    int exitCode = -1;
    QString out;
    QString err;
};

// The settings folder the program sees: a fresh one for the whole test, never the user's.
QString configHome()
{
    // Static, so every call gives the same folder, and it is removed when the test program ends.
    // What one test writes there, the program sees in all later runs.
    static QTemporaryDir dir;
    return dir.path();
}

QString settingsFolder()
{
    // Ends in a slash, so callers append a bare file name. The folder itself is not created here;
    // a test that needs it has to make it.
    return configHome() + QStringLiteral("/Korvane/");
}

// Runs the program as a user would from a shell and waits for it, with up to a minute of patience.
// The caller gets exit code and both output streams, so one call is enough to judge a run.
Run korvane(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt looks up the settings folder through this variable on Linux; without it the user's own
    // logo and footer line could get into the lists.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the export must choose offscreen itself
    // With no X11 or Wayland display named, a program that tried to open a window would fail here,
    // even when the test runs on a desktop.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(TestSupport::binFolder() + QStringLiteral("/Korvane"), arguments);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Needs pdftotext from Poppler. The layout option keeps the cells of a table row on one line, so a
// place stands before its name; "-" sends the text to standard output. If the tool is absent the
// text is empty and the checks for expected lines fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Totals over both days: Ast 250, Birke 200, Linde 300. All three shoot for the default club SV
// Tann, so the club has two archers with LB and one with BOS; the expected places and team sums
// below rest on these numbers.
QList<Row> tournament()
{
    return {in(scored("Ast, Bea", 120, 130, 7), "Damen", "LB"),
            in(scored("Birke, Cora", 100, 100, 1), "Damen", "BOS"),
            in(scored("Linde, Hans", 150, 150, 9), "Herren", "LB")};
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs its partner once per row. Each run
// builds its own tournament file, but the settings folder is shared by all of them.
class TestEvaluationExport : public QObject {
    Q_OBJECT
private slots:
    void lists_data();
    void lists();
    void errors_data();
    void errors();
    void teamSheet();
    void logoAndFooterLineFromTheSettings();
};

void TestEvaluationExport::lists_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines"); // texts the PDF holds, places included

    QTest::newRow("overview") << QStringList{"--list", "overview"}
                              << QStringList{"Punkteübersicht Sommer 3D", "Ast, Bea (LB)",
                                             "Linde, Hans (LB)"};
    // The file holds place 99 for every archer and stores them as Ast, Birke, Linde. The numbers 1
    // to 3 and this order can therefore only come from the ranking made for the list.
    QTest::newRow("ranking of all")
        << QStringList{"--list", "ranking"}
        << QStringList{"Ergebnis Sommer 3D", "1 Linde, Hans", "2 Ast, Bea", "3 Birke, Cora"};
    // Ast is second overall but first among Damen with LB: places are counted within the chosen
    // group.
    QTest::newRow("ranking of a class and bow")
        << QStringList{"--list", "ranking", "--class", "Damen", "--bow", "LB"}
        << QStringList{"Ergebnis Sommer 3D", "Damen – LB", "1 Ast, Bea"};
    QTest::newRow("Scheibenschoner")
        << QStringList{"--list", "schoner"}
        << QStringList{"Scheibenschoner Sommer 3D", "Birke, Cora (Damen)"};
    // Without a size a team has three archers. SV Tann has too few in either bow, so a note stands
    // in the column of the place, while the points are still summed: 200 for BOS, 250 + 300 = 550
    // for LB.
    QTest::newRow("teams of three: every club incomplete")
        << QStringList{"--list", "teams"}
        << QStringList{"Mannschaftswertung Sommer 3D",
                       "Mannschaften zu je 3 Schützen",
                       "Bogenklasse BOS",
                       "SV Tann unvollständig 200",
                       "Bogenklasse LB",
                       "SV Tann unvollständig 550",
                       "Seite 1 von 1"};
    // With two archers to a team the LB team is complete and gets place 1. Its members follow with
    // the better one first, each with class and own total.
    QTest::newRow("teams of two in one bow")
        << QStringList{"--list", "teams", "--team-size", "2", "--bow", "LB"}
        << QStringList{"LB – Mannschaften zu je 2 Schützen", "Bogenklasse LB", "1 SV Tann 550",
                       "Linde, Hans Herren 300", "Ast, Bea Damen 250"};
}

void TestEvaluationExport::lists()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    Fixture fx(tournament());
    fx.file.reset(); // the export opens the file itself
    // Taken after the fixture has closed the file, so that nothing the closing may still write is
    // blamed on the export.
    const QByteArray before = TestSupport::fileHash(fx.path);
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    const Run run = korvane(QStringList{"--print-list", fx.path, "--pdf", pdf} + options);
    // Compared before the exit code, so that a failed run shows the program's own message in the
    // test log.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, 0);
    const QString text = pdfText(pdf);
    // Blanks between words as the text extraction sees them.
    for (const QString &line : lines)
        QVERIFY2(text.simplified().contains(line.simplified()),
                 qPrintable(line + QStringLiteral(" not in:\n") + text));
    // The places are the list's; the file is as it was.
    QCOMPARE(TestSupport::fileHash(fx.path), before);
}

// Each row gives a full command line and a piece of the message it must lead to. A row should have
// just one mistake, or another message may come first and hide the one meant.
void TestEvaluationExport::errors_data()
{
    QTest::addColumn<QStringList>("options"); // %T: the tournament, %P: the PDF
    QTest::addColumn<QString>("message");     // part of the one line on stderr

    QTest::newRow("unknown class names the known ones")
        << QStringList{"--print-list", "%T",      "--pdf",   "%P",
                       "--list",       "ranking", "--class", "Kinder"}
        << "„Kinder“ gibt es in diesem Turnier nicht; bekannt sind: „Damen“, „Herren“.";
    QTest::newRow("unknown bow names the known ones")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "ranking", "--bow", "CU"}
        << "„CU“ gibt es in diesem Turnier nicht; bekannt sind: „BOS“, „LB“.";
    QTest::newRow("unknown list") << QStringList{"--print-list", "%T",     "--pdf",
                                                 "%P",           "--list", "sieger"}
                                  << "sieger";
    QTest::newRow("no list") << QStringList{"--print-list", "%T", "--pdf", "%P"} << "--list";
    QTest::newRow("class outside a ranking")
        << QStringList{"--print-list", "%T",       "--pdf",   "%P",
                       "--list",       "overview", "--class", "Damen"}
        << "--list ranking";
    // 7 is the first size above the allowed range of 2 to 6.
    QTest::newRow("team size out of range")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "teams", "--team-size", "7"}
        << "Mannschaftsgröße „7“: eine Zahl von 2 bis 6.";
    QTest::newRow("team size for another list")
        << QStringList{"--print-list", "%T",       "--pdf",       "%P",
                       "--list",       "overview", "--team-size", "2"}
        << "--team-size gilt nur für --list teams.";
    QTest::newRow("class for the teams")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "teams", "--class", "Damen"}
        << "--class gilt nicht für --list teams";
    QTest::newRow("unknown bow of the teams")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "teams", "--bow", "CU"}
        << "„CU“ gibt es in diesem Turnier nicht";
    QTest::newRow("teams flag without the results export")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "overview", "--teams"}
        << "--teams gilt nur zusammen mit --export-results";
    QTest::newRow("no PDF named") << QStringList{"--print-list", "%T", "--list", "overview"}
                                  << "--pdf";
    // The suffix makes a path beside the real tournament at which no file lies.
    QTest::newRow("missing tournament")
        << QStringList{"--print-list", "%T.fehlt", "--pdf", "%P", "--list", "overview"}
        << "gibt es nicht";
    // Here the PDF path becomes "liste.pdf.d/x/liste.pdf", two folders deep, and neither folder
    // exists. The export must report this and not create them.
    QTest::newRow("PDF folder missing")
        << QStringList{"--print-list", "%T", "--pdf", "%P.d/x/liste.pdf", "--list", "overview"}
        << "kann nicht geschrieben werden";
}

void TestEvaluationExport::errors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    Fixture fx(tournament());
    fx.file.reset();
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    // The fetched list is a copy of this row, so filling in the paths leaves the table alone.
    // Paths are known only now, since each run has its own temporary folder.
    for (QString &o : options)
        o.replace(QStringLiteral("%T"), fx.path).replace(QStringLiteral("%P"), pdf);
    const Run run = korvane(options);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Trimming takes off the final line break; any break left over would mean a second line. That
    // there is a line at all follows from the message check before.
    QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
    QVERIFY(!QFile::exists(pdf));
    // Nothing but the PDF's own folder may appear beside the tournament.
    QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files), QStringList{"t.tm3"});
}

// One row per team, in the order of the team list, as CSV like the results export.
void TestEvaluationExport::teamSheet()
{
    Fixture fx(tournament());
    fx.file.reset();
    const QString csv = fx.dir.filePath(QStringLiteral("teams.csv"));
    // Teams of two, so that the sheet shows both cases: LB is complete, BOS with its single archer
    // is not.
    Run run = korvane({"--export-results", fx.path, "--csv", csv, "--teams", "--team-size", "2"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with a byte order mark
    // The first three bytes are the mark. Skipping empty parts drops the piece behind the last CR
    // LF, which would otherwise count as one more line.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // An incomplete team has an empty place and a note in the last column; a complete one has a
    // place and ends in a bare semicolon. The LB row sums both members: 300 + 250 = 550 points and
    // 9 + 7 = 16 kills.
    QCOMPARE(lines,
             (QStringList{"Bogen;Platz;Verein;Punkte;Kills;Körpertreffer;Schützen;Hinweis",
                          "BOS;;SV Tann;200;1;0;Birke, Cora (Damen, 200);unvollständig",
                          "LB;1;SV Tann;550;16;0;Linde, Hans (Herren, 300) / Ast, Bea (Damen, "
                          "250);"}));
    // The team size without the teams flag has to be refused and not silently ignored. The sheet
    // of the first run still lies at this path, so its presence says nothing about this run.
    run = korvane({"--export-results", fx.path, "--csv", csv, "--team-size", "2"});
    QVERIFY(run.err.contains("--team-size gilt mit --export-results nur zusammen mit --teams"));
    QVERIFY(run.exitCode != 0);
}

// The logo and the footer line the dialog keeps print on every page of a list from the command
// line too; a logo file that is gone prints nothing, and the list still prints.
void TestEvaluationExport::logoAndFooterLineFromTheSettings()
{
    // Fifty archers fill more than one page, which the test needs to see that logo and footer
    // repeat. A change of the page layout that alters the page count also alters the numbers
    // expected below.
    QList<Row> rows;
    for (int i = 0; i < 50; ++i)
        rows << scored(qPrintable(QStringLiteral("Schütze %1").arg(i, 2, 10, QLatin1Char('0'))),
                       100 + i);
    Fixture fx(rows);
    fx.file.reset();
    // Saving an image does not create missing folders, so the settings folder has to exist first.
    QDir().mkpath(settingsFolder());
    QImage logo(400, 200, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(settingsFolder() + "Vereinslogo.png"));
    {
        // The block ends the life of the settings object before the program starts; its destructor
        // writes pending values to the file, and without that the program might read an old or
        // missing one.
        QSettings ini(settingsFolder() + "Einstellungen.ini", QSettings::IniFormat);
        // Only the file name is stored; the picture itself lies in the settings folder next to the
        // ini file.
        ini.setValue("Vereinslogo", "Vereinslogo.png");
        ini.setValue("Fusszeile", "Mit Dank an Bogenbau Huber");
    }
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    Run run = korvane({"--print-list", fx.path, "--pdf", pdf, "--list", "overview"});
    QCOMPARE(run.err, QString());
    QProcess images;
    // pdfimages, also from Poppler, prints one row per picture, beginning with page, number and
    // type. The patterns below ask for the type "image", so a mask, listed as "smask", is not
    // counted.
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    images.waitForFinished(30000);
    const QString list = QString::fromUtf8(images.readAllStandardOutput());
    // One picture on each of the two pages (and its mask, if any, beside it).
    QCOMPARE(list.count(QRegularExpression(QStringLiteral("^\\s+1\\s+\\d+\\s+image"),
                                           QRegularExpression::MultilineOption)),
             1);
    // The multiline option lets the caret match at the start of every row and not just at the
    // start of the output.
    QCOMPARE(list.count(QRegularExpression(QStringLiteral("^\\s+2\\s+\\d+\\s+image"),
                                           QRegularExpression::MultilineOption)),
             1);
    const QString text = pdfText(pdf);
    // Two hits on two pages: the footer line stands once on each.
    QCOMPARE(text.count(QStringLiteral("Mit Dank an Bogenbau Huber")), 2);
    QVERIFY(text.contains(QStringLiteral("Seite 2 von 2")));

    // Only the picture goes; the ini file still names it, which is the case of a logo that was
    // moved or deleted later.
    QVERIFY(QFile::remove(settingsFolder() + "Vereinslogo.png"));
    // Writes over the PDF of the first run, so the picture list below must come out empty of the
    // old logo.
    run = korvane({"--print-list", fx.path, "--pdf", pdf, "--list", "overview"});
    QCOMPARE(run.exitCode, 0);
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    images.waitForFinished(30000);
    // The column headings do not contain the word "image", so finding it would mean a picture.
    // Empty output would pass too, but the counts above have already shown that the tool works.
    QVERIFY(!QString::fromUtf8(images.readAllStandardOutput()).contains(QStringLiteral("image")));
    // The settings folder outlives this test; with the ini file left in place, any later run of
    // the program would print this footer line.
    QVERIFY(QFile::remove(settingsFolder() + "Einstellungen.ini"));
}

// The test itself opens no window and needs no display, so a plain core application is enough;
// QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestEvaluationExport)
#include "tst_evaluation_export.moc"
