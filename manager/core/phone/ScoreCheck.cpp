#include "manager/core/phone/ScoreCheck.h"

#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QMap>
#include <QSet>
#include <QUuid>

namespace ScoreCheck {
namespace {

// What the entries say about one archer's day.
struct DayEntries {
    QMap<int, int> phoneValues; // target → the phone's latest value
    qint64 lastPhone = 0;       // arrival of the phone's latest entry
    std::optional<ScoreEntry> lastChoice;
};

QHash<QPair<ArcherId, int>, DayEntries> byDay(const QList<ScoreEntry> &entries)
{
    QHash<QPair<ArcherId, int>, DayEntries> days;
    for (const ScoreEntry &e : entries) {
        DayEntries &d = days[{e.archer, e.tag}];
        if (e.source == ScoreEntry::Source::Phone && e.nr) {
            d.phoneValues.insert(*e.nr, e.wert);
            d.lastPhone = e.rowId;
        } else if (e.source == ScoreEntry::Source::Desk && !e.nr) {
            d.lastChoice = e;
        }
    }
    return days;
}

int sum(const QMap<int, int> &values)
{
    int s = 0;
    for (int v : values)
        s += v;
    return s;
}

std::optional<Difference> differenceOf(const Archer &a, int day, const DayEntries &d)
{
    if (d.phoneValues.isEmpty())
        return std::nullopt;
    const Difference diff{a.id, day, sum(d.phoneValues), day == 2 ? a.punkte2 : a.punkte1};
    if (diff.phone == diff.card)
        return std::nullopt;
    // A choice made after the phone's last entry, of the total the row still holds, settles it.
    if (d.lastChoice && d.lastChoice->rowId > d.lastPhone && d.lastChoice->wert == diff.card)
        return std::nullopt;
    return diff;
}

} // namespace

QString Difference::text() const
{
    return QStringLiteral("Handy: %1, Karte: %2").arg(phone).arg(card);
}

QList<Difference> open(TournamentFile &file)
{
    QList<Difference> list;
    if (!PhoneScoringTables::exist(file.db()))
        return list;
    const auto days = byDay(PhoneScoringTables::entries(file.db()));
    if (days.isEmpty())
        return list;
    for (const Archer &a : file.archers(ArcherOrder::ByName))
        for (int day = 1; day <= 2; ++day) {
            const auto it = days.constFind({a.id, day});
            if (it == days.cend())
                continue;
            if (const std::optional<Difference> diff = differenceOf(a, day, *it))
                list << *diff;
        }
    return list;
}

QHash<ArcherId, QList<Difference>> openByArcher(TournamentFile &file)
{
    QHash<ArcherId, QList<Difference>> map;
    for (const Difference &d : open(file))
        map[d.archer] << d;
    return map;
}

QList<Difference> openOf(TournamentFile &file, ArcherId archer)
{
    QList<Difference> list;
    if (!PhoneScoringTables::exist(file.db()))
        return list;
    const std::optional<Archer> a = file.archer(archer);
    if (!a)
        return list;
    for (int day = 1; day <= 2; ++day) {
        const auto days = byDay(PhoneScoringTables::entries(file.db(), archer, day));
        if (const std::optional<Difference> diff = differenceOf(*a, day, days.value({archer, day})))
            list << *diff;
    }
    return list;
}

void settle(TournamentFile &file, ArcherId archer, int day, int value, const QDateTime &now)
{
    file.db().transaction([&] {
        const std::optional<Archer> a = file.archer(archer);
        if (!a)
            throw StoreError(
                QStringLiteral("Der Teilnehmer mit der Nummer %1 ist nicht mehr angemeldet.")
                    .arg(archer));
        const DayEntries d =
            byDay(PhoneScoringTables::entries(file.db(), archer, day)).value({archer, day});
        const int phone = sum(d.phoneValues);
        const int card = day == 2 ? a->punkte2 : a->punkte1;
        if (value != phone && value != card)
            throw StoreError(QStringLiteral("%1 Punkte sind weder der Wert des Handys (%2) noch "
                                            "der der Karte (%3).")
                                 .arg(value)
                                 .arg(phone)
                                 .arg(card));
        if (value == phone && value != card) {
            QList<TargetPoints> rows =
                ResultsStore::openTargetRows(file, archer, file.settings().anzZiele);
            for (TargetPoints &row : rows) {
                std::optional<int> &cell = day == 2 ? row.tag2 : row.tag1;
                const auto it = d.phoneValues.constFind(row.nr);
                const std::optional<int> wanted =
                    it == d.phoneValues.cend() ? std::nullopt : std::optional<int>(*it);
                if (cell != wanted) {
                    cell = wanted;
                    ResultsStore::saveTargetRow(file, row);
                }
            }
            ResultsStore::takeOver(file, archer, CalculatorSums::of(rows), EnteredDays::of(rows));
        }
        PhoneScoringTables::addEntry(
            file.db(), ScoreEntry{QUuid::createUuid().toString(QUuid::WithoutBraces), archer, day,
                                  std::nullopt, value, now, ScoreEntry::Source::Desk,
                                  QStringLiteral("Turnierrechner")});
    });
}

QString openNote(int archers)
{
    if (archers <= 0)
        return {};
    if (archers == 1)
        return QStringLiteral("Bei 1 Schützen weichen Handy und Karte voneinander ab.");
    return QStringLiteral("Bei %1 Schützen weichen Handy und Karte voneinander ab.").arg(archers);
}

} // namespace ScoreCheck
