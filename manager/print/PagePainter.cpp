#include "manager/print/PagePainter.h"

#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <algorithm>
#include <tuple>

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

// Edges computed from different sums of the same millimetres differ by a hair; this is the
// hair, in hundredths of a millimetre.
constexpr qreal kSame = 1e-3;

// One straight stretch of frame line: `at` is its y (across) or x (down), from `from` to `to`;
// `line` numbers the line it lies on, equal for stretches a hair apart at most.
struct Stretch {
    qreal width;
    qreal at;
    qreal from;
    qreal to;
    qint64 line = qRound64(at / kSame);
};

// Frame lines are black with square ends, so a line drawn twice, or two lines that continue
// each other, cover exactly what one line covers. Joins the stretches of one width, sorted by line
// and start, so that a page's frames are a few long lines instead of three or four short ones per
// box.
QList<QLineF> joined(const std::vector<Stretch> &stretches, qreal width, bool across)
{
    QList<QLineF> lines;
    const auto line = [across](const Stretch &s) {
        return across ? QLineF(s.from, s.at, s.to, s.at) : QLineF(s.at, s.from, s.at, s.to);
    };
    std::optional<Stretch> open;
    for (const Stretch &s : stretches) {
        if (s.width != width)
            continue;
        if (open && s.line == open->line && s.from <= open->to + kSame) {
            open->to = qMax(open->to, s.to);
            continue;
        }
        if (open)
            lines.append(line(*open));
        open = s;
    }
    if (open)
        lines.append(line(*open));
    return lines;
}
} // namespace

// The frames of a run of boxes, painted together once nothing painted later may cover them.
class PagePainter::Frames {
public:
    void add(const QRectF &r, int edges, qreal widthMm)
    {
        if (edges == NoEdge)
            return;
        const qreal w = widthMm * kUnitsPerMm;
        if (edges & TopEdge)
            m_across.push_back({w, r.top(), r.left(), r.right()});
        if (edges & BottomEdge)
            m_across.push_back({w, r.bottom(), r.left(), r.right()});
        if (edges & LeftEdge)
            m_down.push_back({w, r.left(), r.top(), r.bottom()});
        if (edges & RightEdge)
            m_down.push_back({w, r.right(), r.top(), r.bottom()});
        if (std::find(m_widths.begin(), m_widths.end(), w) == m_widths.end())
            m_widths.push_back(w);
    }

    void paint(QPainter &painter)
    {
        if (m_widths.empty())
            return;
        const auto order = [](const Stretch &a, const Stretch &b) {
            return std::tie(a.line, a.from) < std::tie(b.line, b.from);
        };
        std::sort(m_across.begin(), m_across.end(), order);
        std::sort(m_down.begin(), m_down.end(), order);
        painter.setBrush(Qt::NoBrush);
        for (qreal w : m_widths) {
            painter.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            QList<QLineF> lines = joined(m_across, w, true);
            lines += joined(m_down, w, false);
            painter.drawLines(lines);
        }
        m_across.clear();
        m_down.clear();
        m_widths.clear();
    }

private:
    std::vector<Stretch> m_across;
    std::vector<Stretch> m_down;
    std::vector<qreal> m_widths;
};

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

qreal PagePainter::textWidth(const Font &font, const QString &text)
{
    return m_fonts[fontIndex(font)]->metrics.horizontalAdvance(text) / kUnitsPerMm;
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

void PagePainter::paintText(QPainter &painter, const TextBox &box, Frames &frames)
{
    const TextPlacement at = place(box);
    const QRectF r = toUnits(at.box);
    // A background covers the frames before it; text in black looks the same under or over them.
    if (box.background || box.color != QColor(Qt::black))
        frames.paint(painter);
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
    frames.add(r, box.frame, box.frameWidth);
}

BarcodePlacement PagePainter::place(const QrBox &box)
{
    BarcodePlacement out;
    auto it = m_qrCodes.constFind(box.data);
    if (it == m_qrCodes.constEnd())
        it = m_qrCodes.insert(box.data, Barcode::qr(box.data));
    if (!*it)
        return out;
    const Barcode::Modules &m = **it;
    const qreal module = box.size / (m.size + 2 * box.quietZone);
    out.background = QRectF(box.topLeft, QSizeF(box.size, box.size));
    const QPointF origin = box.topLeft + QPointF(box.quietZone * module, box.quietZone * module);
    // A run of dark modules in a row is one rectangle: fewer shapes, no seams between them.
    for (int row = 0; row < m.size; ++row)
        for (int column = 0; column < m.size;) {
            if (!m.at(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < m.size && m.at(row, end))
                ++end;
            out.bars.append(QRectF(origin.x() + column * module, origin.y() + row * module,
                                   (end - column) * module, module));
            column = end;
        }
    return out;
}

void PagePainter::paintBarcode(QPainter &painter, const BarcodeBox &box, Frames &frames)
{
    paintBars(painter, place(box), frames);
}

void PagePainter::paintBars(QPainter &painter, const BarcodePlacement &at, Frames &frames)
{
    if (at.bars.isEmpty())
        return;
    frames.paint(painter);
    painter.fillRect(toUnits(at.background), Qt::white);
    // One fill per bar: viewers snap a filled single rectangle to whole pixels, which keeps the
    // bars sharp on screen and in a scan; pen and brush are set once for all of them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF &bar : at.bars)
        painter.drawRect(toUnits(bar));
    painter.setBrush(Qt::NoBrush);
}

QRectF PagePainter::place(const ImageBox &box)
{
    if (box.image.isNull() || box.image.width() <= 0 || box.image.height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(box.image.size()).scaled(box.rect.size(), Qt::KeepAspectRatio);
    qreal x = box.rect.left();
    if (box.alignment & Qt::AlignRight)
        x = box.rect.right() - fitted.width();
    else if (box.alignment & Qt::AlignHCenter)
        x = box.rect.left() + (box.rect.width() - fitted.width()) / 2;
    qreal y = box.rect.top();
    if (box.alignment & Qt::AlignBottom)
        y = box.rect.bottom() - fitted.height();
    else if (box.alignment & Qt::AlignVCenter)
        y = box.rect.top() + (box.rect.height() - fitted.height()) / 2;
    return {QPointF(x, y), fitted};
}

void PagePainter::paintImage(QPainter &painter, const ImageBox &box, Frames &frames)
{
    const QRectF at = place(box);
    if (at.isEmpty())
        return;
    frames.paint(painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toUnits(at), box.image);
    painter.restore();
}

void PagePainter::paint(QPainter &painter, const Page &page, const QRectF &target)
{
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (page.size.width() * kUnitsPerMm),
                  target.height() / (page.size.height() * kUnitsPerMm));
    Frames frames;
    for (const Item &item : page.items) {
        if (const auto *text = std::get_if<TextBox>(&item))
            paintText(painter, *text, frames);
        else if (const auto *image = std::get_if<ImageBox>(&item))
            paintImage(painter, *image, frames);
        else if (const auto *code = std::get_if<BarcodeBox>(&item))
            paintBarcode(painter, *code, frames);
        else
            paintBars(painter, place(std::get<QrBox>(item)), frames);
    }
    frames.paint(painter);
    painter.restore();
}

} // namespace Print
