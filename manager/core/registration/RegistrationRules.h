#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The registration desk's rules that need no window.
namespace RegistrationRules {

// Leaving the name box: the first character and every character right after a blank become
// capitals; only a–z change (ö, é, digits stay as they are).
QString capitalizeName(const QString &text);
// Leaving the club box: only the first character, by the same a–z rule.
QString capitalizeFirst(const QString &text);

// The attendance code from the two day boxes: 1, 2 or 12; empty when neither is checked.
std::optional<int> attendanceCode(bool tag1, bool tag2);

// How the two day boxes stand.
struct DayBoxes {
    bool tag1 = true;
    bool tag2 = true;
    bool oneDay = false; // Tag1 fixed (checked, disabled, moved down), Tag2 hidden

    bool operator==(const DayBoxes &) const = default;
};
bool isOneDay(int dauer);
// The boxes of a fresh entry: both days, or only day 1 in a one-day tournament.
DayBoxes defaultDayBoxes(int dauer);
// The boxes for an archer being edited: his own days; a one-day tournament always has day 1.
DayBoxes dayBoxesFor(int dauer, int anwTage);

// What the entry panel holds when the user saves; an empty class or bow means none is selected.
struct Entry {
    QString name;
    QString verein;
    std::optional<QString> klasse;
    std::optional<QString> bogen;
    bool tag1 = false;
    bool tag2 = false;
};
// The first reason the entry cannot be saved, in the order the user is told: name, bow, class,
// days. Empty when it can be saved.
std::optional<QString> validationMessage(const Entry &entry);
// The last of those reasons: neither day is ticked.
QString noDayMessage();

// The position of `value` in `items`, searching from the last entry to the first; -1 when none
// matches. With `trimmed`, both sides are compared without surrounding blanks.
int indexFromLast(const QStringList &items, const QString &value, bool trimmed);

// Letters that move the grid to the nearest name: A–Z, a–z, Ä, Ö, Ü, ß, ä, ö, ü.
bool isJumpLetter(const QString &text);
// The row of the first name at or after `key` in name order, given the names in that order;
// the last row when every name sorts before it, -1 for an empty list.
int nearestNameRow(const QStringList &namesInOrder, const QString &key);
// The ID of the archer a letter key jumps to: the first one in name order whose name is at or
// after `key`, else the last one; empty when there is none.
std::optional<ArcherId> nearestNameArcher(QList<Archer> archers, const QString &key);

// "Anmeldungen (n)".
QString headerText(int count);

// Where the grid columns and the entry panel's controls go for a window `width` pixels wide.
struct Layout {
    int nameColumn = 0;
    int vereinColumn = 0;
    int nameLeft = 0, nameWidth = 0;
    int vereinLeft = 0, vereinWidth = 0;
    int klasseLeft = 0;
    int bogenLeft = 0;
    int abbrechenLeft = 0, loeschenLeft = 0, speichernLeft = 0;
    int tagLeft = 0; // Tag1, Tag2 and their label
};
inline constexpr int kLabel1Left = 8;
inline constexpr int kBoxWidth = 100; // Klasse, Bogen, the day boxes and the buttons
Layout layoutFor(int width);

} // namespace RegistrationRules
