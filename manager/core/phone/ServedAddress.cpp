/*
 * Turns the configured port and address into usable ones: a bad port gives none, a bad address
 * means listening on every IPv4 address, for which host names the computer's own.
 */
#include "manager/core/phone/ServedAddress.h"

#include "shared/Discovery.h"
#include "shared/Setting.h"

namespace ServedAddress {

std::optional<quint16> parsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    // Tested before narrowing, because 65536 cast to quint16 would become 0.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<quint16> configuredPort()
{
    return parsePort(Setting::livePort());
}

QHostAddress listening()
{
    const QHostAddress configured(Setting::liveAddress().trimmed());
    return configured.protocol() == QAbstractSocket::IPv4Protocol
               ? configured
               : QHostAddress(QHostAddress::AnyIPv4);
}

QString host(const QHostAddress &listening)
{
    if (listening == QHostAddress(QHostAddress::AnyIPv4) || listening == QHostAddress::Any)
        return Discovery::ownAddress();
    return listening.toString();
}

} // namespace ServedAddress
