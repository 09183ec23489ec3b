// A transfer of 2,000 archers from a manager stand-in to the group station: the time from the
// stand-in's last byte until the station table and the board hold all of them, beside its
// yardstick (the same rows written straight into a copy of the station template, measured in the
// same run), and the station's resident memory with them. The same five transfers to the program
// itself, as it runs with its own look on a 1280x800 screen, and its resident memory after the
// first and the last. And a flood: 100,000 records as fast as loopback carries them, with the
// station's longest event-loop pause and its resident memory meanwhile.
#include "board/BoardList.h"
#include "shared/StationRecord.h"
#include "station/GroupBoard.h"
#include "station/StationServer.h"
#include "station/StationStore.h"
#include "station/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Groups = 56;

QString archerName(int id)
{
    return QStringLiteral("Müller-Lüdenscheidt, Jürgen %1").arg(id);
}

QByteArray transfer(int archers)
{
    QByteArray bytes = StationRecord::header(QStringLiteral("Großes Turnier"), Groups).encode();
    for (int id = 1; id <= archers; ++id) {
        // As the manager sends them: by group, names with a day mark, a few without a group.
        const int group = id % 40 == 0 ? 0 : (id - 1) % Groups + 1;
        bytes +=
            StationRecord::archerForTransfer(id, archerName(id), 1 + id % 2,
                                             group == 0 ? std::nullopt : std::optional<int>(group))
                .encode();
    }
    return bytes;
}

// The manager's end in a thread of its own, writing `bytes` `repeats` times with plain blocking
// sends.
class StandIn {
public:
    StandIn(quint16 port, QByteArray bytes, int repeats = 1)
        : m_bytes(std::move(bytes)), m_repeats(repeats)
    {
        m_thread = std::thread([this, port] { run(port); });
    }
    ~StandIn()
    {
        m_done = true;
        m_thread.join();
    }
    bool finished() const { return m_written.load(); }
    Clock::time_point lastByte() const { return m_lastByte; }

private:
    void run(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool open = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
        for (int i = 0; open && i < m_repeats; ++i) {
            const char *data = m_bytes.constData();
            qsizetype left = m_bytes.size();
            while (open && left > 0) {
                // A station that closes the connection ends the sending, not the benchmark.
                const ssize_t sent = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
                open = sent > 0;
                data += std::max<ssize_t>(sent, 0);
                left -= std::max<ssize_t>(sent, 0);
            }
        }
        m_lastByte = Clock::now();
        m_written = true;
        while (!m_done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    }

    QByteArray m_bytes;
    int m_repeats;
    std::thread m_thread;
    std::atomic<bool> m_written{false};
    std::atomic<bool> m_done{false};
    Clock::time_point m_lastByte;
};

int namesOnBoard(TForm1 &form)
{
    int names = form.findChild<BoardList *>(QStringLiteral("G"))->count();
    for (int g = 1; form.board().list(g); ++g)
        names += form.board().list(g)->count();
    return names;
}

double residentMegabytes(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The yardstick: the same rows inserted into a fresh copy of the station template with one
// prepared statement in one transaction, every write on disk when it returns.
double rawInsertSeconds(int archers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.abs"));
    QFile::copy(QStringLiteral(KORVANE_BIN_DIR "/Gruppeneinteilung.abs"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString connection = QStringLiteral("raw-insert");
    double seconds = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = FULL"));
        const Clock::time_point start = Clock::now();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO \"Schütze\" (\"ID\", \"Name\", \"Gruppe\") VALUES (?, ?, ?)"));
        for (int id = 1; id <= archers; ++id) {
            const int group = id % 40 == 0 ? 0 : (id - 1) % Groups + 1;
            insert.bindValue(0, id);
            insert.bindValue(1, archerName(id) + QStringLiteral(" (%1)").arg(1 + id % 2));
            insert.bindValue(2, group == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(group));
            insert.exec();
        }
        db.commit();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return seconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_TransferToStation(benchmark::State &state)
{
    const int archers = int(state.range(0));
    const QByteArray bytes = transfer(archers);
    StationConfig config;
    config.templatePath = QStringLiteral(KORVANE_BIN_DIR "/Gruppeneinteilung.abs");
    config.tcpPort = 0;
    config.udpPort = 0;
    config.address = QStringLiteral("127.0.0.1");
    TForm1 form(config);
    form.resize(1280, 800);
    form.show();
    while (!form.server().isLinkConnected())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    double worst = 0, afterFirst = 0;
    std::vector<double> settled, raw;
    for (auto _ : state) {
        StandIn manager(form.server().tcpPort(), bytes);
        const Clock::time_point start = Clock::now();
        int stored = 0, shown = 0;
        while (!(manager.finished() && stored == archers && shown == archers)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            stored = form.store().rowCount();
            shown = namesOnBoard(form);
        }
        const Clock::time_point end = Clock::now();
        const double afterLastByte =
            std::chrono::duration<double>(end - manager.lastByte()).count();
        worst = std::max(worst, afterLastByte);
        state.SetIterationTime(afterLastByte);
        state.counters["total_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
        settled.push_back(afterLastByte);
        if (settled.size() == 1)
            afterFirst = residentMegabytes();
        raw.push_back(rawInsertSeconds(archers));
    }
    state.counters["worst_after_last_byte_ms"] = worst * 1000;
    state.counters["median_after_last_byte_ms"] = median(settled) * 1000;
    state.counters["raw_insert_median_ms"] = median(raw) * 1000;
    state.counters["ratio_to_raw"] = median(settled) / std::max(median(raw), 1e-9);
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["rss_after_first_MB"] = afterFirst;
    state.SetItemsProcessed(state.iterations() * archers);
}
BENCHMARK(BM_TransferToStation)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The program's CPU time so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name in brackets: utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Rows in the program's working copy, read beside it; -1 while it cannot be read.
int workingCopyRows(const QString &tmp)
{
    QDirIterator it(tmp, {StationStore::WorkingCopyName}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (!it.hasNext())
        return -1;
    const QString path = it.next();
    const QString connection = QStringLiteral("working-copy-reader");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery count(db);
        if (db.open() && count.exec(QStringLiteral("SELECT count(*) FROM \"Schütze\"")) &&
            count.next())
            rows = count.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// Gruppeneinteilung as a user starts it, on a 1280x800 offscreen screen, with its own runtime
// and temporary folders and free loopback ports. Stopped the normal way at the end.
class StationProgram {
public:
    StationProgram()
    {
        QFile screen(m_dir.filePath(QStringLiteral("screen.json")));
        screen.open(QIODevice::WriteOnly);
        screen.write(R"({"screens": [{"name": "Bench", "x": 0, "y": 0, "width": 1280,
                          "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.close();
        QDir(m_dir.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                         QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
        QDir(m_dir.path()).mkdir(QStringLiteral("tmp"));
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + screen.fileName());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.insert(QStringLiteral("GRUPPENEINTEILUNG_ADDRESS"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("KORVANE_DISCOVERY_ADDRESS"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("GRUPPENEINTEILUNG_TCP_PORT"), QString::number(m_port));
        env.insert(QStringLiteral("GRUPPENEINTEILUNG_UDP_PORT"), QStringLiteral("0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(KORVANE_BIN_DIR "/Gruppeneinteilung"), {});
        m_process.waitForStarted();
        // Listening once a connection is taken; the probe is the program's first manager.
        for (int i = 0; i < 500 && running(); ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~StationProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString tmp() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString pid() const { return QString::number(m_process.processId()); }

    // Waits until the program has used no CPU time for a quarter of a second.
    void waitQuiet()
    {
        qint64 last = -2;
        for (qint64 now = cpuTicks(m_process.processId()); running() && now != last;
             now = cpuTicks(m_process.processId())) {
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    // Waits until the working copy holds `rows` rows and the program is quiet: the board is
    // built then.
    void waitSettled(int rows)
    {
        while (running() && workingCopyRows(tmp()) != rows)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waitQuiet();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

void BM_StationProgramResident(benchmark::State &state)
{
    const int archers = int(state.range(0));
    const QByteArray bytes = transfer(archers);
    constexpr int Transfers = 5;
    double idle = 0, afterFirst = 0, afterLast = 0;
    for (auto _ : state) {
        StationProgram station;
        if (!station.running()) {
            state.SkipWithError("Gruppeneinteilung did not start");
            return;
        }
        station.waitQuiet();
        idle = residentMegabytes(station.pid());
        const Clock::time_point start = Clock::now();
        for (int round = 1; round <= Transfers; ++round) {
            {
                StandIn manager(station.port(), bytes);
                while (!manager.finished())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                station.waitSettled(archers);
            }
            const double resident = residentMegabytes(station.pid());
            (round == 1 ? afterFirst : afterLast) = resident;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["program_idle_rss_MB"] = idle;
    state.counters["program_rss_after_first_MB"] = afterFirst;
    state.counters["program_rss_MB"] = afterLast;
}
BENCHMARK(BM_StationProgramResident)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100,000 records are 50 times 2,000: a tournament's transfer (a header, then archers 1 to
// 1,999), or 2,000 records of bytes from a fixed random sequence (headers, archers, group
// records, anything). Sent again and again, so that the benchmark itself holds little memory.
constexpr int FloodRepeats = 50;
QByteArray floodChunk(bool random)
{
    constexpr int Records = 2000;
    if (random) {
        QByteArray bytes(Records * Wire::RecordSize, Qt::Uninitialized);
        quint32 x = 2463534242u;
        for (char &b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = char(x);
        }
        return bytes;
    }
    return transfer(Records - 1);
}

void BM_StationUnderFlood(benchmark::State &state)
{
    const bool random = state.range(0) != 0;
    const QByteArray bytes = floodChunk(random);
    StationConfig config;
    config.templatePath = QStringLiteral(KORVANE_BIN_DIR "/Gruppeneinteilung.abs");
    config.tcpPort = 0;
    config.udpPort = 0;
    config.address = QStringLiteral("127.0.0.1");

    double longest = 0, mostResident = 0;
    for (auto _ : state) {
        TForm1 form(config);
        form.resize(1280, 800);
        form.show();
        while (!form.server().isLinkConnected())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

        // The event loop's pulse: the longest time between two turns of a zero timer.
        QElapsedTimer pulse;
        qint64 pause = 0;
        int over100 = 0, turns = 0;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 gap = pulse.nsecsElapsed();
            pause = std::max(pause, gap);
            over100 += gap > 100'000'000 ? 1 : 0;
            ++turns;
            pulse.restart();
        });
        pulse.start();
        heartbeat.start();
        qsizetype handled = 0;
        QObject::connect(&form.server(), &StationServer::recordsReceived,
                         [&](const QList<StationRecord> &records) { handled += records.size(); });
        const double residentBefore = residentMegabytes();
        StandIn manager(form.server().tcpPort(), bytes, FloodRepeats);
        const Clock::time_point start = Clock::now();
        // Done when every record is handled, or when the station has closed the connection (the
        // stand-in reads nothing, so the group records of the random bytes pile up for it).
        const qsizetype all = FloodRepeats * bytes.size() / Wire::RecordSize;
        bool seen = false;
        while (handled < all && !(seen && form.server().managerCount() == 0)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            seen = seen || form.server().managerCount() > 0;
            mostResident = std::max(mostResident, residentMegabytes());
        }
        state.counters["rss_before_MB"] = residentBefore;
        state.counters["handled"] = double(handled);
        state.counters["turns"] = turns;
        state.counters["pauses_over_100ms"] = over100;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        heartbeat.stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        longest = std::max(longest, double(pause) / 1e6);
    }
    state.counters["longest_pause_ms"] = longest;
    state.counters["most_rss_MB"] = mostResident;
}
BENCHMARK(BM_StationUnderFlood)
    ->ArgName("random")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
