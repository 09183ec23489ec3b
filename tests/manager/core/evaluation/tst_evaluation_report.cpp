// The printed result lists, read back from the PDF: headings, class line, organiser, places, "-",
// names with bow or class as the order demands, day cells, page counts; the row formats and the
// cut of long names from the page description.
#include "manager/core/evaluation/ResultList.h"
#include "manager/core/evaluation/TAuswertungRPT.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/print/PagePainter.h"
#include "tests/manager/core/evaluation/EvaluationFixture.h"
#include "tests/support/PdfReadback.h"

#include <QtTest>

using namespace EvaluationFixture;
using namespace EvaluationRules;

// Checks the printed lists from two sides: the text a reader finds in the finished PDF, and the
// fonts and cell widths in the page description behind it. A test puts rows into a Fixture, lets
// ResultList::compose turn the fixture's file into a list, and hands that list to a
// TAuswertungRPT. From there printPdf() writes a file that PdfReadback takes apart again into
// words, lines, images and fonts, while pages() gives the boxes without a PDF. The metatype
// declaration lets Mode travel through QTest's data tables.
Q_DECLARE_METATYPE(EvaluationRules::Mode)

namespace {

// The bow is always LB, which is why an overview line is expected to read "Ast, Bea (LB)".
Row named(const char *name, const char *klasse, int p1, int p2, qint64 kill, qint64 koerper = 0)
{
    return in(scored(name, p1, p2, kill, koerper), klasse, "LB");
}

// A winner, two archers sharing place 2, a fourth, one without points, and one of another class.
QList<Row> smallTournament()
{
    // The totals are 250, 240, 240, 230, 0 and 300. Birke and Eiche also agree in kills and
    // koerper, so nothing separates them and the next archer is fourth, not third. Linde's 300
    // would win if the class selector let the Herren in.
    return {named("Ast, Bea", "Damen", 120, 130, 7),
            named("Birke, Cora", "Damen", 140, 100, 5, 3),
            named("Eiche, Dora", "Damen", 100, 140, 5, 3),
            named("Fichte, Ela", "Damen", 200, 30, 2),
            named("Null, Emil", "Damen", 0, 0, 0),
            named("Linde, Hans", "Herren", 150, 150, 9)};
}

// Every line of every page, words joined by single blanks.
QStringList pdfLines(const QString &pdf)
{
    const QList<PdfReadback::Word> words = PdfReadback::words(pdf);
    QStringList out;
    for (int page = 1; page <= PdfReadback::info(pdf).pages; ++page)
        out += PdfReadback::lines(words, page);
    return out;
}

// Composes the list on the fixture and writes it as a PDF; returns the PDF's path.
QString printed(Fixture &fx, Mode mode, const Selector &klasse = {}, const Selector &bogen = {})
{
    TAuswertungRPT report;
    report.setList(ResultList::compose(*fx.file, mode, klasse, bogen));
    // The name is the same in each call, so a second print on one fixture goes to the same path;
    // read a result before printing the next.
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    QString error;
    if (!report.printPdf(pdf, &error))
        qWarning("%s", qPrintable(error));
    return pdf;
}

// The text boxes of a page description whose text is `text`.
QList<Print::TextBox> boxesWith(const Print::Page &page, const QString &text)
{
    // Items of other kinds make get_if return null and are passed over. Several boxes can come
    // back, for example the place "2" of two archers who share it.
    QList<Print::TextBox> out;
    for (const Print::Item &item : page.items)
        if (const auto *box = std::get_if<Print::TextBox>(&item); box && box->text == text)
            out << *box;
    return out;
}

} // namespace

class TestEvaluationReport : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests and points QStandardPaths at test locations, so the user's own
    // settings and data are not touched through those paths.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_data();
    void lists();
    void pageCounts_data();
    void pageCounts();
    void placesOneToThreeAreLargerAndBold();
    void longNamesStayInTheirCells();
    void finishedPages_data();
    void finishedPages();
    void clubsUseTheRoomTheNamesLeave_data();
    void clubsUseTheRoomTheNamesLeave();
};

// Expected lines are whole lines with their cells joined by one blank, so an empty cell shows as
// nothing: "- Null, Emil SV Tann" says that days, total and kills are all blank. The absent texts
// are searched as plain pieces of the whole text.
void TestEvaluationReport::lists_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("lines");  // lines the list holds, in this order
    QTest::addColumn<QStringList>("absent"); // texts the list must not hold

    const QString headings = QStringLiteral("Platz Name Verein 1. Tag 2. Tag Punkte Kill");
    QTest::newRow("ranking of Damen, two days")
        << Mode::Ranking << 2
        << QStringList{"Ergebnis Sommer 3D",
                       "BSC Waldhausen",
                       "Damen",
                       headings,
                       "1 Ast, Bea SV Tann 120 130 250 7",
                       "2 Birke, Cora SV Tann 140 100 240 5",
                       "2 Eiche, Dora SV Tann 100 140 240 5",
                       "4 Fichte, Ela SV Tann 200 30 230 2",
                       "- Null, Emil SV Tann"}
        << QStringList{"Linde", "(LB)", "(Damen)"};
    QTest::newRow("ranking of Damen, one day: no day values, headings stay")
        << Mode::Ranking << 1
        << QStringList{headings, "1 Ast, Bea SV Tann 250 7", "- Null, Emil SV Tann"}
        << QStringList{"120", "130"};
    // lists() passes the class "Damen" here too, yet Linde of the Herren is expected: an overview
    // ignores the selectors.
    QTest::newRow("overview: everybody by name with the bow, no places")
        << Mode::Overview << 2
        << QStringList{"Punkteübersicht Sommer 3D",
                       "BSC Waldhausen",
                       "Name Verein 1. Tag 2. Tag Punkte",
                       "Ast, Bea (LB) SV Tann 120 130 250",
                       "Linde, Hans (LB) SV Tann 150 150 300",
                       "Null, Emil (LB) SV Tann"}
        << QStringList{"Platz", "Kill", "Damen"};
    QTest::newRow("overview, one day: no day values")
        << Mode::Overview << 1 << QStringList{"Ast, Bea (LB) SV Tann 250"} << QStringList{"120"};
    // Totals rise from 230 over 240 to 300, the reverse of a ranking. Ast with 250 belongs between
    // the last two but is not listed here, which the search in lists() allows. Null, Emil drops
    // out because the list asks for more than one point on each day.
    QTest::newRow("Scheibenschoner: lowest first with the class")
        << Mode::Schoner << 2
        << QStringList{"Scheibenschoner Sommer 3D", "Fichte, Ela (Damen) SV Tann 200 30 230",
                       "Birke, Cora (Damen) SV Tann 140 100 240",
                       "Linde, Hans (Herren) SV Tann 150 150 300"}
        << QStringList{"Null,", "Platz", "Kill"};
}

void TestEvaluationReport::lists()
{
    QFETCH(Mode, mode);
    QFETCH(int, dauer);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    Fixture fx(smallTournament(), dauer);
    const QStringList printedLines = pdfLines(printed(fx, mode, {1, "Damen"}, {0, "Alle"}));
    const QString all = printedLines.join(QLatin1Char('\n'));
    // The search position moves past each hit, so the expected lines must appear in the given
    // order, though others may stand between them. indexOf compares whole lines: "Damen" matches
    // the class line, not a row that contains the word.
    qsizetype at = 0;
    for (const QString &line : lines) {
        const qsizetype found = printedLines.indexOf(line, at);
        QVERIFY2(found >= 0,
                 qPrintable(line + QStringLiteral(" not after line %1 in:\n").arg(at) + all));
        at = found + 1;
    }
    for (const QString &word : absent)
        QVERIFY2(!all.contains(word), qPrintable(word + QStringLiteral(" in:\n") + all));
}

void TestEvaluationReport::pageCounts_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("archers");
    QTest::addColumn<int>("pages");
    // 33 rows under the title band, then 38 per page.
    QTest::newRow("overview of 200") << Mode::Overview << 200 << 6;
    // The first page holds exactly 33, so the 34th archer of the next case opens page two. For 200
    // archers the first five pages take 33 + 4 × 38 = 185, and the last 15 need a sixth.
    QTest::newRow("overview of 33: one page") << Mode::Overview << 33 << 1;
    QTest::newRow("overview of 34: two pages") << Mode::Overview << 34 << 2;
    // This list stops after its first page; archers beyond it are left out, not carried over.
    QTest::newRow("Scheibenschoner of 200: one page") << Mode::Schoner << 200 << 1;
    QTest::newRow("nobody: the title band") << Mode::Overview << 0 << 1;
}

void TestEvaluationReport::pageCounts()
{
    QFETCH(Mode, mode);
    QFETCH(int, archers);
    // Scores of 10 + i and 20 lie above the one point per day that the Scheibenschoner list
    // demands, so no archer is filtered out and only the page limit shortens it. Zero-padded
    // numbers make the order by name equal the order by number.
    QList<Row> rows;
    for (int i = 0; i < archers; ++i)
        rows << scored(qPrintable(QStringLiteral("Schütze %1").arg(i, 3, 10, QLatin1Char('0'))),
                       10 + i, 20);
    Fixture fx(rows);
    const QString pdf = printed(fx, mode);
    QTEST(PdfReadback::info(pdf).pages, "pages");
    const QString text = pdfLines(pdf).join(QLatin1Char('\n'));
    QVERIFY(text.contains(mode == Mode::Overview ? "Punkteübersicht Sommer 3D"
                                                 : "Scheibenschoner Sommer 3D"));
    // The heading is printed once, on the first page only.
    QCOMPARE(text.count("Sommer 3D"), 1);
    if (archers == 0)
        QVERIFY(!text.contains("Schütze"));
    if (mode == Mode::Overview && archers > 0)
        QVERIFY(text.contains(
            QStringLiteral("Schütze %1 (LB)").arg(archers - 1, 3, 10, QLatin1Char('0'))));
}

// Size and weight belong to a box in the page description, so they are read there and the PDF is
// asked only at the end. The expectations sit on both sides of the border: places 1 and 2 are
// large, 4 and "-" are not.
void TestEvaluationReport::placesOneToThreeAreLargerAndBold()
{
    Fixture fx(smallTournament());
    TAuswertungRPT report;
    report.setList(ResultList::compose(*fx.file, Mode::Ranking, {1, "Damen"}, {0, "Alle"}));
    const Print::Page page = report.pages().first();
    struct Expect {
        const char *name;
        const char *place;
        qreal points;
        bool bold;
    };
    for (const Expect &e :
         {Expect{"Ast, Bea", "1", 14, true}, Expect{"Eiche, Dora", "2", 14, true},
          Expect{"Fichte, Ela", "4", 12, false}, Expect{"Null, Emil", "-", 12, false}}) {
        const QList<Print::TextBox> name = boxesWith(page, QString::fromUtf8(e.name));
        QCOMPARE(name.size(), 1);
        QCOMPARE(name.first().font.pointSize, e.points);
        QCOMPARE(name.first().font.bold, e.bold);
        const QList<Print::TextBox> club = boxesWith(page, QStringLiteral("SV Tann"));
        QVERIFY(std::all_of(club.begin(), club.end(),
                            [](const Print::TextBox &b) { return !b.font.bold; }));
        // The place sits on the name's line, in the same face.
        bool placeFound = false;
        // The place text alone does not identify a row, since "2" belongs to Birke as well as
        // Eiche; only a box whose top matches the name's counts.
        for (const Print::TextBox &place : boxesWith(page, QString::fromUtf8(e.place)))
            if (qFuzzyCompare(place.rect.top(), name.first().rect.top())) {
                placeFound = true;
                QCOMPARE(place.font.bold, e.bold);
            }
        QVERIFY2(placeFound, e.name);
    }
    // The PDF carries the bold face for them.
    const QStringList fonts =
        PdfReadback::fonts(printed(fx, Mode::Ranking, {1, "Damen"}, {0, "Alle"}));
    QVERIFY2(fonts.join(' ').contains("Bold"), qPrintable(fonts.join('\n')));
}

void TestEvaluationReport::longNamesStayInTheirCells()
{
    Row longOne = named("Freifrau von und zu Hohenlohe-Schillingsfürst, Maximiliane Theresia",
                        "Damen", 100, 100, 1);
    longOne.verein = QStringLiteral("Bogensportgemeinschaft Oberes Donautal und Umgebung e. V.");
    Fixture fx({longOne});
    TAuswertungRPT report;
    report.setList(ResultList::compose(*fx.file, Mode::Ranking));
    Print::PagePainter painter;
    int cut = 0;
    const QList<Print::Page> pages = report.pages();
    for (const Print::Item &item : pages.first().items) {
        const auto *box = std::get_if<Print::TextBox>(&item);
        // Headings without a width of their own grow with their text.
        if (!box || box->text.isEmpty() || box->overflow == Print::Overflow::GrowRight)
            continue;
        const Print::TextPlacement at = painter.place(*box);
        // Both the placed box and the end of the text itself must stay left of the cell's right
        // edge; 1e-6 absorbs rounding.
        QVERIFY2(at.box.right() <= box->rect.right() + 1e-6 &&
                     at.baseline.x() + at.textWidth <= box->rect.right() + 1e-6,
                 qPrintable(box->text));
        if (at.text != box->text)
            ++cut;
    }
    QCOMPARE(cut, 2); // the name and the club
    const QString text = pdfLines(printed(fx, Mode::Ranking)).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Freifrau von und zu")));
    QVERIFY(!text.contains(QStringLiteral("Theresia")));
}

void TestEvaluationReport::finishedPages_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("footerLine");
    QTest::newRow("plain") << false << QString();
    QTest::newRow("logo and footer line") << true << QStringLiteral("Mit Dank an Bogenbau Huber");
}

// A four-page overview: every page says its number of four and the print time, and carries the
// club's logo and footer line when the look has them.
void TestEvaluationReport::finishedPages()
{
    QFETCH(bool, logo);
    QFETCH(QString, footerLine);
    QList<Row> rows;
    // 120 archers fill 33 + 38 + 38 = 109 rows on three pages, and the remaining 11 open the
    // fourth.
    for (int i = 0; i < 120; ++i)
        rows << scored(qPrintable(QStringLiteral("Schütze %1").arg(i, 3, 10, QLatin1Char('0'))),
                       10 + i, 20);
    Fixture fx(rows);
    PrintLook look;
    look.printedAt = QDateTime(QDate(2026, 5, 18), QTime(14, 3));
    look.footerLine = footerLine;
    if (logo) {
        look.logo = QImage(300, 150, QImage::Format_RGB32);
        look.logo.fill(Qt::darkGreen);
    }
    TAuswertungRPT report;
    report.setLook(look);
    report.setList(ResultList::compose(*fx.file, Mode::Overview));
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    QString error;
    QVERIFY2(report.printPdf(pdf, &error), qPrintable(error));

    QCOMPARE(PdfReadback::info(pdf).pages, 4);
    const QList<PdfReadback::Word> words = PdfReadback::words(pdf);
    const QList<QStringList> images = PdfReadback::images(pdf);
    for (int page = 1; page <= 4; ++page) {
        const QStringList lines = PdfReadback::lines(words, page);
        // The footer must be the last line of the page. Its start and end are checked separately
        // because the club's line, when set, may stand between the print time and the page number.
        const QString footer = lines.last();
        QVERIFY2(footer.startsWith(QStringLiteral("gedruckt am 18.05.2026, 14:03")),
                 qPrintable(footer));
        QVERIFY2(footer.endsWith(QStringLiteral("Seite %1 von 4").arg(page)), qPrintable(footer));
        QCOMPARE(footer.contains(QStringLiteral("Bogenbau Huber")), !footerLine.isEmpty());
        // The footer sits in the bottom margin, below every row.
        for (const PdfReadback::Word &w : PdfReadback::find(words, page, QStringLiteral("Seite")))
            QVERIFY(w.box.top() > 287);
        // Pages count from 1, the image list from 0.
        QCOMPARE(images.at(page - 1).size(), logo ? 1 : 0);
    }
    // The rows are where they were: the same four pages, the last archer on the last.
    QVERIFY(!PdfReadback::find(words, 4, QStringLiteral("119")).isEmpty());
}

void TestEvaluationReport::clubsUseTheRoomTheNamesLeave_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("ranking, places 1 to 3 larger") << Mode::Ranking;
    QTest::newRow("overview, names with the bow") << Mode::Overview;
}

// A club name of 30 characters prints whole beside a short name, in the large rows too.
void TestEvaluationReport::clubsUseTheRoomTheNamesLeave()
{
    QFETCH(Mode, mode);
    const QString club = QStringLiteral("Traditionelle Bogenschützen Au");
    QCOMPARE(club.size(), 30);
    QList<Row> rows;
    // Totals run from 200 to 204, so the ranking has three large bold rows and two normal ones,
    // and the club must fit in both formats.
    for (int i = 0; i < 5; ++i) {
        Row r = named(qPrintable(QStringLiteral("Ast, Bea %1").arg(i)), "Damen", 100 + i, 100, 1);
        r.verein = club;
        rows << r;
    }
    Fixture fx(rows);
    const QStringList lines = pdfLines(printed(fx, mode));
    // filter() keeps lines that contain the club in full, so five hits mean that no row cut it.
    QCOMPARE(lines.filter(club).size(), 5);
    QVERIFY(!lines.join(' ').contains(QStringLiteral("…")));
}

QTEST_MAIN(TestEvaluationReport)
#include "tst_evaluation_report.moc"
