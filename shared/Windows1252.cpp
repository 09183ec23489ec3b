#include "shared/Windows1252.h"

#include <algorithm>
#include <array>

namespace Windows1252 {
namespace {

// The bytes 0x80 to 0x9F; every other byte is the Latin-1 character of the same number.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : char16_t(b);
    return table;
}
constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

constexpr char Unmappable = '?';

// The byte for a character, or -1 when the code page has none.
int byteFor(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < int(HighControls.size()); ++i) {
        if (HighControls[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// One pass over the text; `complete` tells whether every character had a byte.
qsizetype encodePass(QStringView text, char *out, qsizetype maxBytes, bool &complete)
{
    complete = true;
    qsizetype written = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size && written < maxBytes; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        const int b = byteFor(c);
        if (b < 0)
            complete = false;
        out[written++] = b < 0 ? Unmappable : char(b);
    }
    return written;
}

} // namespace

qsizetype encode(QStringView text, char *out, qsizetype maxBytes)
{
    bool complete = true;
    const qsizetype written = encodePass(text, out, maxBytes, complete);
    if (complete)
        return written;
    // A name pasted in decomposed form ("u" + combining diaeresis) would otherwise go out as
    // "u?"; its composed form has a byte. Only texts that did not fit pay for this.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    if (composed == text)
        return written;
    // The composed text is shorter: leave no byte of the first pass behind it.
    std::fill(out, out + written, '\0');
    return encodePass(composed, out, maxBytes, complete);
}

QByteArray fromUnicode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.truncate(encode(text, bytes.data(), bytes.size()));
    return bytes;
}

QString toUnicode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::transform(bytes.begin(), bytes.end(), out,
                   [](char b) { return DecodeTable[static_cast<unsigned char>(b)]; });
    return text;
}

} // namespace Windows1252
