// Score cards: 500, 2,000 and 8,000 cards of a two-day tournament of 56 targets into one PDF
// through the command line's path, beside a bare QPdfWriter that writes as many pages with the
// same cells in the same run (the yardstick); composing and rendering one card for the preview, and
// the desk turning its preview to another archer.
#include "bench/BenchSupport.h"
#include "manager/cards/TKartenFRM.h"
#include "manager/core/cards/CardComposer.h"
#include "manager/core/cards/CardExport.h"
#include "manager/main/Startup.h"
#include "manager/print/PrintSink.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/PagePreview.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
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

// The yardstick: the cards' pages written by a bare QPdfWriter, every cell a plain drawText (and
// its frame), every bar a filled rectangle, with no page description in between. The cells are
// those of the composed cards. Returns the seconds it took.
double bareWriterSeconds(const TournamentSettings &settings, const QList<Archer> &archers,
                         const QString &pdf)
{
    QElapsedTimer clock;
    clock.start();
    QPdfWriter writer(pdf);
    writer.setPageLayout(Print::pageLayout({Print::kA5Landscape, {}}));
    const qreal dotsPerMm = writer.logicalDpiX() / 25.4;
    const auto dots = [dotsPerMm](const QRectF &mm) {
        return QRectF(mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm);
    };
    QPainter painter(&writer);
    TKReportFRM card;
    card.setTurniername(settings.name);
    bool first = true;
    for (const Archer &archer : archers) {
        if (!first)
            writer.newPage();
        first = false;
        CardComposer::compose(card, settings, &archer);
        for (const Print::Item &item : card.page(QDate::currentDate()).items) {
            if (const auto *text = std::get_if<Print::TextBox>(&item)) {
                QFont font(text->font.family);
                font.setPointSizeF(text->font.pointSize);
                font.setBold(text->font.bold);
                painter.setFont(font);
                painter.setPen(QPen(Qt::black, text->frameWidth * dotsPerMm));
                const QRectF r = dots(text->rect);
                if (text->background)
                    painter.fillRect(r, *text->background);
                painter.drawText(r, int(text->alignment), text->text);
                if (text->frame != Print::NoEdge)
                    painter.drawRect(r);
            } else {
                const auto &code = std::get<Print::BarcodeBox>(item);
                const std::optional<Print::Barcode::Bars> bars = Print::Barcode::code39(code.data);
                for (const Print::Barcode::Bar &bar :
                     bars ? bars->bars : QList<Print::Barcode::Bar>{})
                    painter.fillRect(
                        dots(QRectF(code.topLeft.x() + bar.x * code.moduleWidth, code.topLeft.y(),
                                    bar.width * code.moduleWidth, code.height)),
                        Qt::black);
            }
        }
    }
    painter.end();
    return double(clock.nsecsElapsed()) / 1e9;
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
    const TournamentSettings settings = twoDays();
    const QList<Archer> all =
        TournamentFile::open(options.tournament)->archers(ArcherOrder::ByGruppe);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!CardExport::run(options, &error))
            state.SkipWithError(qPrintable(error));
        ours += double(clock.nsecsElapsed()) / 1e9;
        // The yardstick beside it, in the same run: the same load on the machine for both.
        state.PauseTiming();
        bare += bareWriterSeconds(settings, all, out.filePath(QStringLiteral("bare.pdf")));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * archers);
    const double rounds = double(state.iterations());
    state.counters["ms_per_card"] = ours * 1000 / rounds / archers;
    state.counters["bare_ms"] = bare * 1000 / rounds;
    state.counters["bare_ms_per_card"] = bare * 1000 / rounds / archers;
    state.counters["ratio_to_bare"] = ours / std::max(bare, 1e-9);
}
BENCHMARK(BM_PrintCardsToPdf)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
