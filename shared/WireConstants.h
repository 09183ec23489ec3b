#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

// Fixed values of the manager–station link. Both programs must agree on every one of them, so
// they live here and nowhere else.
namespace Wire {
inline constexpr quint16 DiscoveryPort = 39196; // UDP: discovery request and reply
inline constexpr quint16 StationPort = 8181;    // TCP: the record stream
inline constexpr int RecordSize = 520;          // every record on the TCP stream, no framing
inline constexpr int DiscoveryIntervalMs = 2000;
inline constexpr int ReplyWaitMs = 500;
inline constexpr int AttemptLimit = 90; // the search gives up on the attempt after this one

// Texts of the record fields that the receivers compare against (whole and case-sensitive).
inline constexpr QLatin1StringView CommandAnmeldung("Anmeldung");
inline constexpr QLatin1StringView CommandGruppe("Gruppe");
inline constexpr QLatin1StringView CommandKorvane("Korvane");
inline constexpr QLatin1StringView DeleteText("Delete");
} // namespace Wire
