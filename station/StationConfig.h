#pragma once

#include "shared/WireConstants.h"

#include <QString>

// What the station reads once at start: where its template is, the ports it serves and the
// address it gives in its discovery reply.
struct StationConfig {
    QString templatePath;
    // 0 lets the system choose a free port (tests run beside a real station that way).
    quint16 tcpPort = Wire::StationPort;
    quint16 udpPort = Wire::DiscoveryPort;
    QString address;
    // How long a new connection may stay silent before its first whole record; a manager sends
    // its header record at once. Tests shorten it.
    int headerTimeoutMs = 10000;

    // For the running program: the template beside the program with the program's own name and
    // ".abs", the ports from GRUPPENEINTEILUNG_TCP_PORT and GRUPPENEINTEILUNG_UDP_PORT when set
    // (the fixed ports otherwise) and the station address of Discovery::stationAddress().
    static StationConfig forThisProgram();

    // A port from the environment variable `name`, `fallback` when it is unset or no port.
    static quint16 portFromEnvironment(const char *name, quint16 fallback);
};
