// The score card as printed: a PDF read back for page size, texts at their places, the rows of
// every layout, font sizes, names that fit, and the barcodes a reader decodes on every page.
#include "manager/core/cards/CardComposer.h"
#include "manager/core/cards/TKReportFRM.h"
#include "manager/print/PrintSink.h"
#include "tests/support/PdfReadback.h"

#include <QTemporaryDir>
#include <QtTest>

using PdfReadback::Word;

namespace {
constexpr double kTolerance = 0.5; // mm
const QDate kSaturday(2024, 6, 1);

TournamentSettings tournament(int dauer, int targets, int names = -1)
{
    TournamentSettings s;
    s.name = QStringLiteral("3D-Turnier am Hirschberg");
    s.dauer = dauer;
    s.anzZiele = targets;
    for (int i = 1; i <= (names < 0 ? targets : names); ++i)
        s.ziele << QStringLiteral("Tier%1").arg(i);
    return s;
}

Archer archer(int id, std::optional<int> gruppe, const QString &name = QStringLiteral("Müller"))
{
    Archer a;
    a.id = id;
    a.name = name;
    a.bogen = QStringLiteral("BOS");
    a.gruppe = gruppe;
    return a;
}

// One page per archer (none: a blank card), as a print run to "PDF-Datei" makes them.
QString cardsPdf(const QTemporaryDir &dir, const TournamentSettings &t,
                 const QList<std::optional<Archer>> &archers, bool noName = false)
{
    const QString path = dir.filePath(QStringLiteral("karten.pdf"));
    TKReportFRM card;
    card.setTurniername(t.name);
    card.setNoName(noName);
    Print::PdfSink sink(path, TKReportFRM::title());
    QString error;
    for (const auto &a : archers) {
        CardComposer::compose(card, t, a ? &*a : nullptr);
        if (!sink.printJob({card.page(kSaturday)}, 1, &error))
            qWarning("%s", qPrintable(error));
    }
    if (!sink.finish(&error))
        qWarning("%s", qPrintable(error));
    return path;
}

// The target numbers of a page in one half (left of 105 mm or right of it), top to bottom, and
// the tops of their words.
struct Column {
    QList<int> targets;
    QList<double> centres;
    QList<double> heights;
};
Column numbers(const QList<Word> &words, int page, bool rightHalf)
{
    QList<Word> cells;
    for (const Word &w : words) {
        bool isNumber = false;
        w.text.toInt(&isNumber);
        const double cellLeft = rightHalf ? 110 : 10;
        // Number cells are 10 mm wide at 10 and 110 mm, below the headings.
        if (w.page == page && isNumber && w.box.center().x() > cellLeft &&
            w.box.center().x() < cellLeft + 10 && w.box.top() > 24)
            cells << w;
    }
    std::sort(cells.begin(), cells.end(),
              [](const Word &a, const Word &b) { return a.box.top() < b.box.top(); });
    Column c;
    for (const Word &w : cells) {
        c.targets << w.text.toInt();
        c.centres << w.box.center().y();
        c.heights << w.box.height();
    }
    return c;
}

std::optional<Word> only(const QList<Word> &found)
{
    return found.size() == 1 ? std::optional<Word>(found.first()) : std::nullopt;
}

// Only the words of the head band's right end (group line and weekday).
QList<Word> headRight(const QList<Word> &words)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.box.top() < 20 && w.box.left() > 170)
            out << w;
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}
} // namespace

class TestScoreCard : public QObject {
    Q_OBJECT
private slots:
    void barcodeKeepsTheWholeId_data();
    void barcodeKeepsTheWholeId();
    void pageAndFixedTexts();
    void rows_data();
    void rows();
    void fontSizes_data();
    void fontSizes();
    void targetNames();
    void longNamesAreCut();
    void barcodesOnEveryPage();
    void printHandlers_data();
    void printHandlers();
};

void TestScoreCard::barcodeKeepsTheWholeId_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("code");
    QTest::newRow("small") << qint64(17) << QStringLiteral("*$17*");
    QTest::newRow("2^31") << (qint64(1) << 31) << QStringLiteral("*$2147483648*");
    // Cut to 32 bits it would read as archer 17.
    QTest::newRow("2^32 + 17") << (qint64(1) << 32) + 17 << QStringLiteral("*$4294967313*");
}

void TestScoreCard::barcodeKeepsTheWholeId()
{
    QFETCH(qint64, id);
    QFETCH(QString, code);
    QCOMPARE(CardComposer::barcodeText(id), code);
}

void TestScoreCard::pageAndFixedTexts()
{
    QTemporaryDir dir;
    const QString pdf = cardsPdf(dir, tournament(1, 20), {archer(17, 3)});
    const PdfReadback::Info info = PdfReadback::info(pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY(qAbs(info.pageSize.width() - 210) < kTolerance);
    QVERIFY(qAbs(info.pageSize.height() - 148) < kTolerance);

    const QList<Word> words = PdfReadback::words(pdf);
    // Both name lines, centred in their halves of the head band (12.1 … 103.4, 105 … 198.9).
    const QList<Word> names = PdfReadback::find(words, 1, QStringLiteral("Müller"));
    const QList<Word> bows = PdfReadback::find(words, 1, QStringLiteral("(BOS)"));
    QCOMPARE(names.size(), 2);
    QCOMPARE(bows.size(), 2);
    const double centreL = (names[0].box.left() + bows[0].box.right()) / 2;
    const double centreR = (names[1].box.left() + bows[1].box.right()) / 2;
    QVERIFY2(qAbs(centreL - (12.1 + 91.3 / 2)) < kTolerance, qPrintable(QString::number(centreL)));
    QVERIFY2(qAbs(centreR - (105.0 + 93.9 / 2)) < kTolerance, qPrintable(QString::number(centreR)));
    QVERIFY(names[0].box.top() > 13.4 - kTolerance && names[0].box.bottom() < 20.05);

    // "Gruppe: 3" and the weekday end at the band's right label edge, 198.9 mm.
    const auto gruppe = only(PdfReadback::find(headRight(words), 1, QStringLiteral("Gruppe:")));
    const auto three = only(PdfReadback::find(headRight(words), 1, QStringLiteral("3")));
    QVERIFY(gruppe && three);
    QVERIFY2(qAbs(three->box.right() - 198.9) < kTolerance,
             qPrintable(QString::number(three->box.right())));
    QVERIFY(qAbs(gruppe->box.top() - 10.5) < kTolerance);
    QVERIFY(three->box.left() > gruppe->box.right());
    const auto day = only(PdfReadback::find(words, 1, QStringLiteral("Sa.")));
    QVERIFY(day);
    QVERIFY(qAbs(day->box.right() - 198.9) < kTolerance);
    QVERIFY(qAbs(day->box.top() - 15.3) < kTolerance);

    // The tournament name, centred across the page 6.1 mm from the top.
    const QStringList lines = PdfReadback::lines(words, 1);
    QCOMPARE(lines.first(), QStringLiteral("3D-Turnier am Hirschberg"));
    const auto first = only(PdfReadback::find(words, 1, QStringLiteral("3D-Turnier")));
    const auto last = only(PdfReadback::find(words, 1, QStringLiteral("Hirschberg")));
    QVERIFY(first && last);
    QVERIFY(qAbs((first->box.left() + last->box.right()) / 2 - 105) < kTolerance);
    QVERIFY(qAbs(first->box.top() - 6.1) < kTolerance);

    // The captions of the bottom boxes, right-aligned with two blanks before the box's right
    // edge (84.5 and 184.5 mm), in the 10 mm high boxes 127.6 mm from the top.
    const auto uebertrag = only(PdfReadback::find(words, 1, QStringLiteral("Übertrag:")));
    const auto gesamt = only(PdfReadback::find(words, 1, QStringLiteral("Gesamtpunkte:")));
    QVERIFY(uebertrag && gesamt);
    for (const auto &[word, right] : {std::pair{*uebertrag, 84.5}, std::pair{*gesamt, 184.5}}) {
        const double gap = right - word.box.right(); // two blanks of 16 pt
        QVERIFY2(gap > 2.6 && gap < 3.6, qPrintable(QString::number(gap)));
        QVERIFY(word.box.top() > 127.6 && word.box.bottom() < 137.65);
    }
    // Headings: "Nr." centred in 10 … 20 and 110 … 120 mm, at the top of the body (20 mm).
    const QList<Word> nr = PdfReadback::find(words, 1, QStringLiteral("Nr."));
    QCOMPARE(nr.size(), 2);
    QVERIFY(qAbs(nr[0].box.center().x() - 15) < kTolerance);
    QVERIFY(qAbs(nr[1].box.center().x() - 115.025) < kTolerance);
    QVERIFY(nr[0].box.top() > 20 && nr[0].box.bottom() < 25);
    QCOMPARE(PdfReadback::find(words, 1, QStringLiteral("Punkte")).size(), 2);
    QCOMPARE(PdfReadback::find(words, 1, QStringLiteral("Ges.")).size(), 2);
}

void TestScoreCard::rows_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("gruppe"); // -1: a blank card
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<int>>("right");
    QTest::addColumn<double>("rowHeight");
    QTest::newRow("23 targets: two copies")
        << 1 << 23 << 1 << range(1, 23) << range(1, 23) << 102.5 / 23;
    QTest::newRow("24 targets: 12 + 12")
        << 1 << 24 << 1 << range(1, 12) << range(13, 24) << 102.5 / 12;
    QTest::newRow("two days, 5 targets: 3 + 2")
        << 2 << 5 << 1 << range(1, 3) << range(4, 5) << 34.1667;
    QTest::newRow("group 3 of 10")
        << 1 << 10 << 3 << (range(3, 10) << 1 << 2) << (range(3, 10) << 1 << 2) << 10.25;
    QTest::newRow("blank card starts at 1") << 2 << 10 << -1 << range(1, 5) << range(6, 10) << 20.5;
}

void TestScoreCard::rows()
{
    QFETCH(int, dauer);
    QFETCH(int, targets);
    QFETCH(int, gruppe);
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, right);
    QFETCH(double, rowHeight);
    QTemporaryDir dir;
    const bool blank = gruppe < 0;
    const QString pdf =
        cardsPdf(dir, tournament(dauer, targets), {archer(5, blank ? 7 : gruppe)}, blank);
    const QList<Word> words = PdfReadback::words(pdf);
    const Column l = numbers(words, 1, false);
    const Column r = numbers(words, 1, true);
    QCOMPARE(l.targets, left);
    QCOMPARE(r.targets, right);
    // Row r of a column is centred in 25 + (r − 1) × h … 25 + r × h.
    for (const Column *c : {&l, &r})
        for (qsizetype i = 0; i < c->centres.size(); ++i)
            QVERIFY2(qAbs(c->centres[i] - (25 + (i + 0.5) * rowHeight)) < kTolerance,
                     qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(c->centres[i])));
    if (blank) {
        QVERIFY(PdfReadback::find(words, 1, QStringLiteral("Müller")).isEmpty());
        QVERIFY(PdfReadback::find(words, 1, QStringLiteral("Gruppe:")).isEmpty());
        QCOMPARE(PdfReadback::barcodes(pdf), QList<QStringList>{{}});
    }
}

void TestScoreCard::fontSizes_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("points");
    QTest::newRow("N = 20") << 1 << 20 << 10;
    QTest::newRow("N = 28") << 2 << 28 << 15;
    QTest::newRow("N = 56") << 2 << 56 << 7;
}

void TestScoreCard::fontSizes()
{
    QFETCH(int, dauer);
    QFETCH(int, targets);
    QFETCH(int, points);
    QTemporaryDir dir;
    const QList<Word> words =
        PdfReadback::words(cardsPdf(dir, tournament(dauer, targets), {archer(1, 1)}));
    // Word boxes are as high as their font: compare with the 10 pt headings.
    const Word heading = PdfReadback::find(words, 1, QStringLiteral("Nr.")).first();
    const Column c = numbers(words, 1, false);
    QVERIFY(!c.heights.isEmpty());
    for (double h : c.heights)
        QVERIFY2(qAbs(h / heading.box.height() * 10 - points) < 0.3,
                 qPrintable(QString::number(h / heading.box.height() * 10)));
}

void TestScoreCard::targetNames()
{
    QTemporaryDir dir;
    // Ten targets, eight names: the rows of targets 9 and 10 have an empty name cell.
    const QList<Word> words =
        PdfReadback::words(cardsPdf(dir, tournament(1, 10, 8), {archer(1, 9)}));
    QStringList names;
    for (const QString &line : PdfReadback::lines(words, 1)) {
        bool row = false;
        line.section(QLatin1Char(' '), 0, 0).toInt(&row);
        if (row)
            names << line;
    }
    QCOMPARE(names, (QStringList{"9 9", "10 10", "1 Tier1 1 Tier1", "2 Tier2 2 Tier2",
                                 "3 Tier3 3 Tier3", "4 Tier4 4 Tier4", "5 Tier5 5 Tier5",
                                 "6 Tier6 6 Tier6", "7 Tier7 7 Tier7", "8 Tier8 8 Tier8"}));
    // The name starts two blanks right of the name cell's left edge (20 mm); a blank of the
    // row's 20 pt font is about 2 mm wide.
    const Word tier = PdfReadback::find(words, 1, QStringLiteral("Tier1")).first();
    QVERIFY2(tier.box.left() > 22.5 && tier.box.left() < 25,
             qPrintable(QString::number(tier.box.left())));
}

void TestScoreCard::longNamesAreCut()
{
    QTemporaryDir dir;
    const QString longName =
        QStringLiteral("Freiherr von und zu Hohenlohe-Langenburg-Schillingsfürst, "
                       "Maximilian Alexander");
    const QList<Word> words =
        PdfReadback::words(cardsPdf(dir, tournament(1, 20), {archer(2, 1, longName)}));
    double leftEnd = 0, rightStart = 300, rightEnd = 0;
    for (const Word &w : words) {
        if (w.box.top() < 13 || w.box.bottom() > 20.05)
            continue;
        if (w.box.center().x() < 105)
            leftEnd = qMax(leftEnd, w.box.right());
        else {
            rightStart = qMin(rightStart, w.box.left());
            rightEnd = qMax(rightEnd, w.box.right());
        }
    }
    // Each line stays inside its own box: 12.1 … 103.4 and 105 … 198.9 mm.
    QVERIFY2(leftEnd <= 103.4 + 0.1, qPrintable(QString::number(leftEnd)));
    QVERIFY(rightStart >= 105);
    QVERIFY(rightEnd <= 198.9 + 0.1);
    QVERIFY(!PdfReadback::find(words, 1, QStringLiteral("Freiherr")).isEmpty());
}

void TestScoreCard::barcodesOnEveryPage()
{
    QTemporaryDir dir;
    // A run of cards in both layouts, one blank among them.
    const QList<std::optional<Archer>> run{archer(17, 3), archer(4, 1), archer(250, std::nullopt),
                                           std::nullopt, archer(3081, 2)};
    for (int dauer : {1, 2}) {
        const QString pdf = cardsPdf(dir, tournament(dauer, 20), run);
        // Each half of the page on its own: its barcode in the box at the bottom.
        for (const QRectF &half : {QRectF(0, 100, 105, 48), QRectF(105, 100, 105, 48)}) {
            const QList<QStringList> found = PdfReadback::barcodes(pdf, half);
            QCOMPARE(found.size(), run.size());
            for (qsizetype i = 0; i < run.size(); ++i) {
                if (!run[i]) {
                    QVERIFY(found[i].isEmpty());
                    continue;
                }
                // "$" + ID, read as "/D" + ID by a reader without full ASCII.
                const QString id = QString::number(run[i]->id);
                QCOMPARE(found[i].size(), 1);
                QVERIFY2(found[i].first() == QStringLiteral("$") + id ||
                             found[i].first() == QStringLiteral("/D") + id,
                         qPrintable(found[i].first()));
            }
        }
    }
}

void TestScoreCard::printHandlers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("gruppe");
    QTest::addColumn<bool>("noName");
    QTest::addColumn<QString>("namePrinted");
    QTest::addColumn<QString>("gruppePrinted");
    QTest::newRow("archer") << "Müller (BOS)"
                            << "3" << false << "Müller (BOS)"
                            << "Gruppe: 3";
    QTest::newRow("without group") << "Müller (BOS)"
                                   << "" << false << "Müller (BOS)"
                                   << "Gruppe:   ";
    QTest::newRow("no current archer") << " ()"
                                       << "" << false << ""
                                       << "Gruppe:   ";
    QTest::newRow("without names") << "Müller (BOS)"
                                   << "3" << true << ""
                                   << "";
}

void TestScoreCard::printHandlers()
{
    QFETCH(QString, name);
    QFETCH(QString, gruppe);
    QFETCH(bool, noName);
    QFETCH(QString, namePrinted);
    QFETCH(QString, gruppePrinted);
    QCOMPARE(TKReportFRM::NamePrint(name, noName), namePrinted);
    QCOMPARE(TKReportFRM::GruppePrint(gruppe, noName), gruppePrinted);
    // The weekday is the printing day's.
    const QStringList days{"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(TKReportFRM::TagPrint(QDate(2024, 6, 3).addDays(i)), days[i]);
}

QTEST_MAIN(TestScoreCard)
#include "tst_scorecard.moc"
