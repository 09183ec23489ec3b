/*
 * Writes one list of a tournament as a PDF, controlled by options alone. run first checks the
 * combination of options and the paths, then opens the tournament read-only, resolves class and
 * bow against its settings and gives the composed list to a report. Teams take a branch of their
 * own with TMannschaftRPT; the other lists go through ResultList and TAuswertungRPT. A StoreError
 * thrown on the way ends like the other failures, as false with its message in error.
 */
#include "manager/core/evaluation/ListExport.h"

#include "manager/core/evaluation/ResultList.h"
#include "manager/core/evaluation/TAuswertungRPT.h"
#include "manager/core/evaluation/TMannschaftRPT.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/store/OutputGuard.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QFileInfo>

using namespace EvaluationRules;

namespace ListExport {
namespace {

// The selector entry `wanted` names, as the desk would stand on it.
std::optional<Selector> selectorFor(const std::optional<QString> &wanted,
                                    const QStringList &entries, const QString &what, QString *error)
{
    // No wish and an explicit "Alle" come to the same entry, the one at index 0.
    if (!wanted || *wanted == kAlle)
        return Selector{0, kAlle};
    // The search starts at 1 because index 0 is "Alle", handled above. Spaces around the text are
    // ignored in the comparison, but the selector gets the entry exactly as the list holds it.
    const QStringList items = selectorItems(entries);
    for (int i = 1; i < items.size(); ++i)
        if (items.at(i).trimmed() == wanted->trimmed())
            return Selector{i, items.at(i)};
    // The message names the entries the tournament does have, or "keine" when its list is empty.
    QStringList known;
    for (const QString &e : entries)
        known << QStringLiteral("„%1“").arg(e.trimmed());
    *error = QStringLiteral("Die %1 „%2“ gibt es in diesem Turnier nicht; bekannt sind: %3.")
                 .arg(what, *wanted,
                      known.isEmpty() ? QStringLiteral("keine") : known.join(QStringLiteral(", ")));
    return std::nullopt;
}

} // namespace

bool parseList(const QString &text, Options &options)
{
    // "teams" only sets the flag and leaves list as it was; run looks at teams first. An unknown
    // text leaves options unchanged.
    if (text == QLatin1String("overview"))
        options.list = Mode::Overview;
    else if (text == QLatin1String("ranking"))
        options.list = Mode::Ranking;
    else if (text == QLatin1String("schoner"))
        options.list = Mode::Schoner;
    else if (text == QLatin1String("teams"))
        options.teams = true;
    else
        return false;
    return true;
}

bool run(const Options &options, QString *error)
{
    // The option checks come before the file is touched, so a wrong combination is reported even
    // when the path is wrong as well.
    if (options.teams && options.klasse) {
        *error = QStringLiteral("--class gilt nicht für --list teams: eine Mannschaft zählt über "
                                "alle Klassen.");
        return false;
    }
    // Teams are exempt because they accept a bow; their class was already refused above.
    if (!options.teams && options.list != Mode::Ranking && (options.klasse || options.bogen)) {
        *error = QStringLiteral("--class und --bow gelten nur für --list ranking und teams.");
        return false;
    }
    if (!TeamRanking::validSize(options.teamSize)) {
        *error = QStringLiteral("Die Mannschaftsgröße ist %1 bis %2 Schützen, nicht %3.")
                     .arg(TeamRanking::kMinSize)
                     .arg(TeamRanking::kMaxSize)
                     .arg(options.teamSize);
        return false;
    }
    // isFile is also false for a directory, so that is refused before the store tries to open it.
    if (!QFileInfo(options.tournament).isFile()) {
        *error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(options.tournament);
        return false;
    }
    // An empty answer means there is no objection to the output path. The tournament is passed
    // along so that the two paths can be judged together.
    if (const QString refused = OutputGuard::problem(options.pdf, options.tournament);
        !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    try {
        auto file = TournamentFile::open(options.tournament, TournamentFile::Use::ReadOnly);
        if (!file->hasSettings()) {
            *error = QStringLiteral("„%1“ enthält keine Turniereinstellungen.")
                         .arg(QFileInfo(options.tournament).fileName());
            return false;
        }
        if (options.teams) {
            // Stays empty when no bow was given or "Alle" was asked for; only a named bow has to
            // exist in the settings.
            std::optional<QString> bogen;
            if (options.bogen && *options.bogen != kAlle) {
                const auto b = selectorFor(options.bogen, file->settings().bogen,
                                           QStringLiteral("Bogenklasse"), error);
                if (!b)
                    return false;
                bogen = b->text.trimmed();
            }
            TMannschaftRPT report;
            report.setLook(PrintLookStore::load());
            report.setList(TeamList::read(*file, options.teamSize, bogen));
            return report.printPdf(options.pdf, error);
        }
        // The overview and the Scheibenschoner list keep these default selectors; the check above
        // made sure that no class or bow was asked for with them.
        Selector klasse, bogen;
        if (options.list == Mode::Ranking) {
            const TournamentSettings settings = file->settings();
            const auto k =
                selectorFor(options.klasse, settings.klassen, QStringLiteral("Klasse"), error);
            if (!k)
                return false;
            const auto b =
                selectorFor(options.bogen, settings.bogen, QStringLiteral("Bogenklasse"), error);
            if (!b)
                return false;
            klasse = *k;
            bogen = *b;
        }
        TAuswertungRPT report;
        report.setLook(PrintLookStore::load());
        // The file is open read-only, so the variant that computes places without writing them is
        // needed here; compose would try to store them.
        report.setList(ResultList::composeUnwritten(*file, options.list, klasse, bogen));
        return report.printPdf(options.pdf, error);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
}

} // namespace ListExport
