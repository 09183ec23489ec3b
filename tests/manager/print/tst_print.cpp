// The page layer: where text lands in its box, barcodes a reader decodes, pages read back from a
// PDF, the PDF file appearing only when a run finishes, printers and the preview.
#include "manager/print/Barcode.h"
#include "manager/print/PagePainter.h"
#include "manager/print/PrintSink.h"
#include "manager/ui/PagePreview.h"
#include "manager/ui/PrinterSink.h"
#include "manager/ui/Printers.h"
#include "tests/support/PdfReadback.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Print;
// Checks the page layer at two levels. PagePainter::place() returns computed positions without
// drawing, and pages written through PdfSink are read back with PdfReadback, so what lands in the
// PDF can be held against the computed layout. The sink tests follow the order printJob(), then
// finish(), and look at the folder in between and afterwards; the preview is checked by its page
// rectangle and by grabbed pixels. Positions are in millimetres, font sizes in points. The
// metatype declarations let alignment and overflow be columns of the data tables.
Q_DECLARE_METATYPE(Qt::Alignment)
Q_DECLARE_METATYPE(Print::Overflow)

namespace {

// Fields not set here keep the defaults of TextBox; tests that need a frame, a background or
// another overflow set them on the returned box.
TextBox text(const QRectF &rect, const QString &s, Qt::Alignment align = Qt::AlignLeft,
             qreal points = 12)
{
    TextBox b;
    b.rect = rect;
    b.text = s;
    b.alignment = align;
    b.font.pointSize = points;
    return b;
}

// Writes `pages` as one job into a fresh PDF and returns its path.
QString writePdf(const QTemporaryDir &dir, const QList<Page> &pages, int copies = 1)
{
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    PdfSink sink(path, QStringLiteral("Test"));
    QString error;
    // A failure is only logged and the path returned all the same, so it shows up in the caller
    // when the PDF is read back. finish() is skipped once printJob() has failed.
    if (!sink.printJob(pages, copies, &error) || !sink.finish(&error))
        qWarning("%s", qPrintable(error));
    return path;
}

// Leaves room for rounding to whole points of 0.353 mm: 148 mm is 419.5 pt, stored as 420 pt,
// which reads back as 148.2 mm.
constexpr qreal kTolerance = 0.5; // mm

} // namespace

// Each test makes its own painter, sink, preview and temporary folder, so the tests do not depend
// on their order. A slot ending in _data fills the table for the test of the same name.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void textAlignment_data();
    void textAlignment();
    void textOverflow_data();
    void textOverflow();
    void barcodeRejects_data();
    void barcodeRejects();
    void barcodeDecodes_data();
    void barcodeDecodes();
    void barcodeNarrowsToFit();
    void pdfPlacesWords_data();
    void pdfPlacesWords();
    void pdfPaperAndFonts_data();
    void pdfPaperAndFonts();
    void pdfCopiesRepeatJobs();
    void pdfAppearsOnlyWhenFinished();
    void pdfUnwritableFolder();
    void pdfWithoutPagesWritesNothing();
    void unknownPrinterFails();
    void printerListEndsWithPdf();
    void previewPagesAndFit();
    void previewShowsThePage();
};

void TestPrint::textAlignment_data()
{
    QTest::addColumn<Qt::Alignment>("align");
    QTest::addColumn<QString>("edge"); // which edge of the text meets which edge of the box
    QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft) << "left";
    QTest::newRow("right") << Qt::Alignment(Qt::AlignRight) << "right";
    QTest::newRow("centre") << Qt::Alignment(Qt::AlignHCenter) << "centre";
}

void TestPrint::textAlignment()
{
    QFETCH(Qt::Alignment, align);
    QFETCH(QString, edge);
    PagePainter painter;
    const QRectF box(20, 30, 80, 10);
    // The text ends in two spaces, so the right and centre checks below hold only if baseline and
    // textWidth treat them alike.
    const TextPlacement at = painter.place(text(box, QStringLiteral("Übertrag:  "), align));
    QVERIFY(at.textWidth > 10 && at.textWidth < 40);
    QCOMPARE(at.box, box);
    QVERIFY(!at.clipped);
    if (edge == QLatin1String("left"))
        QCOMPARE(at.baseline.x(), box.left());
    else if (edge == QLatin1String("right"))
        QVERIFY(qAbs(at.baseline.x() + at.textWidth - box.right()) < 1e-9);
    else
        QVERIFY(qAbs(at.baseline.x() + at.textWidth / 2 - box.center().x()) < 1e-9);
    // Top alignment: the text's ascent starts at the box's top; 12 pt text is about 4 mm high.
    QVERIFY(at.baseline.y() > box.top() + 3 && at.baseline.y() < box.top() + 5);
}

void TestPrint::textOverflow_data()
{
    QTest::addColumn<Overflow>("overflow");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<bool>("fits"); // the shown text fits the (grown) box
    QTest::addColumn<bool>("keepsRight");
    QTest::addColumn<bool>("keepsLeft");
    // Clipping leaves box and text as they are, so the text stays wider than the box. Eliding
    // shortens the text instead, and the two growing modes move one edge and hold the other.
    QTest::newRow("clip") << Overflow::Clip << true << false << true << true;
    QTest::newRow("elide") << Overflow::Elide << false << true << true << true;
    QTest::newRow("grow left") << Overflow::GrowLeft << false << true << true << false;
    QTest::newRow("grow right") << Overflow::GrowRight << false << true << false << true;
}

void TestPrint::textOverflow()
{
    QFETCH(Overflow, overflow);
    QFETCH(bool, clipped);
    QFETCH(bool, fits);
    QFETCH(bool, keepsRight);
    QFETCH(bool, keepsLeft);
    PagePainter painter;
    // At 8 pt the text is far wider than 10.6 mm, so it overflows in each of the four modes.
    const QRectF box(50, 10, 10.6, 5);
    TextBox b = text(box, QStringLiteral("Gruppe: 12 und noch viel mehr"), Qt::AlignRight, 8);
    b.overflow = overflow;
    const TextPlacement at = painter.place(b);
    QCOMPARE(at.clipped, clipped);
    // Measured against the returned box, which may have grown, not the one passed in.
    QCOMPARE(at.textWidth <= at.box.width() + 1e-9, fits);
    // qFuzzyCompare() is relative and unfit for values near zero; the edges here lie at 50 and
    // 60.6 mm.
    QCOMPARE(qFuzzyCompare(at.box.right(), box.right()), keepsRight);
    QCOMPARE(qFuzzyCompare(at.box.left(), box.left()), keepsLeft);
    if (overflow == Overflow::Elide)
        QVERIFY(at.text.endsWith(QChar(0x2026)));
    else
        QCOMPARE(at.text, b.text);
    // A text that fits is never touched.
    b.text = QStringLiteral("3");
    // The overflow mode is still set from the row, so the short text is tried with each mode in
    // turn.
    const TextPlacement small = painter.place(b);
    QCOMPARE(small.box, box);
    QVERIFY(!small.clipped);
}

void TestPrint::barcodeRejects_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("encodes");
    QTest::newRow("empty") << "" << false;
    // Full ASCII Code 39 covers only the 128 ASCII characters, and "Ä" is not one of them.
    QTest::newRow("umlaut") << "$Ä" << false;
    QTest::newRow("dollar and digits") << "$17" << true;
    QTest::newRow("lower case") << "abc" << true;
}

void TestPrint::barcodeRejects()
{
    QFETCH(QString, data);
    QFETCH(bool, encodes);
    const auto bars = Barcode::code39(data);
    QCOMPARE(bars.has_value(), encodes);
    // For rejected data the missing value is the whole result, and there are no bars to look at.
    if (!bars)
        return;
    // Start and stop character plus the data, each of 5 bars; full ASCII "$" and lower case
    // letters take two characters each.
    QVERIFY(bars->bars.size() % 5 == 0);
    // A lower bound, since some characters count twice: "$17" needs at least 25 bars and takes 30,
    // "abc" needs at least 25 and takes 40.
    QVERIFY(bars->bars.size() >= 5 * (2 + data.size()));
    // Widths are in modules: a bar is either one module wide or kWideRatio modules, with nothing
    // in between.
    for (const Barcode::Bar &b : bars->bars)
        QVERIFY(b.width == 1.0 || b.width == Barcode::kWideRatio);
}

void TestPrint::barcodeDecodes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<qreal>("frameGap"); // mm between a frame line and the barcode box
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("$17 free standing") << "$17" << 20.0 << 10 << true;
    QTest::newRow("$17 next to a frame") << "$17" << 2.2 << 10 << true;
    QTest::newRow("$123456") << "$123456" << 2.2 << 10 << true;
    // The counter-check: with no quiet zone and the bars against the frame line, the reader must
    // find nothing. Without this row, the others would not show that the quiet zone matters.
    QTest::newRow("bars right at the box edge") << "$17" << 0.0 << 0 << false;
}

void TestPrint::barcodeDecodes()
{
    QFETCH(QString, data);
    QFETCH(qreal, frameGap);
    QFETCH(int, quietZone);
    QFETCH(bool, decodes);
    Page page;
    page.size = kA5Landscape;
    // The frame runs from 20 to 30 mm down the page and the code from 21 to 28.7 mm, so the
    // frame's left line stands beside the full height of the bars.
    TextBox frame = text(QRectF(10, 20, 100, 10), QString());
    frame.frame = AllEdges;
    frame.frameWidth = kDoubleLine;
    page.addText(frame);
    BarcodeBox code;
    code.topLeft = {10 + frameGap, 21};
    code.height = 7.7;
    code.quietZone = quietZone;
    code.data = data;
    page.addBarcode(code);
    QTemporaryDir dir;
    const auto found = PdfReadback::barcodes(writePdf(dir, {page}));
    // One list per page; the check also guards the first() calls below.
    QCOMPARE(found.size(), 1);
    if (!decodes) {
        QVERIFY(found.first().isEmpty());
        return;
    }
    // A reader set to full ASCII returns "$", others the pair "/D".
    QString plain = data;
    // "$17" becomes "/D17", the two-character form in which full ASCII Code 39 encodes the dollar
    // sign.
    plain.replace(QLatin1Char('$'), QStringLiteral("/D"));
    QVERIFY2(found.first() == QStringList{data} || found.first() == QStringList{plain},
             qPrintable(found.first().join(QLatin1Char(','))));
}

void TestPrint::barcodeNarrowsToFit()
{
    PagePainter painter;
    BarcodeBox code;
    code.topLeft = {12.2, 129.4};
    code.height = 7.7;
    code.data = QStringLiteral("$17");
    const BarcodePlacement wide = painter.place(code);
    QVERIFY(!wide.bars.isEmpty());
    // The box position includes the quiet zone, so the first bar starts ten modules to the right
    // of it; ten is the default, as quietZone is not set here.
    QCOMPARE(wide.bars.first().left(), 12.2 + 10 * code.moduleWidth);
    QCOMPARE(wide.bars.first().height(), 7.7);
    // background spans the bars and their quiet zones. Half of that forces narrower modules, and
    // the equal bar count below shows that no bar was dropped to make it fit.
    code.maxWidth = wide.background.width() / 2;
    const BarcodePlacement narrow = painter.place(code);
    QVERIFY(qAbs(narrow.background.width() - code.maxWidth) < 1e-9);
    QCOMPARE(narrow.bars.size(), wide.bars.size());
}

void TestPrint::pdfPlacesWords_data()
{
    QTest::addColumn<Qt::Alignment>("align");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("left 8 pt") << Qt::Alignment(Qt::AlignLeft) << 8.0 << false;
    QTest::newRow("centred 12 pt") << Qt::Alignment(Qt::AlignHCenter) << 12.0 << false;
    QTest::newRow("right 16 pt bold") << Qt::Alignment(Qt::AlignRight) << 16.0 << true;
}

void TestPrint::pdfPlacesWords()
{
    QFETCH(Qt::Alignment, align);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    Page page;
    page.size = kA5Landscape;
    TextBox b = text(QRectF(37.5, 61.25, 90, 12), QStringLiteral("Gesamtpunkte:"), align, points);
    b.font.bold = bold;
    page.addText(b);
    PagePainter painter;
    // The placement is computed from the same box that goes into the PDF, and serves as the
    // expected position for the word read back.
    const TextPlacement at = painter.place(b);

    QTemporaryDir dir;
    const auto words = PdfReadback::find(PdfReadback::words(writePdf(dir, {page})), 1,
                                         QStringLiteral("Gesamtpunkte:"));
    QCOMPARE(words.size(), 1);
    const QRectF got = words.first().box;
    QVERIFY2(qAbs(got.left() - at.baseline.x()) < kTolerance,
             qPrintable(QString::number(got.left())));
    // A width that differs would mean the PDF is drawn with another font or size than the layout
    // measured with.
    QVERIFY(qAbs(got.width() - at.textWidth) < kTolerance);
    // The word's box lies inside the text box, starting at its top.
    QVERIFY(got.top() >= b.rect.top() - kTolerance);
    // The upper bound catches text that has slipped down in the 12 mm high box, which the checks
    // on the box edges alone would let through.
    QVERIFY(got.top() < b.rect.top() + 1.5);
    QVERIFY(got.bottom() <= b.rect.bottom());
}

void TestPrint::pdfPaperAndFonts_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("A5 landscape") << kA5Landscape;
    QTest::newRow("A4 portrait") << kA4Portrait;
}

void TestPrint::pdfPaperAndFonts()
{
    QFETCH(QSizeF, size);
    Page page;
    page.size = size;
    page.addText(text(QRectF(10, 10, 50, 10), QStringLiteral("Arial")));
    QTemporaryDir dir;
    const QString pdf = writePdf(dir, {page});
    const PdfReadback::Info info = PdfReadback::info(pdf);
    QCOMPARE(info.pages, 1);
    // PDF pages are sized in whole points: A5 is 595 × 420 pt.
    QVERIFY(qAbs(info.pageSize.width() - size.width()) < kTolerance);
    QVERIFY(qAbs(info.pageSize.height() - size.height()) < kTolerance);
    // "Arial" is drawn with the metric-compatible Liberation Sans, embedded.
    const QStringList fonts = PdfReadback::fonts(pdf);
    QCOMPARE(fonts.size(), 1);
    // The " emb" ending marks a font embedded in the PDF.
    QVERIFY2(fonts.first().contains(QStringLiteral("LiberationSans")) &&
                 fonts.first().endsWith(QStringLiteral(" emb")),
             qPrintable(fonts.first()));
}

void TestPrint::pdfCopiesRepeatJobs()
{
    QList<Page> job;
    for (const char *word : {"eins", "zwei"}) {
        Page p;
        p.addText(text(QRectF(10, 10, 50, 10), QString::fromLatin1(word)));
        job.append(p);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copies.pdf"));
    PdfSink sink(path, QStringLiteral("Test"));
    QString error;
    // Two pages three times plus one page once make seven. The copies repeat the job as a whole,
    // "eins zwei eins zwei", not page by page as "eins eins zwei zwei".
    QVERIFY(sink.printJob(job, 3, &error));
    QVERIFY(sink.printJob({job.first()}, 1, &error));
    QVERIFY(sink.finish(&error));
    QCOMPARE(sink.pageCount(), 7);
    const auto words = PdfReadback::words(path);
    QStringList order;
    for (int page = 1; page <= 7; ++page)
        order << PdfReadback::lines(words, page).join(QLatin1Char(' '));
    QCOMPARE(order, (QStringList{"eins", "zwei", "eins", "zwei", "eins", "zwei", "eins"}));
}

void TestPrint::pdfAppearsOnlyWhenFinished()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karten.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed at once, so that "old" is on disk before the sink is given the same path.
    old.close();
    Page page;
    page.addText(text(QRectF(10, 10, 50, 10), QStringLiteral("neu")));
    {
        // The inner scope destroys the sink after printJob() but without finish(), which is how a
        // run is abandoned.
        PdfSink sink(path, QStringLiteral("Test"));
        QString error;
        QVERIFY(sink.printJob({page}, 1, &error));
        // Given up before finishing: the old file stays, no temporary file is left.
    }
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"karten.pdf"});
    // A second sink on the same path, this time finished, must replace the old text with a
    // readable PDF of one page.
    PdfSink sink(path, QStringLiteral("Test"));
    QString error;
    QVERIFY(sink.printJob({page}, 1, &error));
    QVERIFY(sink.finish(&error));
    QCOMPARE(PdfReadback::info(path).pages, 1);
    // The sink still exists here, so finish() itself must have left only the target file, not the
    // destructor.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"karten.pdf"});
}

void TestPrint::pdfUnwritableFolder()
{
    QTemporaryDir dir;
    // The subfolder "fehlt" is never created, so no file can be opened there.
    const QString path = dir.filePath(QStringLiteral("fehlt/karten.pdf"));
    PdfSink sink(path, QStringLiteral("Test"));
    QString error;
    QVERIFY(!sink.printJob({Page{}}, 1, &error));
    QVERIFY2(error.contains(QStringLiteral("karten.pdf")), qPrintable(error));
    QString again;
    // A sink that has failed stays failed: another job and finish() are both refused, with a
    // message again, and no file appears.
    QVERIFY(!sink.printJob({Page{}}, 1, &again));
    QVERIFY(!sink.finish(&again));
    QVERIFY(!again.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestPrint::pdfWithoutPagesWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leer.pdf"));
    PdfSink sink(path, QStringLiteral("Test"));
    QString error;
    QVERIFY(sink.printJob({}, 2, &error));
    // Finishing a run without pages counts as success, yet it must not create an empty PDF.
    QVERIFY(sink.finish(&error));
    QCOMPARE(sink.pageCount(), 0);
    QVERIFY(!QFile::exists(path));
}

void TestPrint::unknownPrinterFails()
{
    PrinterSink sink(QStringLiteral("Kein solcher Drucker 4711"), QStringLiteral("Test"));
    QString error;
    // The constructor takes any name; the unknown printer is reported by the first job, with its
    // name in the message.
    QVERIFY(!sink.printJob({Page{}}, 1, &error));
    QVERIFY2(error.contains(QStringLiteral("Kein solcher Drucker 4711")), qPrintable(error));
}

void TestPrint::printerListEndsWithPdf()
{
    const QStringList names = Printers::names();
    // The list is never empty, even on a computer without printers, because the PDF entry is part
    // of it, once and at the end.
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.last(), QStringLiteral("PDF-Datei"));
    QCOMPARE(names.count(QStringLiteral("PDF-Datei")), 1);
    QVERIFY(names.contains(Printers::defaultName()));
    QVERIFY(Printers::isPdf(names.last()));
}

void TestPrint::previewPagesAndFit()
{
    PagePreview preview;
    preview.resize(800, 400);
    QSignalSpy changed(&preview, &PagePreview::pageChanged);
    // Without pages the number is 0 and the page rectangle is empty; page numbers start at 1.
    QCOMPARE(preview.pageNumber(), 0);
    QVERIFY(preview.pageRect().isEmpty());
    Page a5;
    a5.size = kA5Landscape;
    preview.setPages({a5, a5, a5});
    // takeLast() also removes the signal sent by setPages(). The count of 2 further down therefore
    // covers just the two setPageNumber() calls, where 7 is held to 3 and -1 to 1.
    QCOMPARE(changed.takeLast(), (QVariantList{1, 3}));
    preview.setPageNumber(7);
    QCOMPARE(preview.pageNumber(), 3);
    preview.setPageNumber(-1);
    QCOMPARE(preview.pageNumber(), 1);
    QCOMPARE(changed.size(), 2);
    // Zoomed so that the whole page fits, with the paper's proportions.
    const QRectF r = preview.pageRect();
    QVERIFY(QRectF(preview.rect()).contains(r));
    QVERIFY(qAbs(r.width() / r.height() - 210.0 / 148.0) < 0.01);
    // In 800 × 400 the height is the limit, and the page must use most of it. After the resize to
    // 400 × 800 the width is, so that is what the last check measures.
    QVERIFY(r.height() > 300);
    // The preview is never shown, so pageRect() has to follow the new size without a visible
    // window.
    preview.resize(400, 800);
    QVERIFY(qAbs(preview.pageRect().width() / preview.pageRect().height() - 210.0 / 148.0) < 0.01);
    QVERIFY(preview.pageRect().width() > 350);
}

void TestPrint::previewShowsThePage()
{
    PagePreview preview;
    preview.resize(640, 480);
    Page page;
    page.size = kA5Landscape;
    // Half of 210 by half of 148 mm: exactly the top-left quarter of the page.
    TextBox filled = text(QRectF(0, 0, 105, 74), QString());
    filled.background = QColor(Qt::black);
    page.addText(filled);
    preview.setPage(page);
    const QImage shot = preview.grab().toImage();
    const QRectF r = preview.pageRect();
    // The top-left quarter is black, the bottom-right one white, the desk around them grey.
    QCOMPARE(QColor(shot.pixel((r.topLeft() + QPointF(10, 10)).toPoint())), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel((r.bottomRight() - QPointF(10, 10)).toPoint())), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(2, 2)), QColor(0x80, 0x80, 0x80));
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
