#include "manager/core/phone/ScoreCheck.h"

#include "manager/core/results/DayRecord.h"
#include "manager/core/results/DayTotals.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/TournamentFile.h"

namespace ScoreCheck {
namespace {

using DayKey = QPair<ArcherId, int>;

QHash<DayKey, DayRecord> byDay(const QList<ScoreEntry> &entries)
{
    QHash<DayKey, DayRecord> days;
    for (const ScoreEntry &e : entries)
        days[{e.archer, e.tag}].add(e);
    return days;
}

// Adds the archer's marks of one day. A total in his row that the entries do not account for
// (typed before they were kept) counts as the card's, as it will when the next entry arrives.
void addDay(ArcherStatus &status, const ResultRow &a, int day, DayRecord record)
{
    const ArcherId id = a.archer.id;
    const std::optional<int> stored = day == 2 ? a.punkte2 : a.punkte1;
    if (record.storedIsCard(stored, false))
        record.add(ScoreEntry{
            {}, id, day, std::nullopt, *stored, {}, ScoreEntry::Source::Card, DayRecord::kFile});
    if (record.open())
        status.differences << Difference{id, day, record.phoneSum(), *record.card()};
    if (record.awaitingCard())
        status.awaitingCard << day;
}

ArcherStatus statusOfArcher(const ResultRow &a, const QHash<DayKey, DayRecord> &days)
{
    ArcherStatus status;
    for (int day = 1; day <= 2; ++day) {
        const auto it = days.constFind({a.archer.id, day});
        if (it != days.cend())
            addDay(status, a, day, *it);
    }
    return status;
}

// Every archer with his day totals as stored (an empty one stays empty), by name.
QList<ResultRow> archers(TournamentFile &file)
{
    return ResultsStore::rows(file, {}, ArcherOrder::ByName);
}

// Calls `each` with the number and the status of every archer the check has something to say
// about, in name order.
template <typename Each> void forEachStatus(TournamentFile &file, Each each)
{
    if (!PhoneScoringTables::exist(file.db()))
        return;
    const QHash<DayKey, DayRecord> days = byDay(PhoneScoringTables::entries(file.db()));
    if (days.isEmpty())
        return;
    for (const ResultRow &a : archers(file))
        if (ArcherStatus status = statusOfArcher(a, days); !status.isEmpty())
            each(a.archer.id, std::move(status));
}

} // namespace

QString Difference::text() const
{
    return QStringLiteral("Handy: %1, Karte: %2").arg(phone).arg(card);
}

QHash<ArcherId, ArcherStatus> statusByArcher(TournamentFile &file)
{
    QHash<ArcherId, ArcherStatus> map;
    forEachStatus(file,
                  [&](ArcherId id, ArcherStatus status) { map.insert(id, std::move(status)); });
    return map;
}

ArcherStatus statusOf(TournamentFile &file, ArcherId archer)
{
    if (!PhoneScoringTables::exist(file.db()))
        return {};
    const std::optional<ResultRow> a = ResultsStore::row(file, archer);
    if (!a)
        return {};
    QHash<DayKey, DayRecord> days;
    for (int day = 1; day <= 2; ++day)
        days.insert({archer, day}, DayTotals::record(file, archer, day));
    return statusOfArcher(*a, days);
}

QList<Difference> open(TournamentFile &file)
{
    QList<Difference> list;
    forEachStatus(file, [&](ArcherId, const ArcherStatus &status) { list << status.differences; });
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
    return statusOf(file, archer).differences;
}

void settle(TournamentFile &file, ArcherId archer, int day, int value, const QDateTime &now)
{
    DayTotals::settle(file, archer, day, value, now);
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
