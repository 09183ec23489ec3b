// The live results with 2,000 archers, through the real server on loopback: /api/ranking
// answered (after a change, when the JSON is built anew, and from the kept JSON), a save reaching
// 200 open pages, the longest pause of the server's event loop while 200 pages follow 10 saves a
// second and fetch the ranking after every push, and the memory 200 open pages cost.
//
// The pages are a second process (this program with --pages), so that their work and memory are
// not the server's.
#include "bench/BenchSupport.h"
#include "bench/LiveBench.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/LiveResults.h"
#include "manager/web/LiveServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

using namespace LiveBench;

namespace {

constexpr int kArchers = 2000;
constexpr int kPages = 200;

QString liveTournament()
{
    return BenchSupport::tournamentWith(QStringLiteral("live"), kArchers, [](Archer &a, int i) {
        static const char *klassen[] = {"Damen", "Herren", "Jugend", "Schüler", "Senioren"};
        a.klasse = QString::fromUtf8(klassen[i % 5]);
        a.bogen = i % 3 ? QStringLiteral("LB") : QStringLiteral("BOS");
        a.verein = QStringLiteral("Bogenfreunde %1").arg(i % 40);
        a.punkte1 = 100 + (i * 37) % 300;
        a.punkte2 = i % 7 == 0 ? 0 : 150 + (i * 11) % 200;
        a.kill = i % 13;
        a.koerper = i % 17;
    });
}

// One blocking GET from another thread (the server's loop must keep running): whole answer.
qint64 fetchRanking(quint16 port)
{
    return LiveBench::exchange(
               port, "GET /api/ranking HTTP/1.1\r\nHost: b\r\nAccept-Encoding: deflate\r\n"
                     "Connection: close\r\n\r\n")
        .size();
}

void saveOne(TournamentFile &file, ArcherId id, int round)
{
    file.writePoints(id, PointsWrite().punkte1(100 + round % 200));
}

void BM_ApiRanking(benchmark::State &state)
{
    const bool afterChange = state.range(0) == 1;
    LiveResults live;
    LiveBench::serveOnLoopback(live, liveTournament());
    auto writer = TournamentFile::open(liveTournament());
    const ArcherId id = writer->archers().first().id;
    qint64 bytes = 0;
    int round = 0;
    for (auto _ : state) {
        if (afterChange) {
            state.PauseTiming();
            saveOne(*writer, id, ++round);
            live.poke();
            state.ResumeTiming();
        }
        whileServing([&] { bytes = fetchRanking(live.port()); });
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ApiRanking)
    ->Arg(1)
    ->ArgName("after_change")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(BM_ApiRanking)
    ->Arg(0)
    ->ArgName("after_change")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The pages' process: `count` pages on the push channel; with `fetch` each one fetches the
// ranking after every message, as the pages do. Prints "ready" when all are open and "round k"
// when every page has had its k-th message after the greeting (and its fetch).
int runPages(int count, quint16 port, bool fetch)
{
    int open = 0;
    qint64 done = 0;
    int reported = 0;
    const auto progress = [&] {
        while (done >= qint64(count) * (reported + 1)) {
            std::printf("round %d\n", reported++);
            std::fflush(stdout);
        }
    };
    for (int i = 0; i < count; ++i) {
        auto *ws = new QWebSocket;
        auto *http = fetch ? new QTcpSocket : nullptr;
        auto *wanted = new qint64(-1);
        auto *got = new QByteArray;
        if (http) {
            http->connectToHost(QHostAddress::LocalHost, port);
            QObject::connect(http, &QTcpSocket::readyRead, [&, http, wanted, got] {
                *got += http->readAll();
                if (*wanted < 0) {
                    const qsizetype end = got->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype at = got->indexOf("Content-Length: ");
                    *wanted =
                        end + 4 + got->mid(at + 16, got->indexOf('\r', at) - at - 16).toLongLong();
                }
                if (got->size() >= *wanted) {
                    got->clear();
                    *wanted = -1;
                    ++done;
                    progress();
                }
            });
        }
        QObject::connect(ws, &QWebSocket::connected, [&] {
            if (++open == count) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        });
        QObject::connect(ws, &QWebSocket::textMessageReceived, [&, http](const QString &) {
            if (http)
                http->write(
                    "GET /api/ranking HTTP/1.1\r\nHost: b\r\nAccept-Encoding: deflate\r\n\r\n");
            else {
                ++done;
                progress();
            }
        });
        ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/live").arg(port)));
    }
    return QCoreApplication::exec();
}

// The pages' process, started and read line by line in this process's event loop.
struct Pages {
    QProcess process;
    QList<QByteArray> lines;
    Pages(quint16 port, bool fetch)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                lines << process.readLine().trimmed();
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--pages"), QString::number(kPages), QString::number(port),
                       fetch ? QStringLiteral("fetch") : QStringLiteral("push")});
        waitFor("ready");
        waitFor("round 0"); // every greeting (and its fetch) arrived
    }
    ~Pages()
    {
        process.kill();
        process.waitForFinished();
    }
    void waitFor(const QByteArray &line)
    {
        while (!lines.contains(line) && process.state() == QProcess::Running)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

qint64 rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void BM_SaveReaches200Pages(benchmark::State &state)
{
    LiveResults live;
    LiveBench::serveOnLoopback(live, liveTournament());
    auto writer = TournamentFile::open(liveTournament());
    const ArcherId id = writer->archers().first().id;
    Pages pages(live.port(), false);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        serveFor(300); // past the bound on the rate, as a save after a quiet moment
        saveOne(*writer, id, ++round);
        state.ResumeTiming();
        live.poke();
        pages.waitFor("round " + QByteArray::number(round));
    }
    state.counters["pages"] = live.viewers();
}
BENCHMARK(BM_SaveReaches200Pages)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoopPauseAt10SavesPerSecond(benchmark::State &state)
{
    LiveResults live;
    LiveBench::serveOnLoopback(live, liveTournament());
    // The kept JSON is there before the pages come: its memory is not theirs.
    whileServing([&] { fetchRanking(live.port()); });
    const qint64 before = rssKb();
    Pages pages(live.port(), true);
    const qint64 connected = rssKb();
    double worst = 0, worstBusy = 0;
    int pushes = 0;
    for (auto _ : state) {
        // The desk saves on another connection (another computer, or this program's own desk
        // whose write is not the pages' cost); the server is poked as the session would.
        std::atomic<bool> stop = false;
        std::thread desk([&] {
            auto writer = TournamentFile::open(liveTournament());
            const ArcherId id = writer->archers().first().id;
            for (int round = 0; !stop; ++round) {
                saveOne(*writer, id, round);
                QMetaObject::invokeMethod(&live, &LiveResults::poke, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        LiveBench::LoopWatch watch;
        watch.start();
        serveFor(5000);
        watch.stop();
        stop = true;
        whileServing([&] { desk.join(); });
        worst = std::max(worst, watch.longestPauseMs());
        worstBusy = std::max(worstBusy, watch.longestBusyCpuMs());
        pushes = pages.lines.size() - 2;
    }
    state.counters["longest_pause_ms"] = worst;
    state.counters["longest_busy_cpu_ms"] = worstBusy;
    state.counters["rounds_fetched"] = pushes;
    state.counters["rss_200_pages_mb"] = double(connected - before) / 1024.0;
    state.counters["rss_after_fetching_mb"] = double(rssKb() - before) / 1024.0;
}
BENCHMARK(BM_LoopPauseAt10SavesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--pages") {
        QCoreApplication app(argc, argv);
        return runPages(QByteArray(argv[2]).toInt(), quint16(QByteArray(argv[3]).toUInt()),
                        QByteArray(argv[4]) == "fetch");
    }
    return BenchSupport::run(argc, argv);
}
