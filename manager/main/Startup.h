#pragma once

#include "manager/main/CommandLine.h"

#include <QStringList>

class QApplication;
struct Folders;

// Program start of the manager: German dialogs, one instance, the main window, the event loop.
namespace Startup {
// Loads Qt's own German texts (standard buttons, file dialogs).
void installGermanTranslation(QApplication &app);
int runKorvane(QApplication &app, const QStringList &arguments);
// Before the application exists, for a run that shows no window: the offscreen platform, so that
// no display is needed, and no messages of Qt's own, so that the output holds only the program's.
void prepareWithoutWindow();
// Part of the above: memory freed while pages are written is kept for the next page.
void keepFreedMemory();
// "--demo": writes the demo tournament, asking before an existing file is replaced, and returns
// the file to open: the new demo, or the file that was kept; empty when there is none.
QString prepareDemo(const CommandLine::Parsed &line, const Folders &folders,
                    const QString &templatePath);
} // namespace Startup
