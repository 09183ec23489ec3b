#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The rules of the settings window that need no widget: file name proposal, the two captions of
// the targets box, the limits of the number of targets and the order of the sorted lists.
namespace SettingsRules {

// Most targets (and groups) a course may have.
inline constexpr int kMostTargets = 56;

// True when the text holds nothing but blanks.
bool isBlank(const QString &text);

// The file name the save dialog proposes for a new tournament: the typed name (untrimmed) plus
// ".tm3", or "Turnier <year>.tm3" while the name is blank.
QString proposedFileName(const QString &name, int year);

// "Ziele: (12 von max. 28)"
QString countCaption(int entries, int targets);
// "Ziel: 3 von 12"; `position` counts from 1.
QString positionCaption(int position, int entries);

// The number of targets the field stands for: empty or below 1 counts as 1, above the most
// targets as the most.
int effectiveTargets(std::optional<int> typed);

// What a change of the number of targets leads to.
struct TargetCount {
    int value;        // the number of targets afterwards
    bool zielEnabled; // another target name may be added
    bool rewrite;     // the field must be set to `value`
    bool selectText;  // the typed number was above the most: its text is selected
};
// The number of targets never falls below the number of target names: a value at or below
// the number of names is raised to it and no further name can be added.
TargetCount applyTargetCount(std::optional<int> typed, int entries);

// The question before a smaller number of targets takes `losing` archers out of their groups.
QString groupLossQuestion(int losing, int targets);

// Where `text` goes in a list kept in German alphabetical order without regard to case: after
// every entry that sorts before or equal to it.
int sortedPosition(const QStringList &entries, const QString &text);
// The entries in that order, entries that compare equal in their given order: what inserting
// them one by one at sortedPosition() gives, without its quadratic time on long lists.
QStringList sorted(QStringList entries);

} // namespace SettingsRules
