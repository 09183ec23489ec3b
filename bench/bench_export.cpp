// Results to a spreadsheet: 2,000 archers with points read, ranked within class and bow and
// written as a file.
#include "bench/BenchSupport.h"
#include "manager/core/export/ResultsExport.h"
#include "manager/store/TournamentFile.h"

#include <benchmark/benchmark.h>

namespace {

// Opening the tournament stays outside the timed loop; each round pays for the whole export and
// writes to the same path.
void BM_ExportResults2000(benchmark::State &state)
{
    const QString path =
        BenchSupport::tournamentWith(QStringLiteral("export"), 2000, [](Archer &a, int i) {
            a.klasse = QStringList{"Damen", "Herren", "Jugend", "Senioren"}.at(i % 4);
            // 4 classes and 5 bows share no factor, so all 20 pairs of class and bow occur, with
            // 100 archers each.
            a.bogen = QStringList{"BB", "BOS", "LB", "CU", "TR"}.at(i % 5);
            a.verein = QStringLiteral("BSV %1").arg(i % 40);
            a.gruppe = i % 56 + 1;
            // Every seventh archer, beginning with i = 0, has no points on either day; archer 8
            // gets 208 and 188.
            a.punkte1 = i % 7 ? 200 + i % 300 : 0;
            a.punkte2 = i % 7 ? 180 + i % 290 : 0;
            a.kill = i % 9;
            a.koerper = i % 23;
        });
    const QString out = BenchSupport::folders().data + QStringLiteral("ergebnisse.csv");
    auto tournament = TournamentFile::open(path);
    for (auto _ : state) {
        QString error;
        if (!ResultsExport::write(*tournament, out, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_ExportResults2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
