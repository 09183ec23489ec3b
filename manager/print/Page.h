#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>

// A printed page as a description: boxes placed in millimetres from the paper's top-left corner,
// fonts in points. The description says nothing about the device; PagePainter draws it on a
// printer, a PDF or the preview alike.
namespace Print {

// Line widths of frames, in millimetres. A "width 2" frame is twice the default line.
inline constexpr qreal kThinLine = 0.2;
inline constexpr qreal kDoubleLine = 2 * kThinLine;

struct Font {
    QString family = QStringLiteral("Arial");
    qreal pointSize = 10;
    bool bold = false;
    bool italic = false;

    friend bool operator==(const Font &, const Font &) = default;
};

enum Edge { NoEdge = 0, LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8, AllEdges = 15 };

// How a text box copes with a text wider than itself.
enum class Overflow {
    Clip,     // the text runs on but is cut at the box's edges
    Elide,    // the text is shortened with "…" so that it fits
    GrowLeft, // the box widens to the left (right-aligned labels)
    GrowRight // the box widens to the right (a label without a width of its own)
};

struct TextBox {
    QRectF rect; // mm
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    Font font;
    int frame = NoEdge;               // Edge flags
    qreal frameWidth = kThinLine;     // mm
    std::optional<QColor> background; // none: transparent
    QColor color = Qt::black;
    Overflow overflow = Overflow::Clip;
};

// A Code 39 barcode in its full-ASCII form (any ASCII text; start and stop characters are added
// by the symbology). Bars are `height` high and start `quietZone` narrow bars right of the box's
// left edge; the box is white behind them. The narrow bar is `moduleWidth` wide unless the bars
// and both quiet zones would not fit into `maxWidth`, in which case they are narrowed to fit.
struct BarcodeBox {
    QPointF topLeft; // mm
    qreal height = 8;
    qreal maxWidth = 60;
    qreal moduleWidth = 0.25;
    int quietZone = 10;
    QString data;
};

// A picture scaled into its box with its aspect kept, placed in the box by `alignment`. Pages that
// repeat one picture hand over the same image, so a PDF holds it once.
struct ImageBox {
    QRectF rect; // mm
    QImage image;
    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignTop;
};

// A QR code of `data` (byte text, UTF-8), `size` wide and high including a quiet zone of
// `quietZone` modules; the box is white behind it.
struct QrBox {
    QPointF topLeft; // mm
    qreal size = 20;
    int quietZone = 2;
    QString data;
};

using Item = std::variant<TextBox, BarcodeBox, ImageBox, QrBox>;

struct Page {
    QSizeF size{210, 297}; // mm; portrait or landscape follows from it
    QList<Item> items;     // painted in this order, later items over earlier ones

    void addText(const TextBox &box) { items.append(box); }
    void addBarcode(const BarcodeBox &box) { items.append(box); }
    void addImage(const ImageBox &box) { items.append(box); }
    void addQr(const QrBox &box) { items.append(box); }
};

// Named sizes.
inline constexpr QSizeF kA4Portrait{210, 297};
inline constexpr QSizeF kA5Landscape{210, 148};

} // namespace Print
