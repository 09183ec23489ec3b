#pragma once

#include <QString>

// The version both programs and their package carry; it comes from the build's project version.
namespace ProgramVersion {
QString number();
// What "--version" prints: the program's name and the version.
QString line(const QString &program);
} // namespace ProgramVersion
