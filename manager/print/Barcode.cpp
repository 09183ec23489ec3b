#include "manager/print/Barcode.h"

#include <cmath>
#include <memory>
#include <zint.h>

namespace Print::Barcode {

namespace {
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

    const double narrow = double(symbol->vector->width) / symbol->width;
    Bars out;
    double x = 0;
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

std::optional<Modules> qr(const QString &data)
{
    if (data.isEmpty())
        return std::nullopt;
    const QByteArray bytes = data.toUtf8();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    // Low error correction keeps the modules as large as the space allows.
    symbol->option_1 = 1;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                        int(bytes.size())) >= ZINT_ERROR)
        return std::nullopt;
    if (symbol->rows <= 0 || symbol->rows != symbol->width)
        return std::nullopt;
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        return std::nullopt;
    Modules out;
    out.size = symbol->width;
    out.dark = QList<bool>(out.size * out.size, false);
    // The vector output's rectangles cover the dark modules, several of a row at a time.
    const double module = double(symbol->vector->width) / symbol->width;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        const int top = int(std::lround(r->y / module));
        const int left = int(std::lround(r->x / module));
        const int rows = int(std::lround(r->height / module));
        const int columns = int(std::lround(r->width / module));
        for (int row = top; row < top + rows && row < out.size; ++row)
            for (int column = left; column < left + columns && column < out.size; ++column)
                if (row >= 0 && column >= 0)
                    out.dark[row * out.size + column] = true;
    }
    return out;
}

} // namespace Print::Barcode
