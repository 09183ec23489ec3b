// Opening a tournament of 2,000 archers up to the enabled main window, and the start of the
// manager up to the shown main window.
#include "bench/BenchSupport.h"
#include "manager/main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
void BM_OpenTournament(benchmark::State &state)
{
    const QString path = BenchSupport::tournamentWith(QStringLiteral("open%1").arg(state.range(0)),
                                                      int(state.range(0)));
    TMainForm form(BenchSupport::folders());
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
        TMainForm form(BenchSupport::folders());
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
    return BenchSupport::run(argc, argv);
}
