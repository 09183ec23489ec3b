#include "manager/print/PagePainter.h"

#include <QPainter>
#include <QPen>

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

QString fontKey(const Font &f)
{
    return QStringLiteral("%1|%2|%3|%4").arg(f.family).arg(f.pointSize).arg(f.bold).arg(f.italic);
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
    if (edges & LeftEdge)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (edges & TopEdge)
        painter.drawLine(r.topLeft(), r.topRight());
    if (edges & RightEdge)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (edges & BottomEdge)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}
} // namespace

PagePainter::PagePainter() = default;
PagePainter::~PagePainter() = default;

const PagePainter::FontEntry &PagePainter::fontFor(const Font &font)
{
    const QString key = fontKey(font);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd())
        return **it;
    QFont qf(font.family);
    qf.setPixelSize(qMax(1, qRound(font.pointSize * kMmPerPoint * kUnitsPerMm)));
    qf.setBold(font.bold);
    qf.setItalic(font.italic);
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setStyleStrategy(QFont::PreferOutline);
    auto entry = std::make_shared<FontEntry>(FontEntry{qf, QFontMetricsF(qf)});
    m_fonts.insert(key, entry);
    return *entry;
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
    const FontEntry &f = fontFor(box.font);
    TextPlacement out;
    out.box = box.rect;
    out.text = box.text;
    out.textWidth = f.metrics.horizontalAdvance(box.text) / kUnitsPerMm;
    const qreal room = box.rect.width();
    if (out.textWidth > room) {
        switch (box.overflow) {
        case Overflow::Clip:
            out.clipped = true;
            break;
        case Overflow::Elide:
            out.text = f.metrics.elidedText(box.text, Qt::ElideRight, room * kUnitsPerMm);
            out.textWidth = f.metrics.horizontalAdvance(out.text) / kUnitsPerMm;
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
        painter.setFont(fontFor(box.font).font);
        painter.setPen(box.color);
        if (at.clipped) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
        }
        painter.drawText(at.baseline * kUnitsPerMm, at.text);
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
