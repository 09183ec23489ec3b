#pragma once

#include <QString>

// The six function windows of the manager. Exactly one of them is open at a time.
enum class ChildKind { Einstellungen, Anmeldung, Gruppen, Karten, Ergebnis, Auswertung };

struct ChildKindInfo {
    ChildKind kind;
    const char *className;   // "TEinstellungenFRM" …
    const char *caption;     // window caption
    const char *geometryKey; // prefix of its columns in cfg
    const char *button;      // objectName of the function button that opens it
    bool startsDiscovery;    // shown: the station discovery runs; otherwise it pauses
};

const ChildKindInfo &childKindInfo(ChildKind kind);
inline constexpr ChildKind kAllChildKinds[] = {ChildKind::Einstellungen, ChildKind::Anmeldung,
                                               ChildKind::Gruppen,       ChildKind::Karten,
                                               ChildKind::Ergebnis,      ChildKind::Auswertung};
