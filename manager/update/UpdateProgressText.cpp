/*
 * Builds the two progress texts by whole-number division: 1536000 bytes show as 1500, 1535 bytes
 * as 1, and a negative size as "?".
 */
#include "manager/update/UpdateProgressText.h"

namespace UpdateProgressText {
namespace {
QString kilobytes(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("?") : QString::number(bytes / 1024);
}
} // namespace

QString before(qint64 size)
{
    return QStringLiteral("0 / %1 geladen").arg(kilobytes(size));
}

QString during(qint64 received, qint64 size)
{
    return QStringLiteral("%1 KB / %2 KB geladen.").arg(kilobytes(received), kilobytes(size));
}

} // namespace UpdateProgressText
