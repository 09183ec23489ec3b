#pragma once

class QApplication;

// Program start of the station: one instance per computer, the look, the window, the event loop.
namespace StationApp {
int runGruppeneinteilung(QApplication &app);
} // namespace StationApp
