#pragma once

// A progress bar that follows a long walk moves in steps one can see, not once per item: at most
// MostSteps positions per walk, the first and the last always among them.
namespace ProgressSteps {

inline constexpr int MostSteps = 100;

// True when `position` (1 for the first item, `maximum` for the last) is one to show.
bool shows(int position, int maximum);

} // namespace ProgressSteps
