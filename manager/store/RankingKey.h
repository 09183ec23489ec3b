#pragma once

#include "manager/store/Records.h"

#include <QtGlobal>
#include <optional>

// The value archers are ranked by: points, then kills, then body hits.
struct RankingKey {
    std::optional<int> punkteGes; // empty while the day points sum to 0
    double wertung = 0.0;

    static RankingKey compute(int punkte1, int punkte2, qint64 kill, qint64 koerper);
    // Wertung of a points total (0 while it is 0), for totals read at 64 bits.
    static double wertungOf(qint64 punkteGes, qint64 kill, qint64 koerper);
    // The key of an archer's points as they stand in his row.
    static RankingKey of(const Archer &a)
    {
        return compute(a.punkte1, a.punkte2, a.kill, a.koerper);
    }
};
