#pragma once

#include "manager/store/ArcherFilter.h"
#include "manager/store/ArcherOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The evaluation desk's rules that need no window: the three modes, the selectors, the titles
// and the numbering of places.
namespace EvaluationRules {

enum class Mode { Overview, Ranking, Schoner };

// What a mode does to Platz of the archers in its view.
enum class PlatzAction { Empty, Number, Keep };

// A selector as it stands: index -1 = nothing selected, 0 = "Alle".
struct Selector {
    int index = -1;
    QString text;
};

inline const QString kAlle = QStringLiteral("Alle");

// The entries of a selector: "Alle", then the tournament's classes or bows.
QStringList selectorItems(const QStringList &entries);
// The value a selector asks for; none for "Alle" and for no selection.
std::optional<QString> selectedValue(const Selector &selector);

// Archers of the chosen class and bow; no condition for "Alle" or no selection.
ArcherFilter rankingFilter(const Selector &klasse, const Selector &bogen);
// Archers who scored on day 1, and in a two-day tournament on day 2 as well.
ArcherFilter schonerFilter(int dauer);

// Everything a mode sets, as the table of modes gives it.
struct ModeSetup {
    Mode mode = Mode::Overview;
    ArcherOrder order = ArcherOrder::ByName;
    ArcherFilter filter;
    PlatzAction platz = PlatzAction::Empty;
    bool platzColumn = false;  // grid column Platz
    QString heading;           // of the printed list
    QString classLine;         // of the printed list
    bool placeAndKill = false; // place and kill columns of the printed list
    bool firstPageOnly = false;
    QString titleText; // inside the parentheses of the title bar
};
// Selectors are ignored outside ranking mode (they are cleared there).
ModeSetup setupFor(Mode mode, const QString &tournamentName, int dauer, const Selector &klasse,
                   const Selector &bogen);

// "Auswertung (…)" without the preview, "Vorschau (…)" with it.
QString title(const QString &titleText, bool preview);
// The class line of a printed ranking: only what was chosen, "Damen", "Langbogen" or
// "Damen – Langbogen"; empty when neither was ("Alle" or no selection).
QString classLine(const Selector &klasse, const Selector &bogen);
// Whether day 2 shows in the grid and the day cells print in the lists: two-day tournaments only.
bool showsDayTwo(int dauer);

// The desk's note on the archers of a list whose points cannot be right, for the window only:
// "Unplausible Punkte: 2 Schützen (Ast, Bea; Zorn, Ute)", at most three names; empty for none.
QString implausibleNote(const QStringList &names);

// Standard competition places along a list ordered by ranking key: equal keys (compared
// exactly) share a place and the next key gets its position, 1, 2, 2, 4.
QList<int> places(const QList<double> &wertungenInOrder);

} // namespace EvaluationRules
