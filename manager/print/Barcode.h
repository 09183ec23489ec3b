#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// The bars of a Code 39 symbol in its full-ASCII form, as encoded by libzint. Positions are in
// narrow-bar widths from the first bar, so that the page painter can scale them to any size.
namespace Print::Barcode {

// Wide elements are this many narrow bars wide. Strict readers want at least 2.2 for bars under
// half a millimetre; libzint itself draws 2.
inline constexpr double kWideRatio = 2.5;

struct Bar {
    double x = 0;
    double width = 0;
};

struct Bars {
    QList<Bar> bars;
    double width = 0; // from the first bar's left to the last bar's right edge
};

// The symbol of `data` (start and stop characters added); nothing when the data is empty or
// holds characters outside ASCII.
std::optional<Bars> code39(const QString &data);

// A QR code of `text` (UTF-8), one pixel per module, black on white, without a quiet zone; a null
// image when it cannot be encoded.
QImage qrCode(const QString &text);

// The modules of a QR code of `data` (UTF-8 bytes), row by row; true is dark. Nothing when the
// data is empty or too long for a QR code.
struct Modules {
    int size = 0;
    QList<bool> dark; // size × size
    bool at(int row, int column) const { return dark.at(row * size + column); }
};
std::optional<Modules> qr(const QString &data);

} // namespace Print::Barcode
