#pragma once

#include "manager/store/RankingKey.h"
#include "manager/store/Records.h"

#include <QList>

// The points calculator's sums over an archer's per-target rows. A value of 20 is a kill, 15 to
// 19 a body hit; both days count alike, an empty value counts as 0.
struct CalculatorSums {
    int day1 = 0;
    int day2 = 0;
    int total = 0;
    qint64 kills = 0;
    qint64 bodyHits = 0;

    static CalculatorSums of(const QList<TargetPoints> &rows);
    // The archer's ranking key for these sums.
    RankingKey rankingKey() const { return RankingKey::compute(day1, day2, kills, bodyHits); }

    bool operator==(const CalculatorSums &) const = default;
};
