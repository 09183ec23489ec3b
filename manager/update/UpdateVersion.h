#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Build numbers of the manager as the update server publishes them.
namespace UpdateVersion {

// The build number in the body of a version file: decimal digits and nothing else (no sign, no
// blank, no line break). Returned without leading zeros; nullopt when the body is anything else.
std::optional<QString> parseBuildNumber(const QByteArray &body);

// Whether `fetched` names a newer build than `builtIn`; both are digit strings as returned by
// parseBuildNumber. Compared as whole numbers of any length.
bool isNewer(const QString &builtIn, const QString &fetched);

} // namespace UpdateVersion
