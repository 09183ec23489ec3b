// Opening a tournament of 2,000 archers up to the enabled main window, and the start of the
// manager up to the shown main window.
#include "manager/main/Dialogs.h"
#include "manager/main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
QTemporaryDir *g_dir = nullptr;

Folders folders()
{
    Folders f;
    f.program = QCoreApplication::applicationDirPath() + "/../bin/";
    f.data = g_dir->filePath("data/");
    f.config = g_dir->filePath("config/");
    f.createMissing();
    return f;
}

QString tournamentWith(int archers)
{
    const QString path = g_dir->filePath(QStringLiteral("t%1.tm3").arg(archers));
    if (QFile::exists(path))
        return path;
    QFile::copy(folders().program + "Korvane.abs", path);
    auto file = TournamentFile::open(path);
    TournamentSettings s;
    s.name = QStringLiteral("Benchmark");
    s.anzZiele = 56;
    file->saveSettings(s);
    file->db().transaction([&] {
        for (int i = 0; i < archers; ++i) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(i);
            a.anwTage = 12;
            a.gruppe = i % 56 + 1;
            file->insertArcher(a);
        }
    });
    return path;
}

void BM_OpenTournament(benchmark::State &state)
{
    const QString path = tournamentWith(int(state.range(0)));
    TMainForm form(folders());
    form.openConfig(nullptr);
    form.show();
    for (auto _ : state) {
        form.setPendingFile(path);
        form.FileOpen1Execute();
        if (!form.tournament())
            state.SkipWithError("not opened");
        state.PauseTiming();
        form.SchliessenBTNClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTournament)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_StartManager(benchmark::State &state)
{
    for (auto _ : state) {
        TMainForm form(folders());
        form.openConfig(nullptr);
        form.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartManager)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    Dialogs::Script script; // no dialog may block a benchmark
    Dialogs::install(&script);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
