// The results desk with 2,000 archers in a 56-target tournament: reading the rows a view lists,
// saving a day total (on disk when the call returns), and making an archer's per-target rows the
// first time the calculator opens for him.
#include "bench/BenchSupport.h"
#include "manager/results/ResultsStore.h"
#include "manager/store/TournamentFile.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kArchers = 2000;
constexpr int kTargets = 56;

std::unique_ptr<TournamentFile> tournament(const QString &name)
{
    return TournamentFile::open(BenchSupport::tournamentWith(name, kArchers));
}

void BM_ReadView(benchmark::State &state)
{
    auto file = tournament(QStringLiteral("ansicht"));
    const ResultsView view = state.range(0) ? ResultsView::ofGruppe(7) : ResultsView::alle();
    for (auto _ : state) {
        QList<ResultRow> rows = ResultsStore::rows(*file, view.condition(2), ArcherOrder::ByName);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_SaveDayTotal(benchmark::State &state)
{
    auto file = tournament(QStringLiteral("tagespunkte"));
    const QList<Archer> archers = file->archers();
    int i = 0;
    for (auto _ : state) {
        const Archer &a = archers.at(i % archers.size());
        ResultsStore::saveDayPoints(*file, a.id, 200 + i % 300, std::nullopt);
        ++i;
    }
}

void BM_FirstTargetRows(benchmark::State &state)
{
    auto file = tournament(QStringLiteral("scheiben"));
    const QList<Archer> archers = file->archers();
    int i = 0;
    for (auto _ : state) {
        // Every iteration an archer who has no rows yet.
        QList<TargetPoints> rows =
            ResultsStore::openTargetRows(*file, archers.at(i++).id, kTargets);
        if (rows.size() != kTargets)
            state.SkipWithError("wrong number of rows");
    }
}

void BM_SaveTargetValue(benchmark::State &state)
{
    auto file = tournament(QStringLiteral("scheibenwert"));
    QList<TargetPoints> rows =
        ResultsStore::openTargetRows(*file, file->archers().first().id, kTargets);
    int i = 0;
    for (auto _ : state) {
        TargetPoints &row = rows[i % kTargets];
        row.tag1 = i % 21;
        ResultsStore::saveTargetRow(*file, row);
        benchmark::DoNotOptimize(CalculatorSums::of(file->targetPoints(row.id)));
        ++i;
    }
}

} // namespace

BENCHMARK(BM_ReadView)->ArgName("gruppe")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDayTotal)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FirstTargetRows)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SaveTargetValue)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
