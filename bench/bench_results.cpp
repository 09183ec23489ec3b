// The results desk with 2,000 archers in a 56-target tournament: reading the rows a view lists,
// saving a day total (on disk when the call returns), and making an archer's per-target rows the
// first time the calculator opens for him; then the same through the window as a user drives it.
#include "bench/BenchSupport.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/results/PointsGrid.h"
#include "manager/results/ResultsTableModel.h"
#include "manager/results/TErgebnisFRM.h"
#include "manager/results/TRechnerFRM.h"
#include "manager/results/TargetPointsModel.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/MainFormFixture.h"

#include <QTest>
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

// A main window on a tournament of 2,000 archers, ready to open the results window.
struct Desk {
    explicit Desk(const QString &name) : fx(BenchSupport::fixture())
    {
        fx.openTournament(BenchSupport::tournamentWith(name, kArchers));
        MainFormFixture::settle();
    }
    TErgebnisFRM *open()
    {
        fx.form->ShowChildWindow(ChildKind::Ergebnis);
        QCoreApplication::processEvents();
        return fx.child<TErgebnisFRM>(ChildKind::Ergebnis);
    }
    MainFormFixture fx;
};

// From the press of "Ergebnisse" to the window drawn with every archer listed.
void BM_OpenResultsWindow(benchmark::State &state)
{
    Desk d(QStringLiteral("fenster"));
    for (auto _ : state) {
        TErgebnisFRM *frm = d.open();
        if (!frm || frm->model()->rowCount() != kArchers) {
            state.SkipWithError("window not open");
            return;
        }
        state.PauseTiming();
        d.fx.form->closeChildWindows();
        MainFormFixture::settle();
        state.ResumeTiming();
    }
}

// A day total typed into the grid and Enter: stored on disk with its ranking key, and the next
// archer's cell ready.
void BM_TypeDayTotal(benchmark::State &state)
{
    Desk d(QStringLiteral("fenster-tippen"));
    TErgebnisFRM *frm = d.open();
    if (!frm) {
        state.SkipWithError("window not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        if (frm->grid()->currentIndex().row() == kArchers - 1)
            frm->grid()->goToRow(0);
        QWidget *cell = frm->grid()->indexWidget(frm->grid()->currentIndex());
        QTest::keyClicks(cell, QString::number(200 + i++ % 300));
        QTest::keyClick(cell, Qt::Key_Return);
    }
}

// The calculator the first time for an archer: his 56 rows made, loaded and the dialog shown.
void BM_OpenCalculatorFirstTime(benchmark::State &state)
{
    Desk d(QStringLiteral("rechner"));
    TErgebnisFRM *frm = d.open();
    TournamentFile *file = d.fx.session->tournament();
    if (!frm || !file) {
        state.SkipWithError("window not open");
        return;
    }
    TRechnerFRM &rechner = TErgebnisFRM::calculator(d.fx.form.get());
    const QList<Archer> archers = file->archers();
    int i = 0;
    for (auto _ : state) {
        rechner.load(*file, archers.at(i++).id, kTargets);
        rechner.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (rechner.model()->rowCount() != kTargets)
            state.SkipWithError("wrong number of rows");
        rechner.hide();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ReadView)->ArgName("gruppe")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDayTotal)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FirstTargetRows)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SaveTargetValue)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OpenResultsWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypeDayTotal)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OpenCalculatorFirstTime)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
