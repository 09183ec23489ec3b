#pragma once

#include <QString>

// Settings the programs keep beyond their databases (addresses, the update server). Each one has
// a key in the user's settings file and an environment variable that overrides it, for tests and
// trial runs.
namespace Setting {
QString value(const QString &key, const char *environmentVariable, const QString &fallback);
} // namespace Setting
