/*
 * Starts the program; a run without a window is prepared before QApplication is constructed.
 */
#include "manager/main/CommandLine.h"
#include "manager/main/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (CommandLine::runsWithoutWindow(argc, argv))
        Startup::prepareWithoutWindow();
    QApplication app(argc, argv);
    return Startup::runKorvane(app, app.arguments());
}
