// Automatic backups of a tournament of 2,000 archers with their points target by target: how
// long one copy takes, and the longest the window's event loop waits meanwhile.
#include "bench/BenchSupport.h"
#include "manager/session/TournamentBackup.h"
#include "manager/store/TournamentFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArchers = 2000;
constexpr int kTargets = 28;

QString bigTournament()
{
    const QString path = BenchSupport::tournamentWith(
        QStringLiteral("sicherung-2000"), kArchers, [](Archer &a, int i) {
            a.verein = QStringLiteral("Bogensportverein Nummer %1").arg(i % 40);
            a.klasse = QStringLiteral("Herren");
            a.bogen = QStringLiteral("LB");
            a.punkte1 = 400 + i % 150;
        });
    auto file = TournamentFile::open(path);
    QSqlQuery q = file->db().exec(QStringLiteral("SELECT COUNT(*) FROM \"Punkte\""));
    if (q.next() && q.value(0).toInt() == 0) {
        q.finish();
        file->db().transaction([&] {
            for (int id = 1; id <= kArchers; ++id)
                for (int nr = 1; nr <= kTargets; ++nr)
                    file->db().exec(QStringLiteral("INSERT INTO \"Punkte\" (\"ID\", \"Nr\", "
                                                   "\"Tag1\", \"Tag2\") VALUES (?, ?, ?, ?)"),
                                    {id, nr, (id + nr) % 21, (id * nr) % 21});
        });
    }
    return path;
}

// Changes the file the way a saved archer does, so that the next check makes a copy. Every
// call writes a new value: a write that changes nothing leaves the file as it was.
void touch(TournamentFile &file)
{
    static int value = 0;
    file.db().exec(QStringLiteral("UPDATE \"Schütze\" SET \"Punkte2\" = ? WHERE \"ID\" = 1"),
                   {++value});
}

void BM_BackupOf2000Archers(benchmark::State &state)
{
    const QString path = bigTournament();
    auto file = TournamentFile::open(path);
    TournamentBackup backup;
    backup.start(path);
    backup.waitForCopy();
    for (auto _ : state) {
        state.PauseTiming();
        touch(*file);
        state.ResumeTiming();
        backup.backupIfChanged();
        backup.waitForCopy();
    }
    backup.stop();
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
    QDir(TournamentBackup::folderFor(path)).removeRecursively();
}
// Process CPU time includes the worker thread's share.
BENCHMARK(BM_BackupOf2000Archers)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The event loop runs as the window's does, with a timer firing as often as it can; the longest
// gap between two of its ticks while a copy is made is the longest the window would freeze.
void BM_EventLoopPauseDuringBackup(benchmark::State &state)
{
    const QString path = bigTournament();
    auto file = TournamentFile::open(path);
    TournamentBackup backup;
    backup.start(path);
    backup.waitForCopy();
    double longest = 0;
    for (auto _ : state) {
        touch(*file);
        QEventLoop loop;
        QObject::connect(&backup, &TournamentBackup::backupMade, &loop, &QEventLoop::quit);
        QObject::connect(&backup, &TournamentBackup::backupFailed, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last) / 1e6);
            last = now;
        });
        clock.start();
        tick.start();
        bool started = false;
        QTimer::singleShot(0, &backup, [&] {
            started = backup.backupIfChanged();
            if (!started)
                loop.quit();
        });
        loop.exec();
        if (!started) {
            state.SkipWithError("no copy was started");
            break;
        }
        const qint64 end = clock.nsecsElapsed();
        longest = std::max(longest, double(end - last) / 1e6);
    }
    backup.stop();
    state.counters["longest_pause_ms"] = longest;
    QDir(TournamentBackup::folderFor(path)).removeRecursively();
}
BENCHMARK(BM_EventLoopPauseDuringBackup)->Unit(benchmark::kMillisecond);

// The same loop for 200 ms without a backup: the pauses the machine itself causes.
void BM_EventLoopPauseIdle(benchmark::State &state)
{
    double longest = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last) / 1e6);
            last = now;
        });
        clock.start();
        tick.start();
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state.counters["longest_pause_ms"] = longest;
}
BENCHMARK(BM_EventLoopPauseIdle)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
