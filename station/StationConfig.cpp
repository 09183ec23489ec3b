/*
 * Gathers the start settings from the program's path, the environment and Discovery.
 */
#include "station/StationConfig.h"

#include "shared/Discovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

StationConfig StationConfig::forThisProgram()
{
    // Only the last suffix is dropped: "a.b.exe" leads to "a.b.abs".
    const QFileInfo program(QCoreApplication::applicationFilePath());
    StationConfig config;
    config.templatePath =
        program.dir().filePath(program.completeBaseName() + QStringLiteral(".abs"));
    config.tcpPort = portFromEnvironment("GRUPPENEINTEILUNG_TCP_PORT", Wire::StationPort);
    config.udpPort = portFromEnvironment("GRUPPENEINTEILUNG_UDP_PORT", Wire::DiscoveryPort);
    config.address = Discovery::stationAddress();
    return config;
}

quint16 StationConfig::portFromEnvironment(const char *name, quint16 fallback)
{
    if (!qEnvironmentVariableIsSet(name))
        return fallback;
    bool ok = false;
    const uint port = qEnvironmentVariable(name).trimmed().toUInt(&ok);
    // Empty, negative or non-numeric text fails the conversion; 65536 is refused because it would
    // wrap to 0, which is a valid setting.
    return ok && port <= 65535 ? quint16(port) : fallback;
}
