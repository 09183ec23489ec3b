/*
 * Computes captions, limits and list positions from plain values and keeps no state. A typed
 * number of targets is first limited by effectiveTargets() and then raised by applyTargetCount()
 * to the number of names. sortedPosition() and sorted() both rely on ArcherOrders::compareNames(),
 * so inserting and sorting agree.
 */
#include "manager/core/settings/SettingsRules.h"

#include "manager/store/ArcherOrder.h"

#include <QtGlobal>
#include <algorithm>

namespace SettingsRules {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString proposedFileName(const QString &name, int year)
{
    if (isBlank(name))
        return QStringLiteral("Turnier %1.tm3").arg(year);
    return name + QStringLiteral(".tm3");
}

QString countCaption(int entries, int targets)
{
    return QStringLiteral("Ziele: (%1 von max. %2)").arg(entries).arg(targets);
}

QString positionCaption(int position, int entries)
{
    return QStringLiteral("Ziel: %1 von %2").arg(position).arg(entries);
}

int effectiveTargets(std::optional<int> typed)
{
    if (!typed || *typed < 1)
        return 1;
    return qMin(*typed, kMostTargets);
}

TargetCount applyTargetCount(std::optional<int> typed, int entries)
{
    // Asked of the typed number, since the limited value can no longer tell 56 from 60.
    const bool aboveMost = typed && *typed > kMostTargets;
    TargetCount r{effectiveTargets(typed), true, aboveMost, aboveMost};
    // With 12 names, a typed 5 becomes 12 and the field is rewritten; a typed 12 only stops
    // further names. Without names this is never entered, as the value is at least 1.
    if (entries >= r.value) {
        r.zielEnabled = false;
        r.value = entries;
        r.rewrite = r.rewrite || typed != entries;
    }
    return r;
}

QString groupLossQuestion(int losing, int targets)
{
    const QString course =
        targets == 1 ? QStringLiteral("einem Ziel") : QStringLiteral("%1 Zielen").arg(targets);
    const QString who = losing == 1
                            ? QStringLiteral("verliert 1 Schütze seine Gruppe")
                            : QStringLiteral("verlieren %1 Schützen ihre Gruppe").arg(losing);
    return QStringLiteral("Mit %1 %2. Trotzdem speichern?").arg(course, who);
}

int sortedPosition(const QStringList &entries, const QString &text)
{
    int pos = 0;
    // `<=` steps past equal entries: "Anna" put into "Anna", "Bernd" gets position 1.
    while (pos < entries.size() && ArcherOrders::compareNames(entries.at(pos), text) <= 0)
        ++pos;
    return pos;
}

QStringList sorted(QStringList entries)
{
    const auto before = [](const QString &a, const QString &b) {
        return ArcherOrders::compareNames(a, b) < 0;
    };
    // The lists come from the file in order already: one pass tells.
    if (!std::is_sorted(entries.cbegin(), entries.cend(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    return entries;
}

} // namespace SettingsRules
