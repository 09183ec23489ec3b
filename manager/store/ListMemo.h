#pragma once

#include <QString>
#include <QStringList>

// The lists Klassen, Bogen and Ziele stored in one text column: every entry followed by CR LF.
namespace ListMemo {
QString encode(const QStringList &entries);
// Splits at CR LF, a lone CR and a lone LF; a break at the very end adds no entry.
QStringList decode(const QString &memo);
} // namespace ListMemo
