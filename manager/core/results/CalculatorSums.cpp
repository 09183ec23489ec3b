#include "manager/core/results/CalculatorSums.h"

namespace {
constexpr int kKill = 20;
constexpr int kLowestBodyHit = 15;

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
