#include "manager/core/evaluation/TAuswertungRPT.h"

#include "manager/core/evaluation/ResultListRules.h"
#include "manager/print/PrintSink.h"

using namespace Print;
using namespace ResultListRules;

namespace {

constexpr qreal kMargin = 10;
constexpr qreal kBandLeft = kMargin;
constexpr qreal kBandWidth = 190;
constexpr qreal kTitleHeight = 34.9;
constexpr qreal kPageBottom = 297 - kMargin;

// Cells of a detail row, from the band's left edge; all sit 1.6 mm below the row's top, 5 mm high.
struct Cell {
    qreal left;
    qreal width;
    Qt::Alignment alignment;
};
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Cell kPlatz{4.2, 8.2, kCentre};
constexpr Cell kName{14.0, 60.6, kLeft};
constexpr Cell kVerein{76.2, 53.2, kLeft};
constexpr Cell kTag1{132.6, 11.9, kCentre};
constexpr Cell kTag2{147.4, 11.9, kCentre};
constexpr Cell kPunkte{161.9, 14.6, kCentre};
constexpr Cell kKill{179.7, 5.8, kCentre};
constexpr qreal kCellTop = 1.6;
constexpr qreal kCellHeight = 5.0;

Font arial(qreal points, bool bold = false)
{
    Font f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

// A label centred on the title band.
TextBox centred(const QString &text, qreal top, qreal height, const Font &font)
{
    TextBox box;
    box.rect = QRectF(kBandLeft, kMargin + top, kBandWidth, height);
    box.text = text;
    box.alignment = kCentre;
    box.font = font;
    box.overflow = Overflow::Elide;
    return box;
}

// A column heading of the title band.
TextBox heading(const QString &text, qreal left, qreal width, Qt::Alignment alignment)
{
    TextBox box;
    box.rect = QRectF(kBandLeft + left, kMargin + 28.8, width, 4.5);
    box.text = text;
    box.alignment = alignment;
    box.font = arial(10);
    // Headings without a width of their own are as wide as their text.
    box.overflow = width > 0 ? Overflow::Elide : Overflow::GrowRight;
    return box;
}

} // namespace

void TAuswertungRPT::addTitleBand(Page &page) const
{
    const EvaluationRules::ModeSetup &s = m_list.setup;
    TextBox band;
    band.rect = QRectF(kBandLeft, kMargin, kBandWidth, kTitleHeight);
    band.frame = AllEdges;
    band.frameWidth = kDoubleLine;
    page.addText(band);

    page.addText(centred(s.heading, 2.1, 9.0, arial(20, true)));
    page.addText(centred(m_list.organiser, 10.3, 5.0, arial(10)));
    page.addText(centred(s.classLine, 16.4, 6.5, arial(14)));

    // The rule: a line shape 4.5 mm high draws its line across its middle.
    TextBox rule;
    rule.rect = QRectF(kBandLeft + 0.3, kMargin + 24.1 + 4.5 / 2, 189.2, 0);
    rule.frame = TopEdge;
    rule.frameWidth = kDoubleLine;
    page.addText(rule);

    if (s.placeAndKill)
        page.addText(heading(QStringLiteral("Platz"), 4.2, 0, kLeft));
    page.addText(heading(QStringLiteral("Name"), 14.0, 0, kLeft));
    page.addText(heading(QStringLiteral("Verein"), 76.2, 0, kLeft));
    page.addText(heading(QStringLiteral("1. Tag"), 132.6, 11.9, kCentre));
    page.addText(heading(QStringLiteral("2. Tag"), 147.4, 11.9, kCentre));
    page.addText(heading(QStringLiteral("Punkte"), 161.9, 14.6, kCentre));
    if (s.placeAndKill)
        page.addText(heading(QStringLiteral("Kill"), 179.9, 0, kLeft));
}

void TAuswertungRPT::addRow(Page &page, const Archer &archer, qreal top, qreal height) const
{
    const EvaluationRules::ModeSetup &s = m_list.setup;
    const RowFormat format = rowFormat(archer, s.placeAndKill);

    TextBox band;
    band.rect = QRectF(kBandLeft, top, kBandWidth, height);
    band.frame = AllEdges;
    page.addText(band);

    const auto cell = [&](const Cell &c, const QString &text, bool bold) {
        TextBox box;
        box.rect = QRectF(kBandLeft + c.left, top + kCellTop, c.width, kCellHeight);
        box.text = text;
        box.alignment = c.alignment;
        box.font = arial(format.pointSize, bold);
        // Long names and clubs are shortened to their cell, never drawn into the next one.
        box.overflow = Overflow::Elide;
        page.addText(box);
    };
    if (s.placeAndKill)
        cell(kPlatz, placeCell(archer), format.placeAndNameBold);
    cell(kName, nameCell(archer, s.order), format.placeAndNameBold);
    cell(kVerein, archer.verein, false);
    if (m_list.dayColumns) {
        cell(kTag1, pointsCell(archer, archer.punkte1), false);
        cell(kTag2, pointsCell(archer, archer.punkte2), false);
    }
    cell(kPunkte, totalCell(archer), format.totalBold);
    if (s.placeAndKill)
        cell(kKill, pointsCell(archer, archer.kill), false);
}

QList<Page> TAuswertungRPT::pages() const
{
    QList<Page> pages;
    Page page;
    page.size = kA4Portrait;
    addTitleBand(page);
    qreal top = kMargin + kTitleHeight;
    for (const Archer &archer : m_list.rows) {
        const qreal height = pixelsToMm(rowFormat(archer, m_list.setup.placeAndKill).heightPixels);
        if (top + height > kPageBottom + 1e-6) {
            pages << page;
            if (m_list.setup.firstPageOnly)
                return pages;
            page = Page();
            page.size = kA4Portrait;
            top = kMargin;
        }
        addRow(page, archer, top, height);
        top += height;
    }
    pages << page;
    return pages;
}

bool TAuswertungRPT::print(PrintSink &sink, QString *error) const
{
    return sink.printJob(pages(), 1, error) && sink.finish(error);
}

bool TAuswertungRPT::printPdf(const QString &pdfPath, QString *error) const
{
    PdfSink pdf(pdfPath, m_list.setup.heading);
    return print(pdf, error);
}
