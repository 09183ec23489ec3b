/*
 * Passes the arguments to beforeApplication() and creates the QApplication only when that returns
 * no exit code.
 */
#include "station/StationApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> code = StationApp::beforeApplication(arguments))
        return *code;
    QApplication app(argc, argv);
    return StationApp::runGruppeneinteilung(app);
}
