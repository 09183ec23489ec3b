#include "shared/SingleInstance.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SingleInstance instance(QStringLiteral("Gruppeneinteilung"));
    if (!instance.acquire())
        return 0;
    QLabel label(QStringLiteral("Warte auf Serververbindung..."));
    label.setWindowTitle(QStringLiteral("Gruppeneinteilung"));
    label.show();
    return app.exec();
}
