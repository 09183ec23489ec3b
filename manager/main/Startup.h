#pragma once

#include <QStringList>

class QApplication;

// Program start of the manager: German dialogs, one instance, the main window, the event loop.
namespace Startup {
// Loads Qt's own German texts (standard buttons, file dialogs).
void installGermanTranslation(QApplication &app);
int runKorvane(QApplication &app, const QStringList &arguments);
} // namespace Startup
