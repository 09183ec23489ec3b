// Writes Gruppeneinteilung.abs into the folder given as argument.
#include "station/StationSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Exits with 2 on wrong usage, 1 when the template cannot be written and 0 on success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_station_template FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Makes missing parent folders too; a folder that already exists is no error.
    QDir().mkpath(dir.path());
    return TableSchema::writeTemplate(dir.filePath(QStringLiteral("Gruppeneinteilung.abs")),
                                      StationSchema::tables())
               ? 0
               : 1;
}
