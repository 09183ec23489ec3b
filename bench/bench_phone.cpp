// Scoring from phones with 2,000 archers in a 56-target tournament: one phone entry stored
// (on disk when the call returns) as a phone sends it, and the second scorer's check over every
// entry of the day, for one archer after a save and for all of them before a ranking.
#include "bench/BenchSupport.h"
#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/core/phone/ScoreCheck.h"
#include "manager/store/TournamentFile.h"

#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArchers = 2000;

struct Phones {
    std::unique_ptr<TournamentFile> file;
    QHash<int, QString> tokens; // group → token of day 1
    QList<Archer> archers;

    explicit Phones(const QString &name)
        : file(TournamentFile::open(BenchSupport::tournamentWith(name, kArchers)))
    {
        for (const GroupAccess &a : GroupAccesses::ensureAll(*file, file->settings()))
            if (a.tag == 1)
                tokens.insert(a.gruppe, a.token);
        archers = file->archers();
    }
    bool enter(int i)
    {
        const Archer &a = archers.at(i % archers.size());
        const PhoneEntry::Request r{
            QUuid::createUuid().toString(), a.id, 1, 1 + (i / 7) % 56, i % 21,
            QStringLiteral("bench")};
        return PhoneEntry::apply(*file, tokens.value(a.gruppeOrZero()), r).ok();
    }
};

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
