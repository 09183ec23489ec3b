#pragma once

#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/evaluation/TeamRanking.h"

#include <QString>
#include <optional>

// Writes one result list of a tournament into a PDF without a window: composed as the desk
// composes it (a ranking numbers the places, the overview leaves them empty) while the file is
// only read, so a write-protected tournament prints too.
namespace ListExport {

struct Options {
    QString tournament;
    QString pdf;
    EvaluationRules::Mode list = EvaluationRules::Mode::Overview;
    std::optional<QString> klasse; // none: "Alle"
    std::optional<QString> bogen;  // none: "Alle"
    bool teams = false;            // the team list "Mannschaftswertung" instead of `list`
    int teamSize = TeamRanking::kDefaultSize;
};

// Parses "overview", "ranking", "schoner" or "teams"; false for anything else.
bool parseList(const QString &text, Options &options);

// Writes the PDF; on failure returns false with one German line in `error`, and no PDF is left
// behind.
bool run(const Options &options, QString *error);

} // namespace ListExport
