#include "manager/main/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return Startup::runKorvane(app, app.arguments());
}
