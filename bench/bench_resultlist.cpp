// The printed result lists with 2,000 archers: the overview laid out and written as a PDF, and
// turning to another page of the preview.
#include "bench/BenchSupport.h"
#include "manager/core/evaluation/ResultList.h"
#include "manager/core/evaluation/TAuswertungRPT.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/PagePreview.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times two uses of a finished overview report: writing it as a PDF and drawing one preview page
// after another. The tournament is generated with computed scores, read back from its file and
// handed to the report. Both benchmarks do this before their loop, so neither generating nor
// reading counts.
constexpr int kArchers = 2000;

QString tournament()
{
    return BenchSupport::tournamentWith(
        QStringLiteral("resultlist"), kArchers, [](Archer &a, int i) {
            a.verein = QStringLiteral("Bogensportverein %1").arg(i % 90);
            a.klasse = QStringLiteral("Herren");
            a.bogen = QStringLiteral("LB");
            // Scores repeat every 600 archers, which gives the list ties in points: archers 0 and
            // 600 both total 250, with 0 and 2 kills.
            a.punkte1 = 100 + (i * 37) % 300;
            a.punkte2 = 150 + (i * 11) % 200;
            a.punkteGes = a.punkte1 + a.punkte2;
            a.kill = i % 13;
        });
}

TAuswertungRPT overview()
{
    // The file is closed on return, so the report must not need it afterwards.
    auto file = TournamentFile::open(tournament());
    TAuswertungRPT report;
    report.setList(ResultList::read(*file, EvaluationRules::Mode::Overview));
    return report;
}

void BM_OverviewToPdf(benchmark::State &state)
{
    const TAuswertungRPT report = overview();
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        if (!report.printPdf(dir.filePath(QStringLiteral("l.pdf")), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["pages"] = double(report.pages().size());
}
BENCHMARK(BM_OverviewToPdf)->Unit(benchmark::kMillisecond);

void BM_PreviewNextPage(benchmark::State &state)
{
    const TAuswertungRPT report = overview();
    Print::PagePreview preview;
    preview.resize(900, 1000);
    preview.setPages(report.pages());
    preview.show();
    int page = 1;
    for (auto _ : state) {
        // Pages count from 1 and wrap after the last: with 3 pages the loop draws 2, 3, 1, 2.
        page = page % preview.pageCount() + 1;
        preview.setPageNumber(page);
        preview.render();
    }
}
BENCHMARK(BM_PreviewNextPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
