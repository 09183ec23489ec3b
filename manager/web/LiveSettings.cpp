#include "manager/web/LiveSettings.h"

#include "manager/core/phone/ServedAddress.h"

namespace LiveSettings {

std::optional<quint16> parsePort(const QString &text)
{
    return ServedAddress::parsePort(text);
}

std::optional<quint16> configuredPort()
{
    return ServedAddress::configuredPort();
}

QHostAddress address()
{
    return ServedAddress::listening();
}

QString pageAddress(const QHostAddress &listening, quint16 port)
{
    QString host = ServedAddress::host(listening);
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

} // namespace LiveSettings
