#pragma once

#include "manager/print/Barcode.h"
#include "manager/print/Page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <memory>

class QPainter;

namespace Print {

// Where a text box's text lands: the box after growing, the baseline start and the text as shown
// (shortened when the box elides). All in millimetres.
struct TextPlacement {
    QRectF box;
    QPointF baseline;
    QString text;
    qreal textWidth = 0;
    bool clipped = false; // the text runs past the box and is cut at its edges
};

// Where a barcode box's bars land, in millimetres; empty bars when the data cannot be encoded.
struct BarcodePlacement {
    QRectF background;
    QList<QRectF> bars;
};

// Draws page descriptions. Text is measured once in a device-independent space, so a page looks
// the same on a printer, in a PDF and in the preview. Keeps fonts and barcodes it has met before;
// use one painter for a whole run of pages.
class PagePainter {
public:
    PagePainter();
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Paints `page` scaled into `target` (device coordinates of the painter; for a printer or a
    // PDF the whole paper).
    void paint(QPainter &painter, const Page &page, const QRectF &target);

    TextPlacement place(const TextBox &box);
    // The width of `text` in `font`, in millimetres (for columns laid out from their data).
    qreal textWidth(const Font &font, const QString &text);
    BarcodePlacement place(const BarcodeBox &box);
    // Where a picture lands: its box shrunk to the picture's aspect; empty without a picture.
    static QRectF place(const ImageBox &box);
    // The dark modules of a QR box and its white background, in millimetres.
    BarcodePlacement place(const QrBox &box);

private:
    struct FontEntry {
        Font font;
        QFont qfont;
        QFontMetricsF metrics;
    };
    // A text shaped once in one font: its advance and its glyphs, the baseline at y = 0.
    struct Shaped {
        qreal width = 0;
        QList<QGlyphRun> runs;
    };
    int fontIndex(const Font &font);
    const Shaped &shaped(int font, const QString &text);
    const std::optional<Barcode::Bars> &barsFor(const QString &data);
    class Frames;
    void paintText(QPainter &painter, const TextBox &box, Frames &frames);
    void paintBarcode(QPainter &painter, const BarcodeBox &box, Frames &frames);
    void paintImage(QPainter &painter, const ImageBox &box, Frames &frames);
    void paintBars(QPainter &painter, const BarcodePlacement &at, Frames &frames);

    // A page uses a handful of fonts, and a run of pages repeats most of its texts.
    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    QHash<std::pair<int, QString>, Shaped> m_shaped;
    QHash<QString, std::optional<Barcode::Bars>> m_barcodes;
    QHash<QString, std::optional<Barcode::Modules>> m_qrCodes;
};

} // namespace Print
