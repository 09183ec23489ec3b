/*
 * Builds the button set from the given state alone; 0 archers during a transfer leave TurnierNeu,
 * Anmeldung and Karten.
 */
#include "manager/main/FunctionButtons.h"

namespace FunctionButtons {

Buttons enabled(const State &state)
{
    if (!state.tournamentOpen)
        return TurnierNeu | Oeffnen;
    Buttons on = TurnierNeu | Anmeldung | Karten;
    if (state.archers > 0)
        on |= Ergebnis | Auswertung;
    if (state.archers > 0 && !state.transferRunning)
        on |= Gruppen;
    if (!state.transferRunning)
        on |= Schliessen;
    return on;
}

} // namespace FunctionButtons
