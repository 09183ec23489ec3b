// The evaluation desk with 2,000 archers: numbering the places of all of them, written to the
// file, against plain SQLite updates of the same 2,000 rows in one transaction.
#include "bench/BenchSupport.h"
#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/core/evaluation/ResultList.h"
#include "manager/evaluation/TAuswertungFRM.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/PagePreview.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArchers = 2000;

QString scoredTournament()
{
    return BenchSupport::tournamentWith(
        QStringLiteral("evaluation"), kArchers, [](Archer &a, int i) {
            static const char *klassen[] = {"Damen", "Herren", "Jugend", "Schüler", "Senioren"};
            a.klasse = QString::fromUtf8(klassen[i % 5]);
            a.bogen = QStringLiteral("LB");
            // Many equal totals, so that places are shared and names decide the order within them.
            a.punkte1 = 100 + (i * 37) % 300;
            a.punkte2 = i % 7 == 0 ? 0 : 150 + (i * 11) % 200;
            a.kill = i % 13;
            a.koerper = i % 17;
        });
}

// The yardstick, written the same way as the numbering: 2,000 single-row updates of Platz with
// one prepared statement in one transaction. Returns the seconds it took.
double plainUpdateRowByRow(TournamentFile &file, const QList<ArcherId> &ids, int round)
{
    QElapsedTimer clock;
    clock.start();
    file.db().transaction([&] {
        QSqlQuery q = file.db().prepare(
            QStringLiteral("UPDATE \"Schütze\" SET \"Platz\" = ? WHERE \"ID\" = ?"));
        for (ArcherId id : ids)
            file.db().run(q, {(id + round) % 500 + 1, id});
    });
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_NumberPlaces(benchmark::State &state)
{
    auto file = TournamentFile::open(scoredTournament());
    QList<ArcherId> ids;
    for (const Archer &a : file->archers())
        ids << a.id;
    double numbering = 0, plain = 0;
    int round = 0;
    for (auto _ : state) {
        // As a person goes from the overview to a ranking: every place changes.
        state.PauseTiming();
        EvaluationStore::emptyPlaces(*file);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const QList<Archer> rows = EvaluationStore::numberPlaces(*file, {});
        numbering += double(clock.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(rows.size());
        // The yardstick beside it, in the same run: the same load on the machine for both.
        state.PauseTiming();
        EvaluationStore::emptyPlaces(*file);
        plain += plainUpdateRowByRow(*file, ids, ++round);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kArchers);
    state.counters["plain_update_ms"] = plain * 1000 / double(state.iterations());
    state.counters["ratio_to_plain"] = numbering / std::max(plain, 1e-9);
}
BENCHMARK(BM_NumberPlaces)->Unit(benchmark::kMillisecond);

// The yardstick: 2,000 single-row updates of Platz, one prepared statement, one transaction.
void BM_PlainUpdateRowByRow(benchmark::State &state)
{
    auto file = TournamentFile::open(scoredTournament());
    QList<ArcherId> ids;
    for (const Archer &a : file->archers())
        ids << a.id;
    int round = 0;
    for (auto _ : state) {
        ++round;
        plainUpdateRowByRow(*file, ids, round);
    }
    state.SetItemsProcessed(state.iterations() * kArchers);
}
BENCHMARK(BM_PlainUpdateRowByRow)->Unit(benchmark::kMillisecond);

// The other yardstick: one statement that changes all 2,000 rows.
void BM_PlainUpdateOneStatement(benchmark::State &state)
{
    auto file = TournamentFile::open(scoredTournament());
    int round = 0;
    for (auto _ : state) {
        ++round;
        file->db().transaction([&] {
            file->db().exec(QStringLiteral("UPDATE \"Schütze\" SET \"Platz\" = (\"ID\" + ?) % 500"),
                            {round});
        });
    }
    state.SetItemsProcessed(state.iterations() * kArchers);
}
BENCHMARK(BM_PlainUpdateOneStatement)->Unit(benchmark::kMillisecond);

// The overview list as the desk composes it: places emptied, every archer read in name order.
void BM_ComposeOverview(benchmark::State &state)
{
    auto file = TournamentFile::open(scoredTournament());
    for (auto _ : state) {
        const ResultList list = ResultList::compose(*file, EvaluationRules::Mode::Overview);
        benchmark::DoNotOptimize(list.rows.size());
    }
}
BENCHMARK(BM_ComposeOverview)->Unit(benchmark::kMillisecond);

// The desk open on the 2,000 archers, as a person sees it.
struct OpenDesk {
    OpenDesk() : fx(BenchSupport::fixture())
    {
        fx.openTournament(scoredTournament());
        fx.form->ShowChildWindow(ChildKind::Auswertung);
        MainFormFixture::settle();
        desk = fx.child<TAuswertungFRM>(ChildKind::Auswertung);
    }
    MainFormFixture fx;
    TAuswertungFRM *desk = nullptr;
};

// "Alle" chosen after the overview: places numbered and written, the grid and the preview's pages
// built again.
void BM_DeskRankingOfAll(benchmark::State &state)
{
    OpenDesk d;
    if (!d.desk) {
        state.SkipWithError("desk not open");
        return;
    }
    auto *klasse = d.desk->findChild<QComboBox *>(QStringLiteral("Klasse"));
    for (auto _ : state) {
        state.PauseTiming();
        d.desk->Button1Click();
        state.ResumeTiming();
        klasse->setCurrentIndex(0);
        emit klasse->activated(0);
    }
    state.SetItemsProcessed(state.iterations() * kArchers);
}
BENCHMARK(BM_DeskRankingOfAll)->Unit(benchmark::kMillisecond);

// Turning the page of the shown overview (53 pages) with the page selector.
void BM_DeskNextPreviewPage(benchmark::State &state)
{
    OpenDesk d;
    if (!d.desk) {
        state.SkipWithError("desk not open");
        return;
    }
    d.desk->Button2Click();
    auto *upDown = d.desk->findChild<QScrollBar *>(QStringLiteral("UpDown1"));
    auto *preview = d.desk->findChild<Print::PagePreview *>(QStringLiteral("Preview"));
    for (auto _ : state) {
        upDown->setValue(upDown->value() % upDown->maximum() + 1);
        // What the next paint shows, drawn now.
        preview->render();
    }
    state.counters["pages"] = upDown->maximum();
}
BENCHMARK(BM_DeskNextPreviewPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
