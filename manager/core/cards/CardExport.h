#pragma once

#include "manager/core/cards/CardRules.h"

#include <QDate>
#include <QString>
#include <optional>

// Writes the score cards of a tournament into one PDF without a window: the same composition as
// a print run of the desk to "PDF-Datei", the same marks cleared.
namespace CardExport {

struct Options {
    QString tournament;
    QString pdf;
    std::optional<CardRules::Selection> selection; // none: what the desk opens with
    int group = 0;                                 // for Selection::Group
    std::optional<int> day;                        // none: what the desk opens with
    bool blank = false;
    int copies = 1;
    QDate printingDay = QDate::currentDate();
};

// Parses "all", "grouped", "new" or "group=N" into `options`; false for anything else.
bool parseSelection(const QString &text, Options &options);
// Parses "1", "2" or "both"; false for anything else.
bool parseDay(const QString &text, Options &options);

// Writes the PDF; on failure returns false with one German line in `error`, and no file (nor a
// changed mark) is left behind.
bool run(const Options &options, QString *error);

} // namespace CardExport
