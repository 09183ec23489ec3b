// Scoring from phones through the live server on loopback, 2,000 archers in 56 groups: one entry
// POSTed until it is durable (answered 200) and until the live ranking shows it (after a quiet
// moment; right after another change add up to RankingBuilder::kMinBuildGapMs); and 60 phones
// each sending one value a second for a minute (KORVANE_BENCH_PHONE_SECONDS shortens it):
// nothing lost (every entry in the file) and the longest pause of the server's event loop.
//
// The phones are threads of this process with blocking sockets; the server's event loop runs on
// the main thread alone.
#include "bench/BenchSupport.h"
#include "bench/LiveBench.h"
#include "bench/PhoneBench.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/web/LiveResults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

using namespace LiveBench;
using PhoneBench::Phones;

namespace {

QByteArray post(const QString &token, const PhoneEntry::Request &r)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"entry", r.entry},
                                                      {"archer", r.archer},
                                                      {"day", r.day},
                                                      {"target", r.target},
                                                      {"value", r.value},
                                                      {"device", r.device}})
                                .toJson(QJsonDocument::Compact);
    return "POST /api/g/" + token.toLatin1() +
           " HTTP/1.1\r\nHost: b\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The day-1 points the live ranking shows for `archer`; -1 when he is not there.
int rankedDayOne(quint16 port, ArcherId archer)
{
    const QByteArray answer =
        exchange(port, "GET /api/ranking HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n");
    const QJsonObject doc =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    for (const QJsonValue &list : doc.value("listen").toArray())
        for (const QJsonValue &row : list.toObject().value("zeilen").toArray())
            if (row.toObject().value("id").toInteger() == archer)
                return row.toObject().value("tag1").toInt();
    return -1;
}

struct Served {
    Phones phones;
    LiveResults live;
    explicit Served(const QString &name) : phones(name)
    {
        LiveBench::serveOnLoopback(live, phones.file->path());
    }
    qsizetype entries() { return PhoneScoringTables::entries(phones.file->db()).size(); }
};

void BM_EntryDurableAndVisible(benchmark::State &state)
{
    Served s(QStringLiteral("eintrag"));
    int i = 0;
    double durableSum = 0, durableMax = 0, visibleMax = 0;
    for (auto _ : state) {
        // An archer without points so far: the ranking shows the value as his day.
        PhoneEntry::Request r = s.phones.request(i);
        r.target = 1;
        r.value = 1 + i % 20;
        const QByteArray request = post(s.phones.token(i), r);
        ++i;
        // After a quiet moment: an entry right after a ranking waits for the bound on the
        // ranking's rate (RankingBuilder::kMinBuildGapMs) as well.
        serveFor(300);
        qint64 durable = 0, visible = 0;
        whileServing([&] {
            QElapsedTimer t;
            t.start();
            if (statusOf(exchange(s.live.port(), request)) != 200)
                return;
            durable = t.nsecsElapsed();
            while (rankedDayOne(s.live.port(), r.archer) != r.value)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            visible = t.nsecsElapsed();
        });
        if (!visible) {
            state.SkipWithError("entry not stored");
            break;
        }
        state.SetIterationTime(double(visible) / 1e9);
        durableSum += double(durable) / 1e6;
        durableMax = std::max(durableMax, double(durable) / 1e6);
        visibleMax = std::max(visibleMax, double(visible) / 1e6);
    }
    state.counters["durable_mean_ms"] = durableSum / std::max(1, i);
    state.counters["durable_max_ms"] = durableMax;
    state.counters["visible_max_ms"] = visibleMax;
}
BENCHMARK(BM_EntryDurableAndVisible)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_SixtyPhones(benchmark::State &state)
{
    constexpr int kPhones = 60;
    const int seconds = qEnvironmentVariableIsSet("KORVANE_BENCH_PHONE_SECONDS")
                            ? qEnvironmentVariableIntValue("KORVANE_BENCH_PHONE_SECONDS")
                            : 60;
    Served s(QStringLiteral("sechzig"));
    std::atomic<int> sent = 0, stored = 0, resent = 0, refused = 0;
    const qsizetype before = s.entries();
    LoopWatch watch;
    for (auto _ : state) {
        watch.start();
        whileServing([&] {
            std::vector<std::thread> phones;
            const auto begin = std::chrono::steady_clock::now();
            for (int p = 0; p < kPhones; ++p)
                phones.emplace_back([&, p] {
                    // Spread over the second, as phones in the forest are.
                    const auto first = begin + std::chrono::milliseconds(p * 1000 / kPhones);
                    for (int k = 0; k < seconds; ++k) {
                        std::this_thread::sleep_until(first + std::chrono::seconds(k));
                        PhoneEntry::Request r = s.phones.request(p);
                        r.target = 1 + k % 56;
                        r.value = k % 21;
                        const QByteArray request = post(s.phones.token(p), r);
                        ++sent;
                        // A phone keeps an entry that was not stored and sends it again.
                        for (;;) {
                            const int status = statusOf(exchange(s.live.port(), request));
                            if (status == 200) {
                                ++stored;
                                break;
                            }
                            if (status != 0 && status != 503) {
                                ++refused;
                                break;
                            }
                            ++resent;
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        }
                    }
                });
            for (std::thread &t : phones)
                t.join();
        });
        watch.stop();
    }
    const qsizetype inFile = s.entries() - before;
    state.counters["entries_sent"] = sent.load();
    state.counters["entries_in_file"] = double(inFile);
    state.counters["lost"] = double(sent - inFile);
    state.counters["sent_again"] = resent.load();
    state.counters["refused"] = refused.load();
    state.counters["longest_pause_ms"] = watch.longestPauseMs();
    state.counters["longest_busy_cpu_ms"] = watch.longestBusyCpuMs();
    state.counters["longest_busy_wall_ms"] = watch.longestBusyWallMs();
    state.counters["gaps_over_16ms"] = watch.gapsOverAFrame();
    if (inFile != sent)
        state.SkipWithError("entries lost");
}
BENCHMARK(BM_SixtyPhones)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
