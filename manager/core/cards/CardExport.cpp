/*
 * Turns command line choices into a PDF of score cards. The parse functions fill the options;
 * run() checks them, opens the tournament file and hands it to runOn(), which settles the open
 * choices, plans the steps and prints them. A refusal returns false with a German message in
 * *error, so run() needs a valid pointer there.
 */
#include "manager/core/cards/CardExport.h"

#include "manager/core/cards/CardComposer.h"
#include "manager/core/cards/CardPrintRun.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/print/PrintSink.h"
#include "manager/store/OutputGuard.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QFileInfo>
#include <algorithm>

namespace CardExport {

using CardRules::Selection;

// Accepts "all", "grouped", "new" or "group=N" with N from 1: "group=3" sets Group and 3, while
// "group=0", "group=" and "group=x" fail. A failure leaves the options as they were.
bool parseSelection(const QString &text, Options &options)
{
    if (text == QLatin1String("all"))
        options.selection = Selection::All;
    else if (text == QLatin1String("grouped"))
        options.selection = Selection::Grouped;
    else if (text == QLatin1String("new"))
        options.selection = Selection::New;
    else if (text.startsWith(QLatin1String("group="))) {
        bool ok = false;
        const int group = text.mid(6).toInt(&ok);
        if (!ok || group < 1)
            return false;
        options.selection = Selection::Group;
        options.group = group;
    } else {
        return false;
    }
    return true;
}

bool parseDay(const QString &text, Options &options)
{
    if (text == QLatin1String("1"))
        options.day = CardRules::FirstDay;
    else if (text == QLatin1String("2"))
        options.day = CardRules::SecondDay;
    else if (text == QLatin1String("both"))
        options.day = CardRules::BothDays;
    else
        return false;
    return true;
}

namespace {
// The cards are composed from the file opened for reading; only a run that clears marks opens it
// for writing, and a file that cannot take them prints nothing.
bool runOn(std::unique_ptr<TournamentFile> file, const Options &options, QString *error)
{
    if (!file->hasSettings()) {
        *error = QStringLiteral("„%1“ enthält keine Turniereinstellungen.")
                     .arg(QFileInfo(options.tournament).fileName());
        return false;
    }
    const TournamentSettings tournament = file->settings();
    if (const QString problem = CardRules::targetCountProblem(tournament.anzZiele);
        !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QList<Archer> archers = file->archers(ArcherOrder::ByGruppe);

    // Selection and day left out by the caller are derived from the archers and the tournament's
    // length.
    CardRules::RunChoice choice;
    choice.selection = options.selection.value_or(CardRules::openingSelection(archers));
    choice.group = options.group;
    choice.day = options.day.value_or(CardRules::openingDay(tournament.dauer, archers));
    choice.noName = options.blank;
    // Checked after the default is filled in, so it covers a derived day too; "2" and "both" pass
    // only when dauer is 2.
    if (tournament.dauer != 2 && choice.day != CardRules::FirstDay) {
        *error = QStringLiteral("Das Turnier dauert nur einen Tag.");
        return false;
    }
    const QList<Archer> selected = CardRules::select(archers, choice.selection, choice.group);
    // A blank card needs no archer, so an empty group stops only a run with names.
    if (!choice.noName && choice.selection == Selection::Group && selected.isEmpty()) {
        *error = QStringLiteral("In Gruppe %1 ist kein Schütze.").arg(choice.group);
        return false;
    }
    const QList<CardRules::Step> steps = CardRules::plan(selected, choice);
    // Also true for an empty plan, so from here on at least one step prints.
    if (std::none_of(steps.begin(), steps.end(), [](const auto &s) { return s.print; })) {
        *error = QStringLiteral("Für diese Auswahl gibt es keine Schießkarten zu drucken.");
        return false;
    }

    // Cards that carry links to the scoring pages may make their groups' tokens.
    if (GroupAccesses::served() || std::any_of(steps.begin(), steps.end(), [](const auto &s) {
            return s.clearsMark && s.archer;
        })) {
        // The read-only file is closed before the same path is opened for writing. Settings and
        // archers were read into locals above and outlive it. If the second open fails, file stays
        // null, so the catch has to return.
        file.reset();
        try {
            file = TournamentFile::open(options.tournament, TournamentFile::Use::Writable);
        } catch (const StoreError &e) {
            *error = QStringLiteral("Die Markierung „Neu hinzugefügte“ kann nicht gelöscht "
                                    "werden, daher wird nichts gedruckt. %1")
                         .arg(e.message());
            return false;
        }
    }

    TKReportFRM card;
    card.setTurniername(tournament.name);
    card.setNoName(options.blank);
    card.setFooterLine(PrintLookStore::footerLine());
    Print::PdfSink sink(options.pdf, TKReportFRM::title());
    // All cards go into one PDF, so the marks wait for the end of the run instead of falling card
    // by card.
    CardPrintRun run(*file, tournament, card, sink, steps, options.copies,
                     CardPrintRun::Marks::AtTheEnd);
    run.setPrintingDay(options.printingDay);
    // Takes the settled day, since options.day may be unset.
    run.setPhoneLinks(choice.day);
    if (!run.run()) {
        *error = run.error();
        return false;
    }
    return true;
}
} // namespace

bool run(const Options &options, QString *error)
{
    if (!QFileInfo(options.tournament).isFile()) {
        *error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(options.tournament);
        return false;
    }
    if (options.copies < 1 || options.copies > 99) {
        *error = QStringLiteral("Exemplare: 1 bis 99.");
        return false;
    }
    // An empty answer means the PDF path is acceptable; this is settled before the tournament file
    // is opened.
    if (const QString refused = OutputGuard::problem(options.pdf, options.tournament);
        !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    // Catches store errors from the first open and from the reads in runOn(); a failed reopening
    // for writing is reported there with its own text.
    try {
        return runOn(TournamentFile::open(options.tournament, TournamentFile::Use::ReadOnly),
                     options, error);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
}

} // namespace CardExport
