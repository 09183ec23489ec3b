#pragma once

#include "manager/store/Folders.h"
#include "manager/store/Records.h"
#include "tests/support/MainFormFixture.h"

#include <QString>
#include <functional>

// What the manager's benchmarks share: a temporary home, tournaments of many archers, and a
// main() that runs offscreen with every dialog answered and discovery kept on loopback.
namespace BenchSupport {
// Data and config folders in the benchmark's temporary folder; the templates beside the programs.
Folders folders();
// How a benchmark's manager is set up: the templates beside the programs, and the dialogs left
// to the answers run() gives.
MainFormFixture::Options fixture();
// A tournament file of `archers` archers named "Schütze i" (56 targets); `fill` may change each
// archer before he is written. Made once per name.
QString tournamentWith(const QString &name, int archers,
                       const std::function<void(Archer &, int)> &fill = {});
int run(int argc, char **argv);
} // namespace BenchSupport
