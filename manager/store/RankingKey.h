#pragma once

#include <QtGlobal>
#include <optional>

// The value archers are ranked by: points, then kills, then body hits.
struct RankingKey {
    std::optional<int> punkteGes; // empty while the day points sum to 0
    double wertung = 0.0;

    static RankingKey compute(int punkte1, int punkte2, qint64 kill, qint64 koerper);
};
