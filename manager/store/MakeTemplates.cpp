// Writes Korvane.abs and Korvane.cfg into the folder given as argument.
#include "manager/store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Builds the two empty-handed template databases from the table lists in Schema, making the folder
// first. Exit code 2 means a wrong argument count and 1 a failed template; the configuration
// template is not tried when the tournament one fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    const bool ok = TableSchema::writeTemplate(dir.filePath(QStringLiteral("Korvane.abs")),
                                               Schema::tables(Schema::Kind::Tournament)) &&
                    TableSchema::writeTemplate(dir.filePath(QStringLiteral("Korvane.cfg")),
                                               Schema::tables(Schema::Kind::Config));
    return ok ? 0 : 1;
}
