// Score cards: 500 cards of a two-day tournament of 56 targets into one PDF through the command
// line's path, composing and rendering one card for the preview, and the desk turning its
// preview to another archer.
#include "bench/BenchSupport.h"
#include "manager/cards/TKartenFRM.h"
#include "manager/core/cards/CardComposer.h"
#include "manager/core/cards/CardExport.h"
#include "manager/main/Startup.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/PagePreview.h"

#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
TournamentSettings twoDays()
{
    TournamentSettings s;
    s.name = QStringLiteral("Benchmark");
    s.dauer = 2;
    s.anzZiele = 56;
    for (int i = 1; i <= 56; ++i)
        s.ziele << QStringLiteral("Ziel %1: Hirsch").arg(i);
    return s;
}

QString cardTournament(int archers)
{
    const QString path =
        BenchSupport::tournamentWith(QStringLiteral("cards-%1").arg(archers), archers,
                                     [](Archer &a, int) { a.bogen = QStringLiteral("BOS"); });
    TournamentFile::open(path)->saveSettings(twoDays());
    return path;
}

void BM_PrintCardsToPdf(benchmark::State &state)
{
    const int archers = int(state.range(0));
    CardExport::Options options;
    options.tournament = cardTournament(archers);
    QTemporaryDir out;
    options.pdf = out.filePath(QStringLiteral("karten.pdf"));
    options.selection = CardRules::Selection::All;
    options.day = CardRules::BothDays;
    for (auto _ : state) {
        QString error;
        if (!CardExport::run(options, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetItemsProcessed(state.iterations() * archers);
}
BENCHMARK(BM_PrintCardsToPdf)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview's part of turning to another archer: compose his card and render it at the size of
// a preview on a full-HD screen.
void BM_PreviewOtherArcher(benchmark::State &state)
{
    const TournamentSettings t = twoDays();
    TKReportFRM card;
    card.setTurniername(t.name);
    Print::PagePreview preview;
    preview.resize(1500, 1000);
    int id = 1;
    for (auto _ : state) {
        Archer a;
        a.id = id;
        a.name = QStringLiteral("Schütze %1").arg(id);
        a.bogen = QStringLiteral("BOS");
        a.gruppe = id % 56 + 1;
        ++id;
        CardComposer::compose(card, t, &a);
        preview.setPage(card.page(QDate::currentDate()));
        preview.render();
    }
}
BENCHMARK(BM_PreviewOtherArcher)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole of a page turn in the printing desk of a full-HD main window: the page selector
// moves, the desk composes the next archer's card and the preview renders it.
void BM_DeskTurnsPage(benchmark::State &state)
{
    MainFormFixture fx(BenchSupport::fixture());
    fx.form->resize(1920, 1080);
    fx.openTournament(cardTournament(500));
    fx.form->ShowChildWindow(ChildKind::Karten);
    MainFormFixture::settle();
    auto *desk = fx.child<TKartenFRM>(ChildKind::Karten);
    auto *page = desk ? desk->findChild<QSpinBox *>(QStringLiteral("VorschauSeite")) : nullptr;
    auto *preview =
        desk ? desk->findChild<Print::PagePreview *>(QStringLiteral("Preview")) : nullptr;
    if (!page || !preview || desk->pageMaximum() < 2) {
        state.SkipWithError("desk not open");
        return;
    }
    for (auto _ : state) {
        page->setValue(page->value() % desk->pageMaximum() + 1);
        preview->render();
    }
    state.counters["preview_width_px"] = preview->width();
}
BENCHMARK(BM_DeskTurnsPage)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    // As the command line runs an export.
    Startup::keepFreedMemory();
    return BenchSupport::run(argc, argv);
}
