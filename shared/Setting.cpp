/*
 * Looks a setting up in the environment first and then in the user's INI file, and hands it back
 * as trimmed text. The named getters only pair a key with its variable and pass an empty fallback.
 */
#include "shared/Setting.h"

#include <QSettings>

namespace Setting {

QString value(const QString &key, const char *environmentVariable, const QString &fallback)
{
    // A variable that is set but empty still wins over the file, so a trial run can blank out a
    // stored setting.
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable).trimmed();
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                             QStringLiteral("Einstellungen"));
    return settings.value(key, fallback).toString().trimmed();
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
