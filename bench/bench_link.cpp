// The transfer of 2,000 archers to a station on loopback, from the moment the connection is open
// to the last record received, and the longest time the window's event loop was kept waiting
// meanwhile. And a burst of 3,000 group records from the station: the time until all are stored
// and the longest pause of the event loop meanwhile.
#include "bench/BenchSupport.h"
#include "manager/link/StationLink.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "shared/RecordStream.h"
#include "shared/WireConstants.h"
#include "tests/support/MainFormFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// A station that answers the discovery and counts the records of its latest connection.
struct Station {
    QUdpSocket udp;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    RecordStream stream;
    int records = 0;

    Station()
    {
        udp.bind(QHostAddress::LocalHost, 0);
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&udp, &QUdpSocket::readyRead, [this] {
            while (udp.hasPendingDatagrams()) {
                const QNetworkDatagram d = udp.receiveDatagram();
                udp.writeDatagram("127.0.0.1", d.senderAddress(), quint16(d.senderPort()));
            }
        });
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer.reset(server.nextPendingConnection());
            stream.clear();
            records = 0;
            QObject::connect(peer.get(), &QTcpSocket::readyRead,
                             [this] { records += int(stream.feed(peer->readAll()).size()); });
        });
    }
};

void BM_TransferToStation(benchmark::State &state)
{
    const int archers = int(state.range(0));
    const QString path =
        BenchSupport::tournamentWith(QStringLiteral("link%1").arg(archers), archers,
                                     [](Archer &a, int i) { a.anwTage = i % 3 ? 12 : 1; });
    Station station;
    MainFormFixture fx(BenchSupport::fixture());
    fx.openTournament(path);
    StationLink &link = fx.session->link();
    link.stopDiscovery();
    link.setPorts(station.udp.localPort(), station.server.serverPort());
    auto *client = link.findChild<QTcpSocket *>(QStringLiteral("Client"));

    // The event loop's pulse: the longest pause between two turns of a zero timer.
    QElapsedTimer clock, pulse;
    qint64 longestPause = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestPause = qMax(longestPause, pulse.nsecsElapsed());
        pulse.restart();
    });
    // Started before the link's own handler sees the open connection.
    QObject::connect(client, &QAbstractSocket::stateChanged, [&](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::ConnectedState) {
            clock.start();
            pulse.start();
            heartbeat.start();
        }
    });

    double totalPauseMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        longestPause = 0;
        link.Timer1Timer();
        // The moment the last record is in.
        bool done = false;
        const auto check = QObject::connect(&station.server, &QTcpServer::newConnection, [&] {
            QObject::connect(station.peer.get(), &QTcpSocket::readyRead, &loop, [&] {
                if (!done && station.records == archers + 1) {
                    done = true;
                    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
                    loop.quit();
                }
            });
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(check);
        heartbeat.stop();
        if (!done) {
            state.SkipWithError("the transfer did not complete");
            break;
        }
        totalPauseMs = qMax(totalPauseMs, double(longestPause) / 1e6);
        state.PauseTiming();
        link.closeConnection();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = totalPauseMs;
}
BENCHMARK(BM_TransferToStation)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GroupRecordBurst(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path =
        BenchSupport::tournamentWith(QStringLiteral("burst%1").arg(records), records);
    Station station;
    MainFormFixture fx(BenchSupport::fixture());
    fx.openTournament(path);
    StationLink &link = fx.session->link();
    link.stopDiscovery();
    link.setPorts(station.udp.localPort(), station.server.serverPort());
    // Connected, and the transfer of the archers over, before the burst.
    link.Timer1Timer();
    QElapsedTimer wait;
    wait.start();
    while (!(station.peer && station.records == records + 1) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (!station.peer || !link.isConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    QList<ArcherId> ids;
    for (const Archer &a : fx.session->tournament()->archers(ArcherOrder::ByID))
        ids << a.id;

    double longestMs = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QByteArray burst;
        for (int i = 0; i < records; ++i)
            burst += StationRecord::group(qint32(ids.at(i)), QStringLiteral("Schütze %1").arg(i),
                                          (i + round) % 56 + 1)
                         .encode();
        const int lastGroup = (records - 1 + round) % 56 + 1;
        QElapsedTimer clock, pulse;
        qint64 longestPause = 0;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longestPause = qMax(longestPause, pulse.nsecsElapsed());
            pulse.restart();
        });
        clock.start();
        pulse.start();
        heartbeat.start();
        station.peer->write(burst);
        // Stored when the last archer has his new group.
        while (fx.session->tournament()->archer(ids.last())->gruppe != lastGroup &&
               clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        heartbeat.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        longestMs = qMax(longestMs, double(longestPause) / 1e6);
    }
    state.counters["longest_pause_ms"] = longestMs;
}
BENCHMARK(BM_GroupRecordBurst)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
