#pragma once

#include <QFlags>

// The one rule for which function buttons of the main window can be pressed. The main window
// applies it whenever the session says that something it depends on changed.
namespace FunctionButtons {

enum Button {
    TurnierNeu = 1 << 0, // "Neues Turnier" / "Turniereinstellungen"
    Oeffnen = 1 << 1,    // "Turnier öffnen"
    Schliessen = 1 << 2, // "Turnier Schließen", also the menu item
    Anmeldung = 1 << 3,
    Gruppen = 1 << 4,
    Karten = 1 << 5,
    Ergebnis = 1 << 6,
    Auswertung = 1 << 7,
};
Q_DECLARE_FLAGS(Buttons, Button)

// What the rule looks at.
struct State {
    bool tournamentOpen = false;
    int archers = 0;              // registered archers of the open tournament
    bool transferRunning = false; // the archers are going out to the group station
};

// Without a tournament only a new one can be made or one opened. With one open, registration
// and score cards are always there (cards can be printed without archers); groups, results and
// evaluation need archers. While the archers go out to the station the group board cannot open
// and the tournament cannot be closed.
Buttons enabled(const State &state);

} // namespace FunctionButtons

Q_DECLARE_OPERATORS_FOR_FLAGS(FunctionButtons::Buttons)
