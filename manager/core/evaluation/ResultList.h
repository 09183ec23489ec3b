#pragma once

#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/store/Records.h"

#include <QList>
#include <QString>

class TournamentFile;

// One list of the evaluation desk as the grid shows it and the printed list prints it. The desk
// and the command-line export compose it the same way.
struct ResultList {
    EvaluationRules::ModeSetup setup;
    QString organiser;
    bool dayColumns = true; // day cells print (two-day tournaments)
    QList<Archer> rows;     // in the list's order

    // Builds the list of `mode` and does to the file what the mode does to Platz (numbered for a
    // ranking, emptied for the overview). Throws StoreError; a failed write changes nothing.
    static ResultList compose(TournamentFile &file, EvaluationRules::Mode mode,
                              const EvaluationRules::Selector &klasse = {},
                              const EvaluationRules::Selector &bogen = {},
                              const EvaluationStore::Progress &progress = {});
    // This list with its rows and organiser as the file holds them now (a correction made since
    // the list was composed is in it), without writing anything. Throws StoreError.
    ResultList asStored(TournamentFile &file) const;
    // The list compose() gives, places included, with the file left as it is (a print from the
    // command line, which may read a write-protected file).
    static ResultList composeUnwritten(TournamentFile &file, EvaluationRules::Mode mode,
                                       const EvaluationRules::Selector &klasse = {},
                                       const EvaluationRules::Selector &bogen = {});
    // The same list as the file holds it now, without writing anything.
    static ResultList read(TournamentFile &file, EvaluationRules::Mode mode,
                           const EvaluationRules::Selector &klasse = {},
                           const EvaluationRules::Selector &bogen = {});
};
