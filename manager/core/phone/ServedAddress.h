#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

// Where the live results listen and the one address by which phones and browsers reach them: the
// QR codes of the score cards, the live-results dialog and `Korvane --serve` name the same
// computer, from the settings `LivePort` and `LiveAddress` (and their environment variables).
namespace ServedAddress {

// A port as the settings or the command line give it: 1 to 65535; nothing else.
std::optional<quint16> parsePort(const QString &text);
// The configured port; none when `LivePort` is not set or does not read as a port.
std::optional<quint16> configuredPort();
// The address to listen on: `LiveAddress` when it names an IPv4 address, else every IPv4 address
// of this computer.
QHostAddress listening();
// The host that links name for a server listening on `listening`: that address itself, or for
// every address this computer's address on the network (Discovery::ownAddress); "" when it has
// none.
QString host(const QHostAddress &listening);

} // namespace ServedAddress
