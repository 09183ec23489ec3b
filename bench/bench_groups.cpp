// The group board with 2,000 archers in 56 groups: rebuilding all lists from the table, and one
// drop with its save (and its send, when a station is connected).
#include "bench/BenchSupport.h"
#include "manager/groups/TGruppenFRM.h"
#include "tests/support/MainFormFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// `grouped`: every archer in one of the 56 groups; otherwise all of them in "Ohne Gruppe".
QString tournamentWith(int archers, bool grouped)
{
    if (grouped)
        return BenchSupport::tournamentWith(QStringLiteral("groups-grouped"), archers);
    return BenchSupport::tournamentWith(QStringLiteral("groups-open"), archers,
                                        [](Archer &a, int) { a.gruppe.reset(); });
}

// A main window with the board open on a tournament of 2,000 archers.
struct OpenBoard {
    explicit OpenBoard(bool grouped = true) : fx(BenchSupport::fixture())
    {
        fx.openTournament(tournamentWith(2000, grouped));
        fx.form->ShowChildWindow(ChildKind::Gruppen);
        MainFormFixture::settle();
        board = fx.child<TGruppenFRM>(ChildKind::Gruppen);
    }
    QListWidget *list(const char *name) const
    {
        return board->findChild<QListWidget *>(QString::fromLatin1(name));
    }
    MainFormFixture fx;
    TGruppenFRM *board = nullptr;
};

void BM_UpdateGruppen(benchmark::State &state)
{
    OpenBoard b(state.range(0) != 0);
    if (!b.board) {
        state.SkipWithError("board not open");
        return;
    }
    for (auto _ : state)
        b.board->UpdateGruppen();
}
// 1: all archers in groups; 0: all of them sorted into "Ohne Gruppe".
BENCHMARK(BM_UpdateGruppen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Drop(benchmark::State &state)
{
    OpenBoard b;
    if (!b.board) {
        state.SkipWithError("board not open");
        return;
    }
    QListWidget *lists[] = {b.list("G1"), b.list("G2"), b.list("G")};
    int step = 0;
    for (auto _ : state) {
        // Round and round: group 1 → group 2 → no group → group 1, always the first name.
        QListWidget *from = lists[step % 3];
        QListWidget *to = lists[(step + 1) % 3];
        if (!b.board->moveArcher(from, 0, to))
            state.SkipWithError("drop refused");
        ++step;
    }
}
BENCHMARK(BM_Drop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
