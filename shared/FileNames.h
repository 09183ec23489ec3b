#pragma once

#include <QString>

namespace FileNames {

// `name` made fit for a file name on Windows and Linux: characters no file name may hold become
// "_", trailing dots and blanks go. `fallback` when nothing is left.
QString fitted(const QString &name, const QString &fallback);

} // namespace FileNames
