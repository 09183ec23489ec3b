/*
 * Replaces forbidden characters first, then strips the end, so "a/b. ." becomes "a_b".
 */
#include "shared/FileNames.h"

namespace FileNames {

QString fitted(const QString &name, const QString &fallback)
{
    QString out;
    for (const QChar c : name.trimmed())
        out += (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) ? QChar(u'_') : c;
    // One loop for both characters, since dots and blanks may alternate.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out.isEmpty() ? fallback : out;
}

} // namespace FileNames
