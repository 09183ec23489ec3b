/*
 * Gives the build's version macro as text, alone or after a program's name.
 */
#include "shared/ProgramVersion.h"

namespace ProgramVersion {

QString number()
{
    return QStringLiteral(KORVANE_VERSION);
}

QString line(const QString &program)
{
    return program + QLatin1Char(' ') + number();
}

} // namespace ProgramVersion
