#include "shared/ProgressSteps.h"

namespace ProgressSteps {

bool shows(int position, int maximum)
{
    if (position <= 1 || position >= maximum)
        return true;
    const int step = (maximum + MostSteps - 1) / MostSteps;
    return position % step == 0;
}

} // namespace ProgressSteps
