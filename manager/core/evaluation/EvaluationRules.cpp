/*
 * Decides what each evaluation mode shows and how, as plain values without touching a window or
 * the file. A mode and the two selectors go in, and a setup with order, filter, place handling and
 * texts comes out. All use of a selector's value as a condition or in the class line runs through
 * one function, which settles what counts as no choice. The numbering of places and the note on
 * doubtful points work on lists the caller has already put in order.
 */
#include "manager/core/evaluation/EvaluationRules.h"

namespace EvaluationRules {

QStringList selectorItems(const QStringList &entries)
{
    // "Alle" has to stay first: selectedValue takes index 0 for no restriction.
    return QStringList{kAlle} + entries;
}

std::optional<QString> selectedValue(const Selector &selector)
{
    // The index decides, not the text, so a class that is itself named "Alle" can still be chosen
    // from its own place in the list.
    if (selector.index <= 0)
        return std::nullopt;
    // Archers keep their class and bow without surrounding blanks; a list entry with blanks
    // must still find them.
    return selector.text.trimmed();
}

ArcherFilter rankingFilter(const Selector &klasse, const Selector &bogen)
{
    ArcherFilter filter;
    if (const auto k = selectedValue(klasse))
        filter << ArcherCondition{QStringLiteral("Klasse"), ArcherCondition::Op::Equal, *k};
    if (const auto b = selectedValue(bogen))
        filter << ArcherCondition{QStringLiteral("Bogen"), ArcherCondition::Op::Equal, *b};
    return filter;
}

ArcherFilter schonerFilter(int dauer)
{
    ArcherFilter filter{{QStringLiteral("Punkte1"), ArcherCondition::Op::Greater, 1}};
    if (dauer == 2)
        filter << ArcherCondition{QStringLiteral("Punkte2"), ArcherCondition::Op::Greater, 1};
    return filter;
}

ModeSetup setupFor(Mode mode, const QString &tournamentName, int dauer, const Selector &klasse,
                   const Selector &bogen)
{
    // Starts from the defaults of ModeSetup; a case sets only what differs. Overview thus keeps an
    // empty filter and leaves out the place column.
    ModeSetup s;
    s.mode = mode;
    switch (mode) {
    case Mode::Overview:
        s.order = ArcherOrder::ByName;
        s.platz = PlatzAction::Empty;
        s.heading = QStringLiteral("Punkteübersicht ") + tournamentName;
        s.titleText = QStringLiteral("Punkteübersicht");
        break;
    case Mode::Ranking:
        s.order = ArcherOrder::ByWertung;
        s.filter = rankingFilter(klasse, bogen);
        s.platz = PlatzAction::Number;
        s.platzColumn = true;
        s.heading = QStringLiteral("Ergebnis ") + tournamentName;
        s.classLine = classLine(klasse, bogen);
        s.placeAndKill = true;
        // Uses the selector texts as they stand, unlike the class line: "Alle" with "LB" gives
        // "Alle LB" here but only "LB" there.
        s.titleText = klasse.text + QLatin1Char(' ') + bogen.text;
        break;
    case Mode::Schoner:
        s.order = ArcherOrder::BySchoner;
        s.filter = schonerFilter(dauer);
        s.platz = PlatzAction::Keep;
        s.heading = QStringLiteral("Scheibenschoner ") + tournamentName;
        s.firstPageOnly = true;
        s.titleText = QStringLiteral("Scheibenschonerliste");
        break;
    }
    return s;
}

QString title(const QString &titleText, bool preview)
{
    return (preview ? QStringLiteral("Vorschau (") : QStringLiteral("Auswertung (")) + titleText +
           QLatin1Char(')');
}

QString classLine(const Selector &klasse, const Selector &bogen)
{
    QStringList chosen;
    for (const Selector *s : {&klasse, &bogen})
        if (const auto value = selectedValue(*s))
            chosen << *value;
    return chosen.join(QStringLiteral(" – "));
}

bool showsDayTwo(int dauer)
{
    return dauer != 1;
}

QString implausibleNote(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    constexpr int kShown = 3;
    QStringList shown = names.mid(0, kShown);
    if (names.size() > kShown)
        shown << QStringLiteral("…");
    // Counts all names, not just those shown: five names give "5 Schützen" followed by three names
    // and "…".
    const QString who = names.size() == 1 ? QStringLiteral("1 Schütze")
                                          : QStringLiteral("%1 Schützen").arg(names.size());
    return QStringLiteral("Unplausible Punkte: %1 (%2)").arg(who, shown.join(QStringLiteral("; ")));
}

// Compares neighbours only, so equal keys must stand next to each other. For 310, 300, 300, 290
// the place moves to 2 at the second entry, stays for the third and jumps to 4 at the last,
// because a new key takes its position n + 1. An empty list gives an empty result.
QList<int> places(const QList<double> &wertungenInOrder)
{
    QList<int> result;
    result.reserve(wertungenInOrder.size());
    int place = 1;
    for (int n = 0; n < wertungenInOrder.size(); ++n) {
        // Exact comparison on purpose: keys are built by one rule, so equal results are equal
        // doubles, and 300.02 must never tie with 300.0199.
        if (n > 0 && wertungenInOrder.at(n) != wertungenInOrder.at(n - 1))
            place = n + 1;
        result << place;
    }
    return result;
}

} // namespace EvaluationRules
