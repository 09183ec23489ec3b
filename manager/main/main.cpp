#include "manager/main/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> code = Startup::beforeApplication(arguments))
        return *code;
    QApplication app(argc, argv);
    return Startup::runKorvane(app, app.arguments());
}
