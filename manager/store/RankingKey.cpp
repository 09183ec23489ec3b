/*
 * Adds up both days' points and derives the ranking value from them; a total of 0 gives an empty
 * key.
 */
#include "manager/store/RankingKey.h"

RankingKey RankingKey::compute(int punkte1, int punkte2, qint64 kill, qint64 koerper)
{
    const int sum = punkte1 + punkte2;
    if (sum == 0)
        return {};
    return {sum, wertungOf(sum, kill, koerper)};
}

double RankingKey::wertungOf(qint64 punkteGes, qint64 kill, qint64 koerper)
{
    if (punkteGes == 0)
        return 0.0;
    // For example, 150 points, 3 kills and 4 body hits give 150 + 0.03 + 0.0004 = 150.0304.
    return double(punkteGes) + double(kill) / 100.0 + double(koerper) / 10000.0;
}
