#pragma once

#include <QStringList>
#include <optional>

class QApplication;

// Program start of the station: one instance per computer, the look, the window, the event loop.
namespace StationApp {
// The station takes no arguments; only "--version" is answered, before any window exists.
std::optional<int> beforeApplication(const QStringList &arguments);
int runGruppeneinteilung(QApplication &app);
} // namespace StationApp
