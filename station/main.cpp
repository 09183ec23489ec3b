#include "station/StationApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return StationApp::runGruppeneinteilung(app);
}
