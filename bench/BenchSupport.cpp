/*
 * Prepares the process the benchmarks run in and makes their tournament files. run() has to come
 * first: it sets g_dir, which folders() and tournamentWith() use to place files. That temporary
 * folder goes when run() returns, and its files with it.
 */
#include "bench/BenchSupport.h"

#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace BenchSupport {
namespace {
QTemporaryDir *g_dir = nullptr;
}

Folders folders()
{
    Folders f;
    f.program = QCoreApplication::applicationDirPath() + "/../bin/";
    f.data = g_dir->filePath("data/");
    f.config = g_dir->filePath("config/");
    f.createMissing();
    return f;
}

MainFormFixture::Options fixture()
{
    return {folders().program, true, false};
}

QString tournamentWith(const QString &name, int archers,
                       const std::function<void(Archer &, int)> &fill)
{
    const QString path = g_dir->filePath(name + QStringLiteral(".tm3"));
    // The name alone is the key: a later call with another count or `fill` gets the first file,
    // with whatever benchmarks have changed in it since.
    if (QFile::exists(path))
        return path;
    auto file = TournamentFile::createFromTemplate(folders().program + "Korvane.abs", path);
    TournamentSettings s;
    s.name = QStringLiteral("Benchmark");
    s.anzZiele = 56;
    file->saveSettings(s);
    file->db().transaction([&] {
        for (int i = 0; i < archers; ++i) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(i);
            a.anwTage = 12;
            // Archers 0 to 55 get groups 1 to 56 and archer 56 starts again at 1; `fill` runs
            // afterwards and may override this.
            a.gruppe = i % 56 + 1;
            if (fill)
                fill(a, i);
            file->insertArcher(a);
        }
    });
    return path;
}

int run(int argc, char **argv)
{
    // Qt picks its platform when QApplication is constructed, so this must be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never a broadcast from a benchmark.
    qputenv("KORVANE_DISCOVERY_ADDRESS", "127.0.0.1");
    // Nor an update check against whatever server the user's settings name.
    qputenv("KORVANE_UPDATE_URL", "");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    Dialogs::Script script; // no dialog may block a benchmark
    Dialogs::install(&script);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Dialogs::install(nullptr);
    return 0;
}

} // namespace BenchSupport
