#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

// Where the live results listen, from the settings `LivePort` and `LiveAddress` (and their
// environment variables), and the address people type into a browser.
namespace LiveSettings {

inline constexpr quint16 kDefaultPort = 8080;

// A port as the settings or the command line give it: 1 to 65535; nothing else.
std::optional<quint16> parsePort(const QString &text);
// The configured port; none when `LivePort` is not set (then the live results start switched
// off) or does not read as a port.
std::optional<quint16> configuredPort();
// The configured address; every IPv4 address of this computer when none is set.
QHostAddress address();
// "http://<address>:<port>/" with the address that the score cards name too
// (ServedAddress::host; 127.0.0.1 when this computer has no network address).
QString pageAddress(const QHostAddress &listening, quint16 port);

} // namespace LiveSettings
