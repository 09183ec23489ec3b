/*
 * Orders archers by a chosen key and translates between an order and the name of its index.
 * Sorting a whole list and placing a single archer both go through the same comparison, so a list
 * stays consistent when one archer is inserted. Storage order is the exception: sorting leaves the
 * list untouched, while a single comparison falls back to the id.
 */
#include "manager/store/ArcherOrder.h"

#include <QCollator>
#include <algorithm>

namespace ArcherOrders {
namespace {

const QCollator &collator()
{
    // Built on the first call and then shared. With numeric mode off, digits compare as
    // characters, so "10" comes before "2".
    static const QCollator c = [] {
        QCollator col(QLocale(QLocale::German, QLocale::Germany));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

// Empty values sort first, as an ascending index puts them.
template <typename T> int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    // When a side is empty only presence counts: empty against 3 gives 0 - 1 = -1, and two empty
    // values give 0. Neither is dereferenced.
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

template <typename T> int compareValue(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compare(const Archer &a, const Archer &b, ArcherOrder order)
{
    switch (order) {
    case ArcherOrder::Storage:
    case ArcherOrder::ByID:
        return compareValue(a.id, b.id);
    case ArcherOrder::ByName:
        if (int c = compareNames(a.name, b.name))
            return c;
        return compareOptional(a.gruppe, b.gruppe);
    case ArcherOrder::ByWertung:
        // The arguments are swapped to sort descending: 300 against 250 compares 250 with 300,
        // gives -1 and puts 300 first.
        if (int c = compareValue(b.wertung, a.wertung))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::ByBogen:
        if (int c = compareNames(a.bogen, b.bogen))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::ByKlasse:
        if (int c = compareNames(a.klasse, b.klasse))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::ByVerein:
        if (int c = compareNames(a.verein, b.verein))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::ByGruppe:
        if (int c = compareOptional(a.gruppe, b.gruppe))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::ByAnwTage:
        if (int c = compareValue(a.anwTage, b.anwTage))
            return c;
        return compareNames(a.name, b.name);
    case ArcherOrder::BySchoner:
        // Ascending, unlike ByWertung, and without the name as second key.
        return compareValue(a.wertung, b.wertung);
    }
    return 0;
}

struct Name {
    ArcherOrder order;
    const char *index;
};
// Storage has no entry, so indexName falls through to the empty string and fromIndexName handles
// the empty name before searching.
constexpr Name kNames[] = {
    {ArcherOrder::ByName, "ByName"},       {ArcherOrder::ByWertung, "ByWertung"},
    {ArcherOrder::ByBogen, "ByBogen"},     {ArcherOrder::ByKlasse, "ByKlasse"},
    {ArcherOrder::ByVerein, "ByVerein"},   {ArcherOrder::ByGruppe, "ByGruppe"},
    {ArcherOrder::ByAnwTage, "ByAnwTage"}, {ArcherOrder::ByID, "ByID"},
    {ArcherOrder::BySchoner, "BySchoner"}};

} // namespace

int compareNames(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

QString indexName(ArcherOrder order)
{
    for (const Name &n : kNames)
        if (n.order == order)
            return QString::fromLatin1(n.index);
    return {};
}

// An unknown name gives nullopt, which callers must keep apart from Storage. The match is
// case-sensitive.
std::optional<ArcherOrder> fromIndexName(const QString &name)
{
    if (name.isEmpty())
        return ArcherOrder::Storage;
    for (const Name &n : kNames)
        if (name == QLatin1String(n.index))
            return n.order;
    return std::nullopt;
}

bool less(const Archer &a, const Archer &b, ArcherOrder order)
{
    return compare(a, b, order) < 0;
}

void sort(QList<Archer> &archers, ArcherOrder order)
{
    if (order == ArcherOrder::Storage)
        return;
    // Stable, so archers that compare equal keep their previous relative order.
    std::stable_sort(archers.begin(), archers.end(), [order](const Archer &a, const Archer &b) {
        return compare(a, b, order) < 0;
    });
}

} // namespace ArcherOrders
