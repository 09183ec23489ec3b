#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <optional>

// Which archers a print run of score cards handles, which of them get a card, and what the desk
// opens with. The archers come in ByGruppe order.
namespace CardRules {

// The five choices of the desk, by their radio buttons.
enum class Selection {
    All,     // RB1 "Alle"
    Grouped, // RB5 "Nur in Gruppen eingeteilte Schützen"
    Current, // RB2 "Aktuelle Seite"
    Group,   // RB3 "Gruppe:"
    New      // RB4 "Neu hinzugefügte"
};

// Day selection: 1 "ersten Tag", 2 "zweiten Tag", 3 "beide Tage".
enum Day { FirstDay = 1, SecondDay = 2, BothDays = 3 };

bool inAGroup(const Archer &archer); // Gruppe neither empty nor 0
// The archers a selection stands for; "Aktuelle Seite" stands for all of them (it pages through
// everybody). `group` is the chosen group for Selection::Group.
QList<Archer> select(const QList<Archer> &archers, Selection selection, int group = 0);
// The groups of the group list: every group that has archers, in ByGruppe order, once.
QList<int> groups(const QList<Archer> &archers);

// The day selection applies to "Alle" only: on the first day nobody registered for the second
// day only gets a card, and the other way round.
bool skips(const Archer &archer, Selection selection, int day);

// What the desk opens with: archers in groups when there are any, else everybody; the second
// day once anybody has points of the first day in a two-day tournament.
Selection openingSelection(const QList<Archer> &archers);
int openingDay(int dauer, const QList<Archer> &archers);

// One step of a print run: the card of `archer` (none: a card without names), printed or
// skipped, and whether the archer's mark as newly added is cleared.
struct Step {
    std::optional<Archer> archer;
    bool print = true;
    bool clearsMark = true;
};

struct RunChoice {
    Selection selection = Selection::Grouped;
    int group = 0;
    int day = FirstDay;
    bool noName = false;
    std::optional<Archer> current; // the archer on the page shown, for "Aktuelle Seite"
};

// The steps of a run over `selected` (the archers of the choice's selection): "Aktuelle Seite"
// and "Ohne Namen" print the one card on show and mark nobody; otherwise every archer in turn,
// each one's mark cleared whether his card printed or the day skipped it.
QList<Step> plan(const QList<Archer> &selected, const RunChoice &choice);

// Why cards cannot be printed for a course of `anzZiele` targets, or nothing. A card has a row
// per target; a count beyond the course's bound is a damaged or foreign file and would make
// pages without end.
QString targetCountProblem(int anzZiele);

} // namespace CardRules
