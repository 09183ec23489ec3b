// The registration desk with a full tournament: 2,000 archers registered, 5,000 names in the
// pool. Measures one save (archer, pool update, list refresh) and opening the desk.
#include "manager/core/registration/RegistrationStore.h"
#include "manager/registration/TAnmeldungFRM.h"
#include "tests/support/MainFormFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds a main window on a large tournament and times registration work at three depths: opening
// the registration window, saving through its input fields, and calling the store's save directly.
// The Tournament struct writes the tournament file, fills the pool and then opens the file, all
// before a benchmark's loop starts. Both save benchmarks draw names by number from the generator
// that filled the pool, so a save can hit a known name on purpose.
constexpr int kArchers = 2000;
constexpr int kPoolNames = 5000;

// The number at the end keeps names unique although surnames repeat after 15 and given names after
// 7: personName(16) is "Schmidt, Clara 16". Archers and pool entries share the numbering, so
// archer i is also pool entry i.
QString personName(int i)
{
    static const char *surnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber",
                                     "Meyer",  "Wagner",  "Becker",    "Schulz",  "Hoffmann",
                                     "Öztürk", "Ägidius", "Zorn",      "Lang",    "Krüger"};
    static const char *given[] = {"Anna", "Ben", "Clara", "David", "Eva", "Felix", "Greta"};
    return QStringLiteral("%1, %2 %3")
        .arg(QString::fromUtf8(surnames[i % 15]), QString::fromUtf8(given[i % 7]))
        .arg(i);
}

// One main window with a tournament of kArchers archers and a pool of kPoolNames names.
struct Tournament {
    // script and main are taken from fx, so fx has to stay declared before them.
    MainFormFixture fx{QStringLiteral(KORVANE_BIN_DIR "/")};
    Dialogs::Script &script = fx.script;
    TMainForm *main = fx.form.get();

    // `walJournal`: both files switched to SQLite's write-ahead journal, to show what the
    // journal mode costs a save (the program itself keeps the store's setting).
    explicit Tournament(bool walJournal = false)
    {
        {
            TournamentSettings s;
            s.name = QStringLiteral("Großturnier");
            s.dauer = 2;
            s.klassen = {"Damen", "Herren", "Jugend", "Schüler", "Senioren"};
            s.bogen = {"BB", "BOS", "CU", "LB", "TRB"};
            s.anzZiele = 40;
            QList<Archer> archers;
            for (int i = 0; i < kArchers; ++i) {
                Archer a;
                a.name = personName(i);
                a.verein = QStringLiteral("Verein %1").arg(i % 90);
                // Class and bow use the same remainder and so come in five fixed pairs; groups run
                // from 1 to 40, like the targets. Archer 41 gets Herren, BOS and group 2.
                a.klasse = s.klassen.at(i % 5);
                a.bogen = s.bogen.at(i % 5);
                a.anwTage = 12;
                a.gruppe = 1 + i % 40;
                archers << a;
            }
            path = fx.makeTournament(QStringLiteral("gross.tm3"), s, archers);
        }
        Database &pool = fx.session->config().db();
        // One transaction for all rows; otherwise SQLite would commit each of the 5,000 inserts by
        // itself and slow the setup down.
        pool.transaction([&] {
            for (int i = 0; i < kPoolNames; ++i)
                pool.insert(QStringLiteral("Pool"),
                            {{QStringLiteral("Name"), personName(i)},
                             {QStringLiteral("Verein"), QStringLiteral("Verein %1").arg(i % 90)},
                             {QStringLiteral("Klasse"), "Herren"},
                             {QStringLiteral("Bogen"), "LB"}});
        });
        fx.openTournament(path);
        QCoreApplication::processEvents();
        // SQLite cannot switch to WAL inside a transaction, so this stays outside the pool's, and
        // it needs the tournament already open.
        if (walJournal) {
            fx.session->tournament()->db().exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            fx.session->config().db().exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
    }
    QString path;
    TAnmeldungFRM *openDesk()
    {
        main->ShowChildWindow(ChildKind::Anmeldung);
        QCoreApplication::processEvents();
        return qobject_cast<TAnmeldungFRM *>(main->childWindow(ChildKind::Anmeldung));
    }
};

void BM_OpenDesk(benchmark::State &state)
{
    Tournament t;
    for (auto _ : state) {
        // Closing the previous window is not timed. Deferred deletes are sent explicitly because
        // processEvents() alone does not deliver them here, and windows given to deleteLater()
        // would pile up.
        state.PauseTiming();
        t.main->closeChildWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        TAnmeldungFRM *desk = t.openDesk();
        benchmark::DoNotOptimize(desk);
    }
}

void BM_SaveWithPoolUpdate(benchmark::State &state)
{
    Tournament t(state.range(0) != 0);
    TAnmeldungFRM *desk = t.openDesk();
    auto *name = desk->findChild<QLineEdit *>(QStringLiteral("Name"));
    auto *verein = desk->findChild<QLineEdit *>(QStringLiteral("Verein"));
    desk->findChild<QComboBox *>(QStringLiteral("Klasse"))->setCurrentIndex(1);
    desk->findChild<QComboBox *>(QStringLiteral("Bogen"))->setCurrentIndex(3);
    // Even values type a new name, odd ones a pool name: i = 3 gives personName(21), "Wagner, Anna
    // 21". With 100 iterations the highest number is 99 * 7 = 693, well inside the pool.
    int i = 0;
    for (auto _ : state) {
        // Every second save is a name the pool knows, every other one a new name.
        name->setText(i % 2 ? personName(i * 7) : QStringLiteral("Neuling, Nummer %1").arg(i));
        verein->setText(QStringLiteral("Verein %1").arg(i % 90));
        ++i;
        desk->SpeichernClick();
    }
    // A message box means a save did not run straight through, so the whole run is reported as an
    // error instead of a time.
    if (!t.script.shown.isEmpty())
        state.SkipWithError("a save showed a message box");
}

void BM_SaveStoreOnly(benchmark::State &state)
{
    Tournament t;
    int i = 0;
    for (auto _ : state) {
        RegistrationStore::save(*t.fx.session->tournament(), t.fx.session->config(),
                                {personName(i * 7), QStringLiteral("Verein 1"),
                                 QStringLiteral("Herren"), QStringLiteral("LB"), 12},
                                std::nullopt);
        ++i;
    }
}

} // namespace

BENCHMARK(BM_OpenDesk)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SaveWithPoolUpdate)
    ->ArgName("wal")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(BM_SaveStoreOnly)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_UPDATE_URL", ""); // no update check from a benchmark
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
