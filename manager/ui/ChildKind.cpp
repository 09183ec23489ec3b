/*
 * Looks up the fixed texts and the discovery flag of a function window in one constant table.
 */
#include "manager/ui/ChildKind.h"

namespace {
constexpr ChildKindInfo kInfos[] = {
    {ChildKind::Einstellungen, "TEinstellungenFRM", "Neues Turnier", "Neu", "TurnierNeuBTN", true},
    {ChildKind::Anmeldung, "TAnmeldungFRM", "Anmeldung", "Anmeldung", "AnmeldungBTN", true},
    {ChildKind::Gruppen, "TGruppenFRM", "Gruppeneinteilung", "Gruppe", "GruppenBTN", true},
    {ChildKind::Karten, "TKartenFRM", "Schießkarten", "Karten", "KartenBTN", false},
    {ChildKind::Ergebnis, "TErgebnisFRM", "Ergebnisse", "Punkte", "ErgebnisBTN", false},
    {ChildKind::Auswertung, "TAuswertungFRM", "Auswertung", "Auswertung", "AuswertungBTN", false},
};
} // namespace

const ChildKindInfo &childKindInfo(ChildKind kind)
{
    // The enum value is the row index, so kInfos must keep the order of ChildKind: Karten is 3 and
    // reads the fourth row.
    return kInfos[int(kind)];
}
