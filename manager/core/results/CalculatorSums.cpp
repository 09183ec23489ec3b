#include "manager/core/results/CalculatorSums.h"

namespace {
constexpr int kKill = 20;
constexpr int kLowestBodyHit = 15;

// The value one day keeps; notes in `replaced` when a sum takes the place of a typed total.
int takenDay(int day, int sum, bool entered, std::optional<int> stored, QStringList &replaced)
{
    if (!entered)
        return stored.value_or(sum);
    // A stored 0 is what an earlier take-over without values left, not a typed total.
    if (stored.value_or(0) != 0 && *stored != sum)
        replaced << QStringLiteral("Tag %1: %2 ersetzt durch %3").arg(day).arg(*stored).arg(sum);
    return sum;
}

void count(CalculatorSums &sums, std::optional<int> value)
{
    if (!value)
        return;
    if (*value == kKill)
        ++sums.kills;
    else if (*value >= kLowestBodyHit && *value < kKill)
        ++sums.bodyHits;
}
} // namespace

CalculatorSums CalculatorSums::of(const QList<TargetPoints> &rows)
{
    CalculatorSums sums;
    for (const TargetPoints &row : rows) {
        sums.day1 += row.tag1.value_or(0);
        sums.day2 += row.tag2.value_or(0);
        count(sums, row.tag1);
        count(sums, row.tag2);
    }
    sums.total = sums.day1 + sums.day2;
    return sums;
}

EnteredDays EnteredDays::of(const QList<TargetPoints> &rows)
{
    EnteredDays days;
    for (const TargetPoints &row : rows) {
        days.day1 = days.day1 || row.tag1.has_value();
        days.day2 = days.day2 || row.tag2.has_value();
    }
    return days;
}

TakenDays TakenDays::of(const CalculatorSums &sums, const EnteredDays &entered,
                        std::optional<int> stored1, std::optional<int> stored2)
{
    TakenDays days;
    days.punkte1 = takenDay(1, sums.day1, entered.day1, stored1, days.replaced);
    days.punkte2 = takenDay(2, sums.day2, entered.day2, stored2, days.replaced);
    return days;
}
