// The group board with 2,000 archers in 56 groups: rebuilding all lists from the table, and one
// drop with its save (and its send, when a station is connected).
#include "manager/groups/TGruppenFRM.h"
#include "manager/main/Dialogs.h"
#include "manager/main/TMainForm.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
QTemporaryDir *g_dir = nullptr;

Folders folders()
{
    Folders f;
    f.program = QCoreApplication::applicationDirPath() + "/../bin/";
    f.data = g_dir->filePath("data/");
    f.config = g_dir->filePath("config/");
    f.createMissing();
    return f;
}

// `grouped`: every archer in one of the 56 groups; otherwise all of them in "Ohne Gruppe".
QString tournamentWith(int archers, bool grouped)
{
    const QString path = g_dir->filePath(QStringLiteral("groups%1.tm3").arg(archers));
    auto file = TournamentFile::createFromTemplate(folders().program + "Korvane.abs", path);
    TournamentSettings s;
    s.name = QStringLiteral("Benchmark");
    s.anzZiele = 56;
    file->saveSettings(s);
    file->db().transaction([&] {
        for (int i = 0; i < archers; ++i) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(i);
            a.anwTage = 12;
            if (grouped)
                a.gruppe = i % 56 + 1;
            file->insertArcher(a);
        }
    });
    return path;
}

// A main window with the board open on a tournament of 2,000 archers.
struct OpenBoard {
    explicit OpenBoard(bool grouped = true) : form(folders())
    {
        form.openConfig(nullptr);
        form.show();
        form.setPendingFile(tournamentWith(2000, grouped));
        form.FileOpen1Execute();
        form.ShowChildWindow(ChildKind::Gruppen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        board = qobject_cast<TGruppenFRM *>(form.childWindow(ChildKind::Gruppen));
    }
    QListWidget *list(const char *name) const
    {
        return board->findChild<QListWidget *>(QString::fromLatin1(name));
    }
    TMainForm form;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    Dialogs::Script script; // no dialog may block a benchmark
    Dialogs::install(&script);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
