/*
 * Builds one complete list for the evaluation window. setupFor() turns mode, class and bow into
 * filter, order and texts, and the setup's PlatzAction decides what happens to the places in the
 * file before the rows are taken over.
 */
#include "manager/evaluation/ResultList.h"

#include "manager/store/TournamentFile.h"

using namespace EvaluationRules;

ResultList ResultList::compose(TournamentFile &file, Mode mode, const Selector &klasse,
                               const Selector &bogen, const EvaluationStore::Progress &progress)
{
    const TournamentSettings settings = file.settings();
    ResultList list;
    list.setup = setupFor(mode, settings.name, settings.dauer, klasse, bogen);
    list.organiser = settings.veranstalter;
    // Every list decides its day cells afresh instead of inheriting the last ranking's switch.
    list.dayColumns = showsDayTwo(settings.dauer);
    switch (list.setup.platz) {
    case PlatzAction::Number:
        // The rows come back already ranked and numbered, so no second read is needed.
        list.rows = EvaluationStore::numberPlaces(file, list.setup.filter, progress);
        break;
    case PlatzAction::Empty:
        // Has to come before the read, or the rows would still carry their old places.
        EvaluationStore::emptyPlaces(file, progress);
        list.rows = file.archers(list.setup.order, list.setup.filter);
        break;
    // Only reads; the file stays as it is.
    case PlatzAction::Keep:
        list.rows = file.archers(list.setup.order, list.setup.filter);
        break;
    }
    return list;
}
