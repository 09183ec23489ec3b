// The group board with 2,000 archers in 56 groups: rebuilding all lists from the table, and one
// drop with its save (and its send, when a station is connected). Forming the groups of 2,000
// archers of 80 clubs on 56 targets by every rule (bound: 100 ms), alone and on the board with
// its write and one redraw.
#include "bench/BenchSupport.h"
#include "manager/core/groups/GroupForming.h"
#include "manager/core/groups/GroupFormingStore.h"
#include "manager/groups/TGruppenFRM.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/MainFormFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSignalSpy>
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
// 2,000 archers of 80 clubs, two days (most on both), six bow classes, surnames shared within
// clubs (families of two and three), a tenth already in a group.
const QStringList kBows{"LB", "TRB", "BB", "BOS", "CU", "JB"};
const QStringList kClasses{"Herren", "Damen", "Senioren", "Jugend"};

GroupForming::Course bigCourse()
{
    return {56, 2, kClasses, kBows};
}

QList<GroupForming::Entrant> bigField()
{
    QRandomGenerator random(7);
    QList<GroupForming::Entrant> field;
    for (int i = 0; i < 2000; ++i) {
        GroupForming::Entrant e;
        e.id = i + 1;
        e.name = QStringLiteral("Name%1 Vorname%2").arg(random.bounded(120)).arg(i);
        e.verein = QStringLiteral("Verein %1").arg(random.bounded(80));
        e.klasse = kClasses.at(random.bounded(int(kClasses.size())));
        e.bogen = kBows.at(random.bounded(int(kBows.size())));
        const int days = random.bounded(100);
        e.anwTage = days < 85 ? 12 : days < 93 ? 1 : 2;
        if (i % 10 == 0)
            e.gruppe = 1 + random.bounded(56);
        field.append(e);
    }
    return field;
}

GroupForming::Options everyRule(quint32 seed = 1)
{
    GroupForming::Options o;
    o.minSize = 30;
    o.maxSize = 42;
    o.clubs = GroupForming::Clubs::Mix;
    o.bows = GroupForming::Bows::Apart;
    o.families = true;
    o.keep = true;
    o.spread = true;
    o.seed = seed;
    return o;
}

void BM_FormGroups(benchmark::State &state)
{
    const GroupForming::Course course = bigCourse();
    const QList<GroupForming::Entrant> field = bigField();
    GroupForming::Options options = everyRule();
    options.keep = state.range(0) != 0;
    GroupForming::Result r;
    for (auto _ : state) {
        r = GroupForming::form(course, field, options);
        benchmark::DoNotOptimize(r);
    }
    if (!r.ok())
        state.SkipWithError(qPrintable(r.error));
    state.counters["groups"] = double(r.used.size());
    state.counters["clubPairs"] = r.quality.clubPairs;
    int mixed = 0;
    for (int n : r.quality.bowMixes)
        mixed += n;
    state.counters["bowMixedGroups"] = mixed;
    state.counters["familiesSplit"] = double(r.quality.familiesSplit.size());
    state.counters["day1"] = r.quality.largest[0] - r.quality.smallest[0];
}
// 1: a tenth kept in the groups they have; 0: every group formed anew.
BENCHMARK(BM_FormGroups)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The board's "Übernehmen": forming, writing every changed group in one transaction and one
// redraw of the board. Every run takes another seed, so every run writes.
void BM_FormGroupsOnBoard(benchmark::State &state)
{
    const QString path = BenchSupport::folders().data + QStringLiteral("forming.tm3");
    {
        auto file = TournamentFile::createFromTemplate(
            BenchSupport::folders().program + QStringLiteral("Korvane.abs"), path);
        TournamentSettings s;
        s.name = QStringLiteral("Benchmark");
        s.dauer = 2;
        s.anzZiele = 56;
        s.klassen = kClasses;
        s.bogen = kBows;
        file->saveSettings(s);
        file->db().transaction([&] {
            for (const GroupForming::Entrant &e : bigField())
                file->insertArcher(GroupFormingStore::asArcher(e, e.gruppe));
        });
    }
    MainFormFixture fx(BenchSupport::fixture());
    fx.openTournament(path);
    fx.form->ShowChildWindow(ChildKind::Gruppen);
    MainFormFixture::settle();
    auto *board = fx.child<TGruppenFRM>(ChildKind::Gruppen);
    if (!board) {
        state.SkipWithError("board not open");
        return;
    }
    QSignalSpy redrawn(board, &TGruppenFRM::boardRebuilt);
    quint32 seed = 1;
    for (auto _ : state) {
        GroupForming::Options o = everyRule(++seed);
        o.keep = false;
        if (!board->formGroups(o))
            state.SkipWithError("not formed");
    }
    state.counters["redrawsPerRun"] = double(redrawn.size()) / double(state.iterations());
}
BENCHMARK(BM_FormGroupsOnBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
