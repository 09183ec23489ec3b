#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>

// The orders of the Schütze indexes. Lists are sorted in German alphabetical order without
// regard to case (Ä with A, ß with ss).
enum class ArcherOrder {
    Storage,
    ByName,
    ByWertung,
    ByBogen,
    ByKlasse,
    ByVerein,
    ByGruppe,
    ByAnwTage,
    ByID,
    BySchoner
};

namespace ArcherOrders {
QString indexName(ArcherOrder order); // "" for storage order
std::optional<ArcherOrder> fromIndexName(const QString &name);
void sort(QList<Archer> &archers, ArcherOrder order);
// Whether `a` comes before `b` in that order (for placing one archer into a sorted list).
bool less(const Archer &a, const Archer &b, ArcherOrder order);
// German, case-blind comparison of two names (negative, 0, positive).
int compareNames(const QString &a, const QString &b);
} // namespace ArcherOrders
