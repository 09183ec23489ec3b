#pragma once

#include <QtGlobal>
#include <optional>

// A progress bar that follows a long walk moves in steps one can see, not once per item: at most
// MostSteps positions per walk, the first and the last always among them.
namespace ProgressSteps {

inline constexpr int MostSteps = 100;

// True when `position` (1 for the first item, `maximum` for the last) is one to show.
bool shows(int position, int maximum);

// Steps closer together in time than this are not all shown: the eye follows no faster, and
// every step shown costs a paint of the bar.
inline constexpr qint64 ShortestStepMs = 40;

// The steps of one walk of more than MostSteps items, paced in time as well: a step less than
// ShortestStepMs after the last one shown is left out. The first and the last position are
// always shown, and so is every item of a shorter walk.
class Pacer {
public:
    // `nowMs`: a clock in milliseconds that never goes back.
    bool shows(int position, int maximum, qint64 nowMs);

private:
    std::optional<qint64> m_lastShownMs;
};

} // namespace ProgressSteps
