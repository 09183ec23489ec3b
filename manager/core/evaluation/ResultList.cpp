/*
 * Joins the setup of a list mode with the archers it shows, in variants that differ in how they
 * treat places. compose has EvaluationStore write the places to the file, composeUnwritten gives
 * the same places only to the list in memory, and read and asStored take the rows as they are
 * stored.
 */
#include "manager/core/evaluation/ResultList.h"

#include "manager/store/TournamentFile.h"

using namespace EvaluationRules;

namespace {
// Everything of a list but its rows.
ResultList withoutRows(TournamentFile &file, Mode mode, const Selector &klasse,
                       const Selector &bogen)
{
    const TournamentSettings settings = file.settings();
    ResultList list;
    list.setup = setupFor(mode, settings.name, settings.dauer, klasse, bogen);
    list.organiser = settings.veranstalter;
    // Every list decides its day cells afresh instead of inheriting the last ranking's switch.
    list.dayColumns = showsDayTwo(settings.dauer);
    return list;
}
} // namespace

ResultList ResultList::read(TournamentFile &file, Mode mode, const Selector &klasse,
                            const Selector &bogen)
{
    ResultList list = withoutRows(file, mode, klasse, bogen);
    list.rows = file.archers(list.setup.order, list.setup.filter);
    return list;
}

ResultList ResultList::asStored(TournamentFile &file) const
{
    // The copy keeps setup and dayColumns as composed; only the organiser and the rows are fetched
    // again.
    ResultList list = *this;
    list.organiser = file.settings().veranstalter;
    list.rows = file.archers(setup.order, setup.filter);
    return list;
}

ResultList ResultList::compose(TournamentFile &file, Mode mode, const Selector &klasse,
                               const Selector &bogen, const EvaluationStore::Progress &progress)
{
    // Only the platz action of this setup is used, so an empty name and a duration of 1 will do;
    // the setup the list keeps is built from the real settings.
    const ModeSetup setup = setupFor(mode, {}, 1, klasse, bogen);
    if (setup.platz == PlatzAction::Number) {
        ResultList list = withoutRows(file, mode, klasse, bogen);
        // The returned rows already have their new places and the ranking order, so they need no
        // second read.
        list.rows = EvaluationStore::numberPlaces(file, list.setup.filter, progress);
        return list;
    }
    // Has to come before the read, or the rows would still show the old places. It empties the
    // places of all archers, not just those the filter lets through.
    if (setup.platz == PlatzAction::Empty)
        EvaluationStore::emptyPlaces(file, progress);
    return read(file, mode, klasse, bogen);
}

ResultList ResultList::composeUnwritten(TournamentFile &file, Mode mode, const Selector &klasse,
                                        const Selector &bogen)
{
    const ModeSetup setup = setupFor(mode, {}, 1, klasse, bogen);
    if (setup.platz == PlatzAction::Number) {
        ResultList list = withoutRows(file, mode, klasse, bogen);
        list.rows = EvaluationStore::rankedPlaces(file, list.setup.filter);
        return list;
    }
    ResultList list = read(file, mode, klasse, bogen);
    // Clears the places in the list only, which matches what compose would read back after
    // emptying them in the file.
    if (setup.platz == PlatzAction::Empty)
        for (Archer &a : list.rows)
            a.platz.reset();
    return list;
}
