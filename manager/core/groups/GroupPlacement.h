#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <optional>

class TournamentFile;

// Which list of the group board an archer stands in, and how the lists are named.
namespace GroupPlacement {

// What the board needs of one archer.
struct BoardArcher {
    ArcherId id = 0;
    QString name;
    std::optional<int> gruppe;
};

// All archers of the tournament in storage order. Throws StoreError.
QList<BoardArcher> boardArchers(TournamentFile &file);

// The group whose list shows an archer: 1 … `groups`, or none for "Ohne Gruppe" (no group, 0,
// or a group the tournament no longer has).
std::optional<int> placedGroup(std::optional<int> gruppe, int groups);

// The list of group g is named "G" and the number; the no-group list is "G".
QString listName(std::optional<int> group);
// Reads the group back from a list's name: "G12" gives 12, "G" gives none.
std::optional<int> listGroup(const QString &name);

// "Ohne Gruppe (n / total)" above the no-group list.
QString noGroupCaption(int withoutGroup, int total);

} // namespace GroupPlacement
