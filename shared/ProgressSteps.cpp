#include "shared/ProgressSteps.h"

namespace ProgressSteps {

bool shows(int position, int maximum)
{
    if (position <= 1 || position >= maximum)
        return true;
    const int step = (maximum + MostSteps - 1) / MostSteps;
    return position % step == 0;
}

bool Pacer::shows(int position, int maximum, qint64 nowMs)
{
    // A walk short enough to show every item shows every item, however fast it goes.
    const bool end = position <= 1 || position >= maximum || maximum <= MostSteps;
    if (!ProgressSteps::shows(position, maximum) ||
        (!end && m_lastShownMs && nowMs - *m_lastShownMs < ShortestStepMs))
        return false;
    m_lastShownMs = nowMs;
    return true;
}

} // namespace ProgressSteps
