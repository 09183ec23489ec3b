// Scoring from phones with 2,000 archers in a 56-target tournament: one phone entry stored
// (on disk when the call returns) as a phone sends it, and the second scorer's check over every
// entry of the day, for one archer after a save and for all of them before a ranking.
#include "bench/BenchSupport.h"
#include "bench/PhoneBench.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/core/phone/ScoreCheck.h"

#include <benchmark/benchmark.h>

namespace {

using PhoneBench::kArchers;
using PhoneBench::Phones;

void BM_PhoneEntry(benchmark::State &state)
{
    Phones phones(QStringLiteral("handy"));
    int i = 0;
    for (auto _ : state)
        if (!phones.enter(i++))
            state.SkipWithError("entry refused");
}

void BM_OpenDifferences(benchmark::State &state)
{
    Phones phones(QStringLiteral("abgleich"));
    // Every archer with a day of entries: 2,000 × 28 values.
    phones.file->db().transaction([&] {
        for (int i = 0; i < kArchers * 28; ++i)
            phones.enter(i);
    });
    int i = 0;
    for (auto _ : state) {
        if (state.range(0))
            benchmark::DoNotOptimize(ScoreCheck::open(*phones.file));
        else
            benchmark::DoNotOptimize(
                ScoreCheck::openOf(*phones.file, phones.archers.at(i++ % kArchers).id));
    }
}

} // namespace

BENCHMARK(BM_PhoneEntry)->Unit(benchmark::kMillisecond);
// 0: one archer after a save of his points; 1: every archer (a ranking, a print, a reload).
BENCHMARK(BM_OpenDifferences)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
