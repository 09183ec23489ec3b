#pragma once

#include <QString>

// The progress line of the update window. Sizes in bytes, shown in whole kilobytes (remainders
// dropped); a size of -1 means the server did not announce one.
namespace UpdateProgressText {
// Before the transfer: "0 / 1500 geladen".
QString before(qint64 size);
// While it runs and at its end: "750 KB / 1500 KB geladen."
QString during(qint64 received, qint64 size);
} // namespace UpdateProgressText
