#include "shared/Discovery.h"

#include "shared/Setting.h"

#include <QNetworkInterface>
#include <optional>

namespace Discovery {

QByteArray requestPayload()
{
    return QByteArrayLiteral("IP");
}

QByteArray replyPayload(const QString &stationAddress)
{
    return stationAddress.toLatin1();
}

namespace {

// Four decimal parts of 0 to 255. QHostAddress alone would also take "127.1" or "0x7f.0.0.1".
std::optional<quint32> parseDottedQuad(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split('.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | quint32(value);
    }
    return address;
}

} // namespace

QString readReply(QByteArrayView payload)
{
    const QByteArrayView text = payload.trimmed();
    constexpr qsizetype LongestAddress = 15; // "255.255.255.255"
    if (text.isEmpty() || text.size() > LongestAddress)
        return {};
    const std::optional<quint32> parsed = parseDottedQuad(text);
    if (!parsed)
        return {};
    const QHostAddress address(*parsed);
    if (address == QHostAddress(QHostAddress::AnyIPv4) || address.isBroadcast() ||
        address.isMulticast())
        return {};
    return address.toString();
}

bool isReply(QByteArrayView payload)
{
    return parseDottedQuad(payload.trimmed()).has_value();
}

QString firstStationAddress(const QList<QHostAddress> &addresses)
{
    QString linkLocal;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        // An address a computer gave itself for want of a network's server reaches nobody on
        // the club's network that has one.
        if (!address.isLinkLocal())
            return address.toString();
        if (linkLocal.isEmpty())
            linkLocal = address.toString();
    }
    return linkLocal;
}

QString stationAddress()
{
    const QString fixed =
        Setting::value(QStringLiteral("StationAddress"), "GRUPPENEINTEILUNG_ADDRESS", QString());
    if (!fixed.isEmpty())
        return fixed;
    return ownAddress();
}

QString ownAddress()
{
    QList<QHostAddress> addresses;
    // An interface that is up but has no link (a cable pulled, a network card with a fixed
    // address and nothing on the other end) is not "running": nobody reaches its address.
    const auto running = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        if ((adapter.flags() & running) != running)
            continue;
        for (const QNetworkAddressEntry &entry : adapter.addressEntries())
            addresses.append(entry.ip());
    }
    return firstStationAddress(addresses);
}

} // namespace Discovery
