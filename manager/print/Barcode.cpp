/*
 * Turns text into barcode geometry through libzint, without painting it onto a page. code39 walks
 * the encoder's vector rectangles and rebuilds their positions with its own ratio of wide to
 * narrow; qrCode copies the encoded matrix into a two-colour image, which qr reads back as a list
 * of dark flags. Each encoding uses a symbol of its own, and a failed one comes back as an empty
 * optional or a null image.
 */
#include "manager/print/Barcode.h"

#include <memory>
#include <zint.h>

namespace Print::Barcode {

namespace {
// Lets unique_ptr free the symbol on every early return.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// libzint draws narrow elements one unit and wide ones two units wide (times its scale). Every
// bar and every gap between bars is mapped to narrow or wide width here.
double elementWidth(double zintWidth, double narrow)
{
    return zintWidth > 1.5 * narrow ? kWideRatio : 1.0;
}
} // namespace

std::optional<Bars> code39(const QString &data)
{
    if (data.isEmpty())
        return std::nullopt;
    // Checked before toLatin1, which would replace characters outside Latin-1 and so encode a
    // different text.
    for (QChar c : data)
        if (c.unicode() > 127)
            return std::nullopt;
    const QByteArray ascii = data.toLatin1();

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_EXCODE39;
    symbol->show_hrt = 0;
    symbol->input_mode = DATA_MODE;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(ascii.constData()),
                        int(ascii.size())) >= ZINT_ERROR)
        return std::nullopt;
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector ||
        symbol->width <= 0)
        return std::nullopt;

    // Vector units per module, by which elementWidth tells wide from narrow: at 2 units the limit
    // is 3, so 4 becomes 2.5 and 2 becomes 1.
    const double narrow = double(symbol->vector->width) / symbol->width;
    Bars out;
    double x = 0;
    // Negative until the first bar is placed, so that no gap precedes it and it starts at 0.
    double previousEnd = -1;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (previousEnd >= 0)
            x += elementWidth(r->x - previousEnd, narrow);
        const double w = elementWidth(r->width, narrow);
        out.bars.append({x, w});
        x += w;
        previousEnd = r->x + r->width;
    }
    if (out.bars.isEmpty())
        return std::nullopt;
    out.width = x;
    return out;
}

QImage qrCode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol || utf8.isEmpty())
        return {};
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                        int(utf8.size())) >= ZINT_ERROR)
        return {};
    const int size = symbol->width;
    QImage image(size, size, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    // Index 1 is a dark module; qr tests for this index, not for the colour.
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    // The matrix as encoded: one bit per module, rows of eight modules per byte.
    for (int y = 0; y < symbol->rows; ++y)
        for (int x = 0; x < size; ++x)
            if ((symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1)
                image.setPixel(x, y, 1);
    return image;
}

std::optional<Modules> qr(const QString &data)
{
    const QImage image = qrCode(data);
    if (image.isNull() || image.width() != image.height())
        return std::nullopt;
    Modules out;
    out.size = image.width();
    out.dark.reserve(out.size * out.size);
    // Appended row by row, the order Modules::at relies on for its index.
    for (int row = 0; row < out.size; ++row)
        for (int column = 0; column < out.size; ++column)
            out.dark.append(image.pixelIndex(column, row) == 1);
    return out;
}

} // namespace Print::Barcode
