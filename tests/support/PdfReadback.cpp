/*
 * Runs command-line PDF tools and a barcode reader as child processes and turns the text they
 * print into lists and millimetre boxes. Each query starts its own processes through run(), and
 * nothing is kept between calls. find() and lines() start no tool: they work on the list that
 * words() returned, so one extraction can serve many checks. A tool that prints nothing leads to
 * empty or default results, not to an error.
 */
#include "tests/support/PdfReadback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace PdfReadback {

namespace {
// A PDF point is 1/72 inch, so 595 pt become about 209.9 mm.
constexpr double kMmPerPt = 25.4 / 72;

// Only standard output comes back; the exit code and stderr are dropped, so callers must cope with
// text that is empty or cut short.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        qWarning("%s did not finish", qPrintable(program));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unescape(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Must come last: decoded first, "&amp;lt;" would become "&lt;" and then "<" instead of
    // staying the literal text "&lt;".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}
} // namespace

QList<QStringList> images(const QString &pdf)
{
    // One empty list per page up front, so a page without pictures keeps its place in the result.
    QList<QStringList> out(info(pdf).pages);
    const QString text = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        bool ok = false;
        // The heading and the dashed rule fail this conversion and are skipped; a row starting "2
        // 1 image 640 480" adds "640 x 480" at index 1.
        const int page = f.value(0).toInt(&ok);
        // Soft masks (the transparency of a picture) are listed as pictures of their own.
        if (!ok || f.size() < 5 || page < 1 || page > out.size() ||
            f.at(2) == QLatin1String("smask"))
            continue;
        out[page - 1] << f.at(3) + QStringLiteral(" x ") + f.at(4);
    }
    return out;
}

Info info(const QString &pdf)
{
    Info out;
    const QString text = run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    // "Page size: 595.276 x 841.89 pts" gives about 210 x 297 mm; without a match pageSize keeps
    // its default.
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    if (auto m = pages.match(text); m.hasMatch())
        out.pages = m.captured(1).toInt();
    if (auto m = size.match(text); m.hasMatch())
        out.pageSize =
            QSizeF(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt);
    return out;
}

QList<Word> words(const QString &pdf)
{
    QList<Word> out;
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Page openings and words are matched in one pass, in document order, so the loop can give
    // each word the number of the page opened last.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        Word w;
        w.page = page;
        w.text = unescape(m.captured(5));
        w.box = QRectF(
            QPointF(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt),
            QPointF(m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt));
        out.append(w);
    }
    return out;
}

QList<Word> find(const QList<Word> &words, int page, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.page == page && w.text == text)
            out.append(w);
    return out;
}

QStringList lines(const QList<Word> &words, int page)
{
    QList<Word> onPage;
    for (const Word &w : words)
        if (w.page == page)
            onPage.append(w);
    std::stable_sort(onPage.begin(), onPage.end(), [](const Word &a, const Word &b) {
        if (qAbs(a.box.center().y() - b.box.center().y()) > 1.0)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    QStringList out;
    // Far above any box words() can return, so the first word opens a line and last() is never
    // called on an empty list.
    double lineY = -100;
    for (const Word &w : onPage) {
        // lineY stays at the centre of the line's first word: after 50.0 mm, a word at 50.8 joins
        // and one at 51.2 starts a new line.
        if (qAbs(w.box.center().y() - lineY) > 1.0) {
            out.append(w.text);
            lineY = w.box.center().y();
        } else {
            out.last() += QLatin1Char(' ') + w.text;
        }
    }
    return out;
}

QStringList fonts(const QString &pdf)
{
    QStringList out;
    const QStringList rows = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    for (const QString &row : rows.mid(2)) {
        const QStringList cols = row.simplified().split(QLatin1Char(' '));
        if (cols.size() < 5)
            continue;
        // name type [encoding words…] emb sub uni object ID
        const int n = int(cols.size());
        // Type and encoding may contain blanks, so the column is counted from the end. "DejaVuSans
        // CID TrueType Identity-H yes yes yes 12 0" has n = 9; index 4 is "yes", giving
        // "DejaVuSans emb".
        out.append(cols.first() + QLatin1Char(' ') +
                   (cols.at(n - 5) == QLatin1String("yes") ? QStringLiteral("emb")
                                                           : QStringLiteral("not-emb")));
    }
    return out;
}

QList<QStringList> barcodes(const QString &pdf, const QRectF &area, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                     QStringLiteral("-png")};
    if (!area.isEmpty()) {
        // The crop options count pixels at the chosen resolution: at 300 dpi, 10 mm become 118
        // pixels. An empty area adds no options and the whole page is rendered.
        const double px = dpi / 25.4;
        args << QStringLiteral("-x") << QString::number(qRound(area.x() * px))
             << QStringLiteral("-y") << QString::number(qRound(area.y() * px))
             << QStringLiteral("-W") << QString::number(qRound(area.width() * px))
             << QStringLiteral("-H") << QString::number(qRound(area.height() * px));
    }
    run(QStringLiteral("pdftoppm"), args << pdf << prefix);
    // pdftoppm pads page numbers to equal width, so sorting by name gives page order, on which the
    // result's index depends.
    QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QList<QStringList> out;
    for (const QString &file : files) {
        const QString text =
            run(QStringLiteral("zbarimg"),
                {QStringLiteral("-q"), QStringLiteral("--raw"), dir.filePath(file)});
        out.append(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    return out;
}

} // namespace PdfReadback
