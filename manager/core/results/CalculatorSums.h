#pragma once

#include "manager/store/RankingKey.h"
#include "manager/store/Records.h"

#include <QList>
#include <QStringList>
#include <optional>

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

// Which days hold at least one per-target value.
struct EnteredDays {
    bool day1 = false;
    bool day2 = false;

    static EnteredDays of(const QList<TargetPoints> &rows);
    bool operator==(const EnteredDays &) const = default;
};

// The day values "Übernehmen" leaves in an archer's row. A day with per-target values takes
// their sum; a day without any keeps the total stored in the row (typed as a day total), and
// only an empty day takes its sum of 0. `replaced` names every typed total a sum took the place
// of ("Tag 1: 412 ersetzt durch 410").
struct TakenDays {
    int punkte1 = 0;
    int punkte2 = 0;
    QStringList replaced;

    static TakenDays of(const CalculatorSums &sums, const EnteredDays &entered,
                        std::optional<int> stored1, std::optional<int> stored2);
};
