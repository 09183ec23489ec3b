#pragma once

#include <QStringList>
#include <optional>

class QApplication;
struct CommandLine;
struct Folders;

// Program start of the manager: German dialogs, one instance, the main window, the event loop.
namespace Startup {
// Loads Qt's own German texts (standard buttons, file dialogs).
void installGermanTranslation(QApplication &app);
// What can be answered before the application object exists (the version) is answered here,
// with the exit code; a run without a window and without a display is pointed at the offscreen
// platform.
std::optional<int> beforeApplication(const QStringList &arguments);
int runKorvane(QApplication &app, const QStringList &arguments);
// "--demo": writes the demo tournament, asking before an existing file is replaced, and returns
// the file to open: the new demo, or the file that was kept; empty when there is none.
QString prepareDemo(const CommandLine &line, const Folders &folders, const QString &templatePath);
} // namespace Startup
