/*
 * Builds a score card as a page description made of positioned boxes. Texts and target rows are
 * set first: KarteLinks() followed by KarteRechts() gives two equal halves, ZweiTageTurnier() one
 * card running over both. They fill m_cells with boxes already in page coordinates, and page()
 * puts the frames, names, captions, totals and codes around them without changing the object.
 * KarteLinks() appends to the cells already there, so ClearQRLabels() has to run before it when
 * the object serves another archer.
 */
#include "manager/core/cards/TKReportFRM.h"

#include <array>

using namespace Print;

namespace {
// The page: A5 landscape with 10 mm margins. The head band sits at the top margin, the body band
// ends at the bottom margin.
constexpr double kMargin = 10.0;
constexpr double kBandWidth = 190.0;
constexpr double kHeadHeight = 10.05;
// The body band is 118 mm high and so ends at 138 mm, which leaves the 10 mm margin of a 148 mm
// high page.
constexpr double kBodyTop = 20.0;

// The barcodes sit in the left part of the "Übertrag:" and "Gesamtpunkte:" boxes and must stay
// clear of their captions.
constexpr double kBarcodeTop = 129.4;
constexpr double kBarcodeHeight = 7.7;
constexpr double kBarcodeMaxWidth = 30.0;
// Page coordinates, unlike the offsets passed to head() and body(): each barcode starts 2.2 mm
// inside its box, at 10 or 110 mm.
constexpr std::array<double, 2> kBarcodeLeft{12.2, 112.2};

struct CellColumn {
    TKReportFRM::CellKind kind;
    const char *prefix;
    double left;
    double width;
    Qt::Alignment align;
};
// The entries must stay in the order of CellKind, because Cell::name() uses the kind as an index
// here. Offsets count from the left edge of a card half.
constexpr std::array<CellColumn, 4> kCellColumns{{
    {TKReportFRM::CellKind::Nr, "Nr", 0, 10, Qt::AlignHCenter},
    {TKReportFRM::CellKind::Ziel, "Ziel", 10, 50, Qt::AlignLeft},
    {TKReportFRM::CellKind::Pkt, "Pkt", 60, 14.5, Qt::AlignLeft},
    {TKReportFRM::CellKind::PktG, "PktG", 74.5, 15, Qt::AlignLeft},
}};

Font arial(qreal points, bool bold = false)
{
    Font f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

// A box of the head band (coordinates inside the band).
TextBox head(double left, double top, double width, const QString &text, Qt::Alignment align,
             qreal points)
{
    TextBox b;
    // Points become millimetres (25.4 / 72), with a fifth added for the line height: 8 points give
    // about 3.4 mm, 12 points about 5.1 mm.
    b.rect = QRectF(kMargin + left, kMargin + top, width, points * 25.4 / 72 * 1.2);
    b.text = text;
    b.alignment = align | Qt::AlignTop;
    b.font = arial(points);
    return b;
}

// A box of the body band (coordinates inside the band).
TextBox body(double left, double top, double width, double height, const QString &text,
             Qt::Alignment align, const Font &font, int frame, qreal frameWidth = kThinLine)
{
    TextBox b;
    b.rect = QRectF(kMargin + left, kBodyTop + top, width, height);
    b.text = text;
    b.alignment = align | Qt::AlignVCenter;
    b.font = font;
    b.frame = frame;
    b.frameWidth = frameWidth;
    return b;
}

QString barcodeData(const QString &text)
{
    // The template's text carries Code 39's start and stop characters; the symbology adds them.
    QString data = text;
    // One asterisk goes at each end, so "*12*" becomes "12". A lone "*" leaves an empty string,
    // for which page() adds no barcode.
    if (data.startsWith(QLatin1Char('*')))
        data.remove(0, 1);
    if (data.endsWith(QLatin1Char('*')))
        data.chop(1);
    return data;
}
} // namespace

QString TKReportFRM::NamePrint(const QString &text, bool noName)
{
    // A text of bare parentheses counts as no name; page() then also leaves out the barcodes and
    // the link code.
    if (noName || text.trimmed() == QLatin1String("()"))
        return {};
    return text;
}

QString TKReportFRM::GruppePrint(const QString &text, bool noName)
{
    // An empty group still prints the caption, followed by blanks; only a card without names drops
    // it.
    const QString t = text.isEmpty() ? QStringLiteral("  ") : text;
    if (noName)
        return {};
    return QStringLiteral("Gruppe: ") + t;
}

QString TKReportFRM::TagPrint(const QDate &printingDay)
{
    static const char *const days[] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    // dayOfWeek() counts from Monday as 1 and returns 0 for an invalid date, which must not reach
    // the array.
    const int d = printingDay.dayOfWeek();
    return d >= 1 && d <= 7 ? QString::fromLatin1(days[d - 1]) : QString();
}

QString TKReportFRM::Cell::name() const
{
    return QString::fromLatin1(kCellColumns[size_t(kind)].prefix) + QString::number(number);
}

void TKReportFRM::addRow(const CardGeometry::Row &row, double left, int fontSize,
                         const QStringList &ziele)
{
    const Font font = arial(fontSize);
    for (const CellColumn &c : kCellColumns) {
        QString text;
        // Targets count from 1 and the list from 0. A target beyond the end of the list keeps an
        // empty name cell, and the two points cells are always empty.
        if (c.kind == CellKind::Nr)
            text = QString::number(row.target);
        else if (c.kind == CellKind::Ziel && ziele.size() >= row.target)
            text = QStringLiteral("  ") + ziele.at(row.target - 1);
        // No top edge is drawn: the bottom edge of the row above, or of the column heading for the
        // first row, closes the cell.
        m_cells.append({c.kind, row.target,
                        body(left + c.left, row.top, c.width, row.height, text, c.align, font,
                             LeftEdge | RightEdge | BottomEdge)});
    }
}

void TKReportFRM::KarteLinks(const CardTargets &targets)
{
    using namespace CardGeometry;
    const Layout layout = Layout::TwoCopies;
    const int size = fontSize(rowHeight(layout, targets.anzZiele));
    const int start = startTarget(targets.gruppe, m_noName, targets.anzZiele);
    for (const Row &r : rows(layout, targets.anzZiele, start))
        addRow(r, 0, size, targets.ziele);
}

void TKReportFRM::KarteRechts()
{
    // The same rows once more, each cell a half further right, with the left card's tops and
    // heights.
    const QList<Cell> left = m_cells;
    // The loop runs over a copy because appending to m_cells while iterating over it would
    // invalidate the iteration.
    for (Cell cell : left) {
        // Numbers above 50 mark cells of the right copy. Left numbers stay below that, as
        // layoutFor() gives this layout to at most 23 targets.
        if (cell.number > CardGeometry::kRightCopyNumbers)
            continue;
        cell.number += CardGeometry::kRightCopyNumbers;
        cell.box.rect.translate(CardGeometry::kRightHalf, 0);
        m_cells.append(cell);
    }
}

void TKReportFRM::ZweiTageTurnier(const CardTargets &targets)
{
    using namespace CardGeometry;
    const Layout layout = Layout::TwoColumns;
    const int size = fontSize(rowHeight(layout, targets.anzZiele));
    const int start = startTarget(targets.gruppe, m_noName, targets.anzZiele);
    ClearQRLabels();
    // With 28 targets and start 20, each column has 14 rows: the left one runs 20 to 28 and then 1
    // to 5, the right one 6 to 19. Cells keep their real target number in both columns, without
    // the 50 of the two-copy layout.
    for (const Row &r : rows(layout, targets.anzZiele, start))
        addRow(r, r.column * kRightHalf, size, targets.ziele);
}

Page TKReportFRM::page(const QDate &printingDay) const
{
    Page p;
    p.size = kA5Landscape;
    p.items.reserve(m_cells.size() + 32);

    // Print handlers: a card without a name carries no barcode.
    const QString nameLinks = NamePrint(m_nameLinks, m_noName);
    const QString nameRechts = NamePrint(m_nameRechts, m_noName);
    // One flag serves both halves, so a single empty name removes both barcodes.
    const bool barcodes = !nameLinks.isEmpty() && !nameRechts.isEmpty();

    TextBox turniername;
    turniername.rect = QRectF(0, 6.1, kA5Landscape.width(), 3.4);
    turniername.text = m_turniername;
    turniername.alignment = Qt::AlignHCenter | Qt::AlignTop;
    turniername.font = arial(8);
    p.addText(turniername);

    TextBox separator; // QRLabel3: only its left edge
    // The left edge lies at 105 mm, the middle of the 210 mm wide page; the width of the box
    // itself does not show.
    separator.rect = QRectF(105.0, 10.6, 1.0, 138.1 - 10.6);
    separator.frame = LeftEdge;
    p.addText(separator);

    // Head band QRSubDetail1.
    TextBox headBand;
    headBand.rect = QRectF(kMargin, kMargin, kBandWidth, kHeadHeight);
    headBand.frame = AllEdges;
    headBand.frameWidth = kDoubleLine;
    p.addText(headBand);
    for (double left : {2.1, 97.1}) { // QRLabel1, QRLabel2
        // The width is 0, so the caption depends on GrowRight to get room for its text.
        TextBox caption = head(left, 0.5, 0, QStringLiteral("Name"), Qt::AlignLeft, 8);
        caption.background = QColor(Qt::white);
        caption.overflow = Overflow::GrowRight;
        p.addText(caption);
    }
    TextBox nameL = head(2.1, 3.4, 91.3, nameLinks, Qt::AlignHCenter, 12);
    TextBox nameR = head(95.0, 3.4, 93.9, nameRechts, Qt::AlignHCenter, 12);
    for (TextBox *name : {&nameL, &nameR}) {
        // A long name is shortened, as it would otherwise run into the other half or the group.
        name->overflow = Overflow::Elide;
        p.addText(*name);
    }
    TextBox gruppe = head(178.3, 0.5, 10.6, GruppePrint(m_gruppe, m_noName), Qt::AlignRight, 8);
    gruppe.background = QColor(Qt::white);
    gruppe.overflow = Overflow::GrowLeft;
    p.addText(gruppe);
    TextBox tag = head(184.9, 5.3, 4.0, TagPrint(printingDay), Qt::AlignRight, 8);
    tag.overflow = Overflow::GrowLeft;
    p.addText(tag);

    // Body band QRZiele: framed at bottom, left and right.
    p.addText(body(0, 0, kBandWidth, CardGeometry::kBodyHeight, QString(), Qt::AlignLeft, {},
                   LeftEdge | RightEdge | BottomEdge));
    const int headingFrame = LeftEdge | RightEdge | BottomEdge;
    const Font heading = arial(10, true);
    struct Heading {
        double left, width;
        const char *text;
        Qt::Alignment align;
    };
    // Left and width follow kCellColumns, with the right half 100 mm further on; a column moved
    // there has to move here too.
    static constexpr Heading headings[] = {
        {0, 10, "Nr.", Qt::AlignHCenter},         {10, 50, "  Ziel", Qt::AlignLeft},
        {60, 14.5, "Punkte", Qt::AlignHCenter},   {74.5, 15, "Ges.", Qt::AlignHCenter},
        {100, 10.05, "Nr.", Qt::AlignHCenter},    {110, 50.0, "  Ziel", Qt::AlignLeft},
        {160, 14.55, "Punkte", Qt::AlignHCenter}, {174.5, 15.08, "Ges.", Qt::AlignHCenter},
    };
    for (const Heading &h : headings)
        p.addText(body(h.left, 0, h.width, 5, QString::fromLatin1(h.text), h.align, heading,
                       headingFrame));

    // The boxes already include margin and band offset, so they are added as they are.
    for (const Cell &cell : m_cells)
        p.addText(cell.box);

    const Font total = arial(16);
    // The target rows end at 5 + 102.5 = 107.5 mm inside the band, so the total boxes start just
    // below them.
    p.addText(body(0, 107.6, 74.5, 10.05, QStringLiteral("Übertrag:  "), Qt::AlignRight, total,
                   AllEdges, kDoubleLine));
    // No left edge here: the right edge of the caption box already draws that line.
    p.addText(body(74.5, 107.6, 15.9, 10.0, QString(), Qt::AlignLeft, total,
                   TopEdge | BottomEdge | RightEdge, kDoubleLine));
    p.addText(body(100.0, 107.6, 74.5, 10.05, QStringLiteral("Gesamtpunkte:  "), Qt::AlignRight,
                   total, AllEdges, kDoubleLine));
    p.addText(body(174.5, 107.6, 15.9, 10.0, QString(), Qt::AlignLeft, total,
                   TopEdge | BottomEdge | RightEdge, kDoubleLine));

    if (barcodes) {
        const std::array<QString, 2> texts{m_barCodeL, m_barCodeR};
        for (int i = 0; i < 2; ++i) {
            BarcodeBox code;
            code.topLeft = QPointF(kBarcodeLeft[i], kBarcodeTop);
            code.height = kBarcodeHeight;
            code.maxWidth = kBarcodeMaxWidth;
            code.data = barcodeData(texts[i]);
            if (!code.data.isEmpty())
                p.addBarcode(code);
        }
        // This sits inside the barcode condition, so a card without names shows no link code even
        // when a link is set.
        addPhoneCode(p);
    }
    addFooterLine(p);
    return p;
}

void TKReportFRM::addFooterLine(Page &page) const
{
    // The bottom margin below the body band and the barcodes is free on every card: the line
    // goes there, and nothing of the card moves.
    if (m_footerLine.isEmpty())
        return;
    TextBox line;
    // The line takes 139.6 to 142.6 mm, below the end of the body band at 138 mm.
    line.rect = QRectF(10.0, 139.6, 190.0, 3.0);
    line.text = m_footerLine;
    line.alignment = Qt::AlignHCenter | Qt::AlignTop;
    line.font = arial(7);
    line.overflow = Overflow::Elide;
    page.addText(line);
}

QRectF TKReportFRM::phoneCodeRect()
{
    // The barcode ends at most 30 mm after its start (12.2 mm), the caption "Übertrag:  " takes
    // the right 27 mm of the box; the box's double lines leave 9.6 mm of height inside.
    constexpr double kSize = 9.4;
    constexpr double kLeft = 45.3;
    constexpr double kTop = 127.92;
    // The code spans 45.3 to 54.7 mm across, between the barcode's end at 42.2 mm and the
    // caption's start at 57.5 mm. Downwards it spans 127.92 to 137.32 mm, inside the box from
    // 127.6 to 137.65 mm. Changing the box, the barcode width or the caption means working these
    // numbers out again.
    return QRectF(kLeft, kTop, kSize, kSize);
}

void TKReportFRM::addPhoneCode(Print::Page &page) const
{
    if (m_phoneLink.isEmpty())
        return;
    const QRectF at = phoneCodeRect();
    QrBox code;
    code.topLeft = at.topLeft();
    code.size = at.width();
    code.quietZone = 1;
    code.data = m_phoneLink;
    page.addQr(code);
}
