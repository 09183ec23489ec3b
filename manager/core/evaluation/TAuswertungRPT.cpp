/*
 * Lays out a result list as A4 pages and sends them to a print sink or a PDF. pages drives the
 * work: columns measures all rows once, then title band and rows are drawn with those same widths,
 * so headings and cells line up on every page. A list without place and kill columns gives their
 * room to the name and moves the numbers to the right. ListPage supplies the frame of each page
 * and, at the end, the footers.
 */
#include "manager/core/evaluation/TAuswertungRPT.h"

#include "manager/core/evaluation/ListPage.h"
#include "manager/print/PagePainter.h"
#include "manager/print/PrintSink.h"

using namespace Print;
using namespace ResultListRules;
using ListPage::arial;
using ListPage::kBandLeft;

namespace {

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
// Name and club share the room from the name's left edge to the club's right edge, which keeps
// its distance to the first day column.
constexpr qreal kTextGap = kVerein.left - (kName.left + kName.width);
// 132.6 - (76.2 + 53.2) = 3.2 mm, kept free however wide the club column becomes.
constexpr qreal kClubToDay = kTag1.left - (kVerein.left + kVerein.width);
// Without the kill column the total moves to where the kills end.
constexpr qreal kKillRoom = kKill.left + kKill.width - (kPunkte.left + kPunkte.width);
constexpr qreal kKillHeading = 179.9;
// A text is measured a little wider than it is, so that no rounding cuts its last letter.
constexpr qreal kTextSlack = 0.3;

} // namespace

TAuswertungRPT::Columns TAuswertungRPT::columns() const
{
    const bool withPlaces = m_list.setup.placeAndKill;
    Columns c;
    // Without places the name begins where the place column would, and the numbers move right by
    // the 9 mm of the missing kill column.
    c.nameLeft = withPlaces ? kName.left : kPlatz.left;
    c.numberShift = withPlaces ? 0 : kKillRoom;
    // This gives 132.6 - 3.2 - 14.0 = 115.4 mm with places and 132.6 + 9 - 3.2 - 4.2 = 134.2 mm
    // without.
    const qreal room = kTag1.left + c.numberShift - kClubToDay - c.nameLeft;
    PagePainter measure;
    qreal name = 0;
    qreal club = 0;
    // Each text is measured in the font its row prints in, since the first three places are larger
    // and their names bold. Without rows both widths stay 0 and the design width of the name
    // applies.
    for (const Archer &archer : m_list.rows) {
        const RowFormat format = rowFormat(archer, withPlaces);
        name = qMax(name, measure.textWidth(arial(format.pointSize, format.placeAndNameBold),
                                            nameCell(archer, m_list.setup.order)));
        club = qMax(club, measure.textWidth(arial(format.pointSize), archer.verein));
    }
    c.text = ResultListRules::textColumns(room, kTextGap, kName.width, name + kTextSlack,
                                          club + kTextSlack);
    return c;
}

void TAuswertungRPT::addTitleBand(Page &page, const Columns &columns) const
{
    const EvaluationRules::ModeSetup &s = m_list.setup;
    ListPage::addTitleBand(page, s.heading, m_list.organiser, s.classLine, m_look);
    using ListPage::columnHeading;
    if (s.placeAndKill)
        page.addText(columnHeading(QStringLiteral("Platz"), kPlatz.left, 0, kLeft));
    page.addText(columnHeading(QStringLiteral("Name"), columns.nameLeft, 0, kLeft));
    page.addText(columnHeading(QStringLiteral("Verein"),
                               columns.nameLeft + columns.text.name + kTextGap, 0, kLeft));
    // The same shift is applied to the cells in addRow; a change to one has to be made in the
    // other.
    const qreal shift = columns.numberShift;
    page.addText(columnHeading(QStringLiteral("1. Tag"), kTag1.left + shift, kTag1.width, kCentre));
    page.addText(columnHeading(QStringLiteral("2. Tag"), kTag2.left + shift, kTag2.width, kCentre));
    page.addText(
        columnHeading(QStringLiteral("Punkte"), kPunkte.left + shift, kPunkte.width, kCentre));
    // Needs no shift, because the numbers only move when this column is missing.
    if (s.placeAndKill)
        page.addText(columnHeading(QStringLiteral("Kill"), kKillHeading, 0, kLeft));
}

void TAuswertungRPT::addRow(Page &page, const Archer &archer, qreal top, qreal height,
                            const Columns &columns) const
{
    const EvaluationRules::ModeSetup &s = m_list.setup;
    const RowFormat format = rowFormat(archer, s.placeAndKill);

    // The frame of the row is an empty box over the full band width; the cells are placed on top
    // of it.
    TextBox band;
    band.rect = QRectF(kBandLeft, top, ListPage::kBandWidth, height);
    band.frame = AllEdges;
    page.addText(band);

    const auto cell = [&](const Cell &c, const QString &text, bool bold) {
        TextBox box;
        box.rect = QRectF(kBandLeft + c.left, top + kCellTop, c.width, kCellHeight);
        box.text = text;
        box.alignment = c.alignment;
        box.font = arial(format.pointSize, bold);
        // A name or club wider than the room both leave is shortened, never drawn into the next
        // cell.
        box.overflow = Overflow::Elide;
        page.addText(box);
    };
    const Cell name{columns.nameLeft, columns.text.name, kLeft};
    const Cell club{columns.nameLeft + columns.text.name + kTextGap, columns.text.club, kLeft};
    // Moves a number cell sideways and keeps its width and alignment.
    const auto shifted = [&](const Cell &c) {
        return Cell{c.left + columns.numberShift, c.width, c.alignment};
    };
    if (s.placeAndKill)
        cell(kPlatz, placeCell(archer), format.placeAndNameBold);
    cell(name, nameCell(archer, s.order), format.placeAndNameBold);
    cell(club, archer.verein, false);
    // Without day columns both cells are left out, but the total stays in its place.
    if (m_list.dayColumns) {
        cell(shifted(kTag1), pointsCell(archer, archer.punkte1), false);
        cell(shifted(kTag2), pointsCell(archer, archer.punkte2), false);
    }
    cell(shifted(kPunkte), totalCell(archer), format.totalBold);
    if (s.placeAndKill)
        cell(kKill, pointsCell(archer, archer.kill), false);
}

QList<Page> TAuswertungRPT::pages() const
{
    // Measured over the whole list, not page by page, so the columns do not jump between pages.
    const Columns columns = this->columns();
    QList<Page> pages;
    Page page = ListPage::newPage();
    addTitleBand(page, columns);
    // The first row starts right under the title band, at 10 + 34.9 = 44.9 mm.
    qreal top = ListPage::kMargin + ListPage::kTitleHeight;
    for (const Archer &archer : m_list.rows) {
        const qreal height = pixelsToMm(rowFormat(archer, m_list.setup.placeAndKill).heightPixels);
        // Heights are added up as floating point numbers, so the small allowance keeps a row that
        // ends exactly on the bottom margin from being pushed to the next page. From 44.9 mm, 33
        // normal rows end at about 280.6 mm; a 34th would pass 287.
        if (top + height > ListPage::kPageBottom + 1e-6) {
            pages << page;
            // The full page is already in the list here; the row that did not fit and those after
            // it are not printed.
            if (m_list.setup.firstPageOnly)
                break;
            page = ListPage::newPage();
            top = ListPage::continuationTop(m_look);
        }
        addRow(page, archer, top, height, columns);
        top += height;
    }
    // The page in progress is still missing here, except after the break above, which leaves pages
    // filled. An empty list therefore still prints one page with its title band.
    if (pages.isEmpty() || !m_list.setup.firstPageOnly)
        pages << page;
    // Has to wait until the last page is in, because each footer states the total number of pages.
    ListPage::finish(pages, m_look);
    return pages;
}

bool TAuswertungRPT::print(PrintSink &sink, QString *error) const
{
    // The sink is finished only when the job went through; otherwise the error of printJob is the
    // one reported.
    return sink.printJob(pages(), 1, error) && sink.finish(error);
}

bool TAuswertungRPT::printPdf(const QString &pdfPath, QString *error) const
{
    PdfSink pdf(pdfPath, m_list.setup.heading);
    return print(pdf, error);
}
