#include "shared/Setting.h"

#include <QFileInfo>
#include <QSettings>

namespace Setting {
namespace {
QSettings file()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                     QStringLiteral("Einstellungen"));
}
} // namespace

QString value(const QString &key, const char *environmentVariable, const QString &fallback)
{
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable).trimmed();
    const QVariant v = file().value(key, fallback);
    // A line edited by hand with commas in it reads as a list; it is the line as written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).trimmed();
    return v.toString().trimmed();
}

void store(const QString &key, const QString &value)
{
    QSettings settings = file();
    if (value.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, value);
    settings.sync();
}

QString folder()
{
    return QFileInfo(file().fileName()).absolutePath() + QLatin1Char('/');
}

QString updateUrl()
{
    return value(QStringLiteral("UpdateUrl"), "KORVANE_UPDATE_URL", QString());
}

QString updatePublicKey()
{
    return value(QStringLiteral("UpdatePublicKey"), "KORVANE_UPDATE_KEY", QString());
}

QString livePort()
{
    return value(QStringLiteral("LivePort"), "KORVANE_LIVE_PORT", QString());
}

QString liveAddress()
{
    return value(QStringLiteral("LiveAddress"), "KORVANE_LIVE_ADDRESS", QString());
}

} // namespace Setting
