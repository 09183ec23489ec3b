// The club team ranking of 2,000 archers (bound: 20 ms), read from the file and ranked, and the
// team list of those archers laid out and written as a PDF (bound: 300 ms).
#include "bench/BenchSupport.h"
#include "manager/core/evaluation/TMannschaftRPT.h"
#include "manager/core/evaluation/TeamRanking.h"
#include "manager/store/TournamentFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArchers = 2000;

// 90 clubs in three bows and four classes: about 270 teams of seven archers each to choose from.
QString tournament()
{
    return BenchSupport::tournamentWith(QStringLiteral("teams"), kArchers, [](Archer &a, int i) {
        static const QStringList bows{QStringLiteral("LB"), QStringLiteral("BOS"),
                                      QStringLiteral("TRB")};
        static const QStringList classes{QStringLiteral("Herren"), QStringLiteral("Damen"),
                                         QStringLiteral("Jugend"), QStringLiteral("Senioren")};
        a.verein = QStringLiteral("Bogensportverein %1").arg(i % 90);
        a.bogen = bows.at((i / 90) % bows.size());
        a.klasse = classes.at(i % classes.size());
        a.punkte1 = 100 + (i * 37) % 300;
        a.punkte2 = 150 + (i * 11) % 200;
        a.kill = i % 13;
        a.koerper = i % 17;
    });
}

void BM_TeamRanking(benchmark::State &state)
{
    auto file = TournamentFile::open(tournament());
    for (auto _ : state) {
        const QList<TeamRanking::Team> teams = TeamRanking::read(*file, TeamRanking::kDefaultSize);
        benchmark::DoNotOptimize(teams.size());
    }
}
BENCHMARK(BM_TeamRanking)->Unit(benchmark::kMillisecond);

void BM_TeamListToPdf(benchmark::State &state)
{
    auto file = TournamentFile::open(tournament());
    QTemporaryDir dir;
    for (auto _ : state) {
        TMannschaftRPT report;
        report.setList(TeamList::read(*file, TeamRanking::kDefaultSize));
        QString error;
        if (!report.printPdf(dir.filePath(QStringLiteral("m.pdf")), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    TMannschaftRPT report;
    report.setList(TeamList::read(*file, TeamRanking::kDefaultSize));
    state.counters["pages"] = double(report.pages().size());
}
BENCHMARK(BM_TeamListToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
