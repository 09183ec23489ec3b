// Posts archers into a tournament file one at a time and reports each on stdout, so that a test
// can kill it at any moment and check what survived.
#include "manager/store/TournamentFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto file = TournamentFile::open(QString::fromLocal8Bit(argv[1]));
    for (int i = 1;; ++i) {
        Archer a;
        a.name = QStringLiteral("Schütze %1").arg(i);
        a.anwTage = 12;
        file->insertArcher(a);
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
