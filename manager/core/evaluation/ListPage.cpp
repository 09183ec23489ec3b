/*
 * Builds the parts the printed lists have in common, as text boxes and images placed in
 * millimetres on A4 portrait pages. A list begins with newPage and addTitleBand, adds its own
 * headings and rows, starts later pages at continuationTop and calls finish last, over all pages
 * together. The logo's box decides both how far the title lines are inset and where rows start on
 * later pages.
 */
#include "manager/core/evaluation/ListPage.h"

using namespace Print;

namespace ListPage {
namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr qreal kLogoInset = 1.5;       // the logo keeps off the band's frame
constexpr qreal kContinuationLogo = 12; // height of the logo box on the pages after the first
// Rows end at 287 mm, so a footer from 289.5 to 293 mm lies wholly in the bottom margin.
constexpr qreal kFooterTop = 289.5;
constexpr qreal kFooterHeight = 3.5;
constexpr qreal kFooterSides = 45; // date on the left, page on the right; the line between

TextBox centred(const QString &text, qreal top, qreal height, const Font &font, qreal inset)
{
    TextBox box;
    // The inset is taken off both sides, which keeps the middle in place: an inset of 40 gives a
    // box from 50 to 160 mm, centred on 105 like the whole band.
    box.rect = QRectF(kBandLeft + inset, kMargin + top, kBandWidth - 2 * inset, height);
    box.text = text;
    box.alignment = kCentre;
    box.font = font;
    box.overflow = Overflow::Elide;
    return box;
}

TextBox footer(const QString &text, qreal left, qreal width, Qt::Alignment alignment)
{
    TextBox box;
    box.rect = QRectF(left, kFooterTop, width, kFooterHeight);
    box.text = text;
    box.alignment = alignment | Qt::AlignTop;
    box.font = arial(8);
    box.overflow = Overflow::Elide;
    return box;
}

} // namespace

Font arial(qreal points, bool bold)
{
    Font f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

Page newPage()
{
    Page page;
    page.size = kA4Portrait;
    return page;
}

QRectF logoBox(bool firstPage)
{
    // Later pages keep the width and reduce only the height.
    const QSizeF size = firstPage ? PrintLookStore::kLogoBox
                                  : QSizeF(PrintLookStore::kLogoBox.width(), kContinuationLogo);
    // On the first page the box ends at 198.5 mm and starts 11.5 mm down, inside the frame; later
    // pages have no frame there, so it ends at 200 mm and starts at the margin.
    const qreal right = kBandLeft + kBandWidth - (firstPage ? kLogoInset : 0);
    const qreal top = kMargin + (firstPage ? kLogoInset : 0);
    return {QPointF(right - size.width(), top), size};
}

void addTitleBand(Page &page, const QString &heading, const QString &organiser,
                  const QString &classLine, const PrintLook &look)
{
    TextBox band;
    band.rect = QRectF(kBandLeft, kMargin, kBandWidth, kTitleHeight);
    band.frame = AllEdges;
    band.frameWidth = kDoubleLine;
    page.addText(band);

    // With a logo the centred lines keep clear of it on both sides, so they stay centred.
    const qreal inset = look.logo.isNull() ? 0 : kBandWidth - logoBox(true).left() + kBandLeft;
    page.addText(centred(heading, 2.1, 9.0, arial(20, true), inset));
    page.addText(centred(organiser, 10.3, 5.0, arial(10), inset));
    page.addText(centred(classLine, 16.4, 6.5, arial(14), inset));

    // The rule: a line shape 4.5 mm high draws its line across its middle.
    TextBox rule;
    // The box has no height and only a top edge, so it prints as a single line, at 10 + 24.1 +
    // 2.25 = 36.35 mm.
    rule.rect = QRectF(kBandLeft + 0.3, kMargin + 24.1 + 4.5 / 2, 189.2, 0);
    rule.frame = TopEdge;
    rule.frameWidth = kDoubleLine;
    page.addText(rule);

    if (!look.logo.isNull())
        page.addImage({logoBox(true), look.logo, Qt::AlignRight | Qt::AlignTop});
}

TextBox columnHeading(const QString &text, qreal left, qreal width, Qt::Alignment alignment)
{
    TextBox box;
    box.rect = QRectF(kBandLeft + left, kMargin + kHeadingTop, width, 4.5);
    box.text = text;
    box.alignment = alignment;
    box.font = arial(10);
    // A width of 0 means the heading starts at left and takes the room it needs; with a real width
    // it is shortened to fit.
    box.overflow = width > 0 ? Overflow::Elide : Overflow::GrowRight;
    return box;
}

qreal continuationTop(const PrintLook &look)
{
    // With a logo, rows start at 10 + 12 + 2 = 24 mm, otherwise at the margin of 10 mm.
    return look.logo.isNull() ? kMargin : logoBox(false).bottom() + 2;
}

void finish(QList<Page> &pages, const PrintLook &look)
{
    // Formatted once, so all pages carry the same time. A second call on the same pages would
    // print footers and logos over the first ones.
    const QString printed = printedText(look.printedAt);
    for (int i = 0; i < pages.size(); ++i) {
        Page &page = pages[i];
        // The first page is left out because addTitleBand has already put the logo there.
        if (i > 0 && !look.logo.isNull())
            page.addImage({logoBox(false), look.logo, Qt::AlignRight | Qt::AlignTop});
        page.addText(footer(printed, kBandLeft, kFooterSides, Qt::AlignLeft));
        // The middle part is 190 - 2 * 45 = 100 mm wide and starts at 55 mm, so it meets the date
        // and the page number without overlapping them.
        if (!look.footerLine.isEmpty())
            page.addText(footer(look.footerLine, kBandLeft + kFooterSides,
                                kBandWidth - 2 * kFooterSides, Qt::AlignHCenter));
        page.addText(footer(pageText(i + 1, int(pages.size())),
                            kBandLeft + kBandWidth - kFooterSides, kFooterSides, Qt::AlignRight));
    }
}

QString pageText(int page, int count)
{
    return QStringLiteral("Seite %1 von %2").arg(page).arg(count);
}

QString printedText(const QDateTime &at)
{
    return QStringLiteral("gedruckt am %1, %2")
        .arg(at.toString(QStringLiteral("dd.MM.yyyy")), at.toString(QStringLiteral("HH:mm")));
}

} // namespace ListPage
