#pragma once

#include "shared/WireConstants.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

// The UDP datagrams by which the manager finds a station: the manager broadcasts a request to
// Wire::DiscoveryPort, every station answers with its address as text.
namespace Discovery {

// "IP", no terminator.
QByteArray requestPayload();

// The station address as ASCII text (empty when the station has none).
QByteArray replyPayload(const QString &stationAddress);

// The address the manager connects to, from a reply: spaces trimmed, the empty text when there
// is nothing to connect to. Anything but a dotted IPv4 address of a single host is refused (empty
// text), so a stray or hostile datagram cannot send the manager to a host name, a broadcast or a
// multicast address.
QString readReply(QByteArrayView payload);

// True when `payload` reads as a station's reply: an IPv4 address in dotted-decimal text, spaces
// around it allowed. A station does not answer such a datagram, so two stations cannot be made
// to answer each other for ever; a manager always asks with "IP".
bool isReply(QByteArrayView payload);

// The first IPv4 address in `addresses` that is not a loopback address (a manager on another
// computer could not reach 127.x) and not a link-local one (169.254.x.x) unless there is no
// other, or the empty text.
QString firstStationAddress(const QList<QHostAddress> &addresses);

// What the station answers with: the setting "StationAddress" (environment variable
// GRUPPENEINTEILUNG_ADDRESS) when set and not empty, else ownAddress().
QString stationAddress();
// This computer's address on the network, the one choice of every program part that names it
// (the station's answer, the live results' address, the links on the score cards): the first
// IPv4 address by firstStationAddress() of the network interfaces that are up and running (have
// their link), else the empty text.
QString ownAddress();

} // namespace Discovery
