#pragma once

#include <QFlags>
#include <QMetaType>

// What a committed write changed in a tournament file: its settings, its archers (their rows,
// groups, points and places), the per-target points or the accesses and entries of scoring from
// phones.
enum class TournamentChange {
    Settings = 0x1,
    Archers = 0x2,
    TargetPoints = 0x4,
    PhoneScoring = 0x8,
};
Q_DECLARE_FLAGS(TournamentChanges, TournamentChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(TournamentChanges)
Q_DECLARE_METATYPE(TournamentChanges)
