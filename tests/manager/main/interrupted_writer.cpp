// Begins a save of a tournament file as a desk does and stops in the middle of it: a new name,
// every archer's points and thousands of new archers, so many that the engine has written changed
// pages into the file before the save could end. Says "mitten" and waits to be killed.
#include "manager/store/TournamentFile.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto file = TournamentFile::open(QString::fromLocal8Bit(argv[1]));
    // A page cache this small sends changed pages into the file long before the save ends.
    file->db().exec(QStringLiteral("PRAGMA cache_size = 10"));
    file->db().transaction([&] {
        TournamentSettings s = file->settings();
        s.name = QStringLiteral("Unterbrochen");
        file->saveSettings(s);
        for (const Archer &a : file->archers())
            file->writePoints(a.id, PointsWrite().punkte1(199));
        for (int i = 0; i < 3000; ++i) {
            Archer a;
            a.name = QStringLiteral("Neu %1").arg(i);
            a.klasse = QStringLiteral("Herren");
            a.bogen = QStringLiteral("LB");
            a.anwTage = 1;
            file->insertArcher(a);
        }
        std::printf("mitten\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    });
    return 1;
}
