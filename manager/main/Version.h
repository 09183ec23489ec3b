#pragma once

#include <QString>

// The manager's version as the about box and the update check show it.
namespace Version {
inline const QString kLabel = QStringLiteral("Ver. 2.2");
inline const QString kBuildNumber = QStringLiteral("20");
inline QString aboutText()
{
    return kLabel + QStringLiteral(".") + kBuildNumber;
}
} // namespace Version
