#include "manager/print/PagePainter.h"

#include <QPainter>
#include <QPen>
#include <QTextLayout>

namespace Print {

namespace {
// Painting and measuring happen in hundredths of a millimetre. Fonts get pixel sizes in that
// unit, which keeps text metrics free of any device's resolution and hinting.
constexpr qreal kUnitsPerMm = 100;
constexpr qreal kMmPerPoint = 25.4 / 72;

QRectF toUnits(const QRectF &mm)
{
    return {mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
            mm.height() * kUnitsPerMm};
}

void drawFrame(QPainter &painter, const QRectF &r, int edges, qreal widthMm)
{
    if (edges == NoEdge)
        return;
    QPen pen(Qt::black, widthMm * kUnitsPerMm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (edges == AllEdges) {
        painter.drawRect(r);
        return;
    }
    QLineF lines[4];
    int n = 0;
    if (edges & LeftEdge)
        lines[n++] = QLineF(r.topLeft(), r.bottomLeft());
    if (edges & TopEdge)
        lines[n++] = QLineF(r.topLeft(), r.topRight());
    if (edges & RightEdge)
        lines[n++] = QLineF(r.topRight(), r.bottomRight());
    if (edges & BottomEdge)
        lines[n++] = QLineF(r.bottomLeft(), r.bottomRight());
    painter.drawLines(lines, n);
}
} // namespace

PagePainter::PagePainter() = default;
PagePainter::~PagePainter() = default;

int PagePainter::fontIndex(const Font &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->font == font)
            return int(i);
    QFont qf(font.family);
    qf.setPixelSize(qMax(1, qRound(font.pointSize * kMmPerPoint * kUnitsPerMm)));
    qf.setBold(font.bold);
    qf.setItalic(font.italic);
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setStyleStrategy(QFont::PreferOutline);
    m_fonts.push_back(std::make_unique<FontEntry>(FontEntry{font, qf, QFontMetricsF(qf)}));
    return int(m_fonts.size() - 1);
}

const PagePainter::Shaped &PagePainter::shaped(int font, const QString &text)
{
    const std::pair<int, QString> key(font, text);
    auto it = m_shaped.constFind(key);
    if (it != m_shaped.constEnd())
        return *it;
    Shaped s;
    s.width = m_fonts[font]->metrics.horizontalAdvance(text);
    if (!text.isEmpty()) {
        QTextLayout layout(text, m_fonts[font]->qfont);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        s.runs = layout.glyphRuns();
        // Glyph positions are relative to the line's top; make them relative to the baseline.
        for (QGlyphRun &run : s.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p.ry() -= line.ascent();
            run.setPositions(positions);
        }
    }
    return *m_shaped.insert(key, s);
}

const std::optional<Barcode::Bars> &PagePainter::barsFor(const QString &data)
{
    auto it = m_barcodes.constFind(data);
    if (it == m_barcodes.constEnd())
        it = m_barcodes.insert(data, Barcode::code39(data));
    return *it;
}

TextPlacement PagePainter::place(const TextBox &box)
{
    const int font = fontIndex(box.font);
    const FontEntry &f = *m_fonts[font];
    TextPlacement out;
    out.box = box.rect;
    out.text = box.text;
    out.textWidth = shaped(font, box.text).width / kUnitsPerMm;
    const qreal room = box.rect.width();
    if (out.textWidth > room) {
        switch (box.overflow) {
        case Overflow::Clip:
            out.clipped = true;
            break;
        case Overflow::Elide:
            out.text = f.metrics.elidedText(box.text, Qt::ElideRight, room * kUnitsPerMm);
            out.textWidth = shaped(font, out.text).width / kUnitsPerMm;
            break;
        case Overflow::GrowLeft:
            out.box.setLeft(box.rect.right() - out.textWidth);
            break;
        case Overflow::GrowRight:
            out.box.setWidth(out.textWidth);
            break;
        }
    }

    qreal x = out.box.left();
    if (box.alignment & Qt::AlignRight)
        x = out.box.right() - out.textWidth;
    else if (box.alignment & Qt::AlignHCenter)
        x = out.box.left() + (out.box.width() - out.textWidth) / 2;
    const qreal ascent = f.metrics.ascent() / kUnitsPerMm;
    const qreal height = (f.metrics.ascent() + f.metrics.descent()) / kUnitsPerMm;
    qreal y = out.box.top() + ascent;
    if (box.alignment & Qt::AlignBottom)
        y = out.box.bottom() - height + ascent;
    else if (box.alignment & Qt::AlignVCenter)
        y = out.box.top() + (out.box.height() - height) / 2 + ascent;
    out.baseline = {x, y};
    return out;
}

BarcodePlacement PagePainter::place(const BarcodeBox &box)
{
    BarcodePlacement out;
    const auto &bars = barsFor(box.data);
    if (!bars)
        return out;
    const qreal modules = bars->width + 2 * box.quietZone;
    const qreal module = qMin(box.moduleWidth, box.maxWidth / modules);
    out.background = QRectF(box.topLeft, QSizeF(modules * module, box.height));
    const qreal left = box.topLeft.x() + box.quietZone * module;
    out.bars.reserve(bars->bars.size());
    for (const Barcode::Bar &b : bars->bars)
        out.bars.append(QRectF(left + b.x * module, box.topLeft.y(), b.width * module, box.height));
    return out;
}

void PagePainter::paintText(QPainter &painter, const TextBox &box)
{
    const TextPlacement at = place(box);
    const QRectF r = toUnits(at.box);
    if (box.background)
        painter.fillRect(r, *box.background);
    if (!at.text.isEmpty()) {
        painter.setPen(box.color);
        if (at.clipped) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
        }
        const QPointF origin = at.baseline * kUnitsPerMm;
        for (const QGlyphRun &run : shaped(fontIndex(box.font), at.text).runs)
            painter.drawGlyphRun(origin, run);
        if (at.clipped)
            painter.restore();
    }
    drawFrame(painter, r, box.frame, box.frameWidth);
}

void PagePainter::paintBarcode(QPainter &painter, const BarcodeBox &box)
{
    const BarcodePlacement at = place(box);
    if (at.bars.isEmpty())
        return;
    painter.fillRect(toUnits(at.background), Qt::white);
    for (const QRectF &bar : at.bars)
        painter.fillRect(toUnits(bar), Qt::black);
}

void PagePainter::paint(QPainter &painter, const Page &page, const QRectF &target)
{
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (page.size.width() * kUnitsPerMm),
                  target.height() / (page.size.height() * kUnitsPerMm));
    for (const Item &item : page.items) {
        if (const auto *text = std::get_if<TextBox>(&item))
            paintText(painter, *text);
        else
            paintBarcode(painter, std::get<BarcodeBox>(item));
    }
    painter.restore();
}

} // namespace Print
