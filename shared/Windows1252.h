#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The single-byte code page of the station link. Every one of the 256 bytes decodes to one
// character and encodes back to the same byte (the five bytes the code page leaves undefined map
// to the C1 controls of the same number, as Windows itself does), so a record can be decoded and
// encoded again without changing it.
namespace Windows1252 {

// Writes at most `maxBytes` bytes for `text` into `out` and returns how many it wrote: one byte
// per character, "?" for a character the code page cannot hold, the text cut after `maxBytes`
// characters.
qsizetype encode(QStringView text, char *out, qsizetype maxBytes);

QByteArray fromUnicode(QStringView text);
QString toUnicode(QByteArrayView bytes);

} // namespace Windows1252
