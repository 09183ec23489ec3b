#pragma once

#include "shared/StationRecord.h"

#include <QString>
#include <optional>

// What each program does with a record it receives. The rules only decide; the windows and
// links carry the decision out, so both stay consistent with each other and testable alone.

struct StationAction {
    enum class Kind {
        DeleteArcher, // delete the row `id`, then reload the table and redraw the board
        Redraw,       // reload the table and redraw the board
        Rebuild,      // empty the table, set `groupCount` and `title`, light green, rebuild boxes
        Relay,        // send the record to every manager connection (not to 127.0.0.1)
        Drop,         // store nothing, light yellow
        StoreArcher,  // add or change row `id` with `name` and `gruppe`, light green
    };
    Kind kind = Kind::Drop;
    qint32 id = 0;
    QString name{};
    std::optional<int> gruppe{}; // empty for no group
    quint16 groupCount = 0;
    QString title{};

    friend bool operator==(const StationAction &, const StationAction &) = default;
};

// The station's rules, the first that fits decides:
//  1. a delete record (Text "Delete", Value -1): DeleteArcher when the command is "Anmeldung",
//     else Redraw;
//  2. Id negative (header and reset record): Rebuild with the low 16 bits of Value;
//  3. command "Gruppe": Relay;
//  4. Id above 32000: Drop;
//  5. anything else: StoreArcher, the name cut to the station's column width.
StationAction stationRule(const StationRecord &record);

inline constexpr qint32 StationMaxId = 32000;
inline constexpr int StationNameWidth = 50;

struct ManagerAction {
    enum class Kind {
        Ignore,   // not acted on
        SetGroup, // set Gruppe of archer `id` to `gruppe` (0 is stored as 0)
    };
    Kind kind = Kind::Ignore;
    qint32 id = 0;
    qint32 gruppe = 0;

    friend bool operator==(const ManagerAction &, const ManagerAction &) = default;
};

// The manager acts on group records only. Whatever the decision, it then reloads its archers
// and redraws the group board if that is on screen.
ManagerAction managerRule(const StationRecord &record);
