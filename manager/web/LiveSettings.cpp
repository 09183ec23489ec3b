#include "manager/web/LiveSettings.h"

#include "shared/Discovery.h"
#include "shared/Setting.h"

namespace LiveSettings {

std::optional<quint16> parsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<quint16> configuredPort()
{
    return parsePort(Setting::livePort());
}

QHostAddress address()
{
    const QHostAddress configured(Setting::liveAddress());
    return configured.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : configured;
}

QString pageAddress(const QHostAddress &listening, quint16 port)
{
    QString host = listening.toString();
    if (listening == QHostAddress(QHostAddress::AnyIPv4) || listening == QHostAddress::Any) {
        host = Discovery::ownAddress();
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
    }
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

} // namespace LiveSettings
