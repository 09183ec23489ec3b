/*
 * Decides which archers a card run handles and what happens to each. select() narrows the archer
 * list, and plan() turns its result into steps, asking skips() whether a card is left out for the
 * chosen day. The opening functions derive the first choices from the archers themselves. Results
 * keep the order of the input.
 */
#include "manager/core/cards/CardRules.h"

#include "manager/core/settings/SettingsRules.h"

namespace CardRules {

bool inAGroup(const Archer &archer)
{
    return archer.gruppeOrZero() != 0;
}

QList<Archer> select(const QList<Archer> &archers, Selection selection, int group)
{
    QList<Archer> out;
    for (const Archer &a : archers) {
        bool in = true;
        switch (selection) {
        case Selection::All:
        case Selection::Current:
            break;
        case Selection::Grouped:
            in = inAGroup(a);
            break;
        case Selection::Group:
            in = a.gruppe && *a.gruppe == group;
            break;
        case Selection::New:
            in = a.szDruck1;
            break;
        }
        if (in)
            out.append(a);
    }
    return out;
}

QList<int> groups(const QList<Archer> &archers)
{
    QList<int> out;
    // inAGroup() is tested first because it rules out an empty gruppe, which must not be
    // dereferenced.
    for (const Archer &a : archers)
        if (inAGroup(a) && !out.contains(*a.gruppe))
            out.append(*a.gruppe);
    return out;
}

bool skips(const Archer &archer, Selection selection, int day)
{
    if (selection != Selection::All)
        return false;
    // With BothDays neither comparison holds, so everybody gets a card.
    return (day == FirstDay && archer.anwTage == 2) || (day == SecondDay && archer.anwTage == 1);
}

Selection openingSelection(const QList<Archer> &archers)
{
    for (const Archer &a : archers)
        if (inAGroup(a))
            return Selection::Grouped;
    return Selection::All;
}

int openingDay(int dauer, const QList<Archer> &archers)
{
    if (dauer != 2)
        return FirstDay;
    for (const Archer &a : archers)
        if (a.punkte1 > 0)
            return SecondDay;
    return FirstDay;
}

QList<Step> plan(const QList<Archer> &selected, const RunChoice &choice)
{
    // noName wins over every selection, so it is tested first; its step has no archer.
    if (choice.noName)
        return {Step{std::nullopt, true, false}};
    if (choice.selection == Selection::Current) {
        if (!choice.current)
            return {};
        return {Step{choice.current, true, false}};
    }
    QList<Step> steps;
    steps.reserve(selected.size());
    // A skipped archer still gets a step with print off: the run needs it to clear the mark, and
    // the step count equals the number of selected archers.
    for (const Archer &a : selected)
        steps.append(Step{a, !skips(a, choice.selection, choice.day), true});
    return steps;
}

QString targetCountProblem(int anzZiele)
{
    if (anzZiele >= 1 && anzZiele <= SettingsRules::kMostTargets)
        return {};
    return QStringLiteral("Die Zahl der Ziele (%1) liegt nicht zwischen 1 und %2; es wird nichts "
                          "gedruckt.")
        .arg(anzZiele)
        .arg(SettingsRules::kMostTargets);
}

} // namespace CardRules
