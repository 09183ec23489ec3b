// Opening a tournament of 2,000 archers up to the enabled main window, and the start of the
// manager up to the shown main window.
#include "bench/BenchSupport.h"
#include "tests/support/MainFormFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {
void BM_OpenTournament(benchmark::State &state)
{
    const QString path = BenchSupport::tournamentWith(QStringLiteral("open%1").arg(state.range(0)),
                                                      int(state.range(0)));
    MainFormFixture fx(BenchSupport::fixture());
    // Between two files the program waits for the user (a file dialog at the least): what it
    // does while it waits is done before the next open.
    const auto waitForUser = [] { QTest::qWait(80); };
    waitForUser();
    for (auto _ : state) {
        fx.openTournament(path);
        if (!fx.session->tournament())
            state.SkipWithError("not opened");
        state.PauseTiming();
        fx.form->SchliessenBTNClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitForUser();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTournament)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_StartManager(benchmark::State &state)
{
    MainFormFixture fx(BenchSupport::fixture());
    for (auto _ : state) {
        // The first start copies the configuration database; every later one finds it.
        fx.restart();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartManager)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
