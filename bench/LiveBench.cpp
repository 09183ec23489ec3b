/*
 * Lets a server and its clients share one process: the server answers from the calling thread's
 * event loop while blocking socket calls run on another thread. So exchange() belongs in the work
 * given to whileServing(); on the serving thread it would block the loop that has to answer it.
 * LoopWatch observes that loop through a timer and the dispatcher's signals.
 */
#include "bench/LiveBench.h"

#include "manager/web/LiveResults.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace LiveBench {
namespace {
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

void serveOnLoopback(LiveResults &live, const QString &file)
{
    QString error;
    if (!live.start(file, QHostAddress(QHostAddress::LocalHost), 0, &error))
        qFatal("%s", qPrintable(error));
}

void whileServing(const std::function<void()> &work)
{
    QEventLoop loop;
    std::thread t([&] {
        work();
        // Queued, so the quit runs in the loop's own thread; if the work ends before exec()
        // begins, it waits there instead of being lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    t.join();
}

void serveFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray exchange(quint16 port, const QByteArray &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 ||
        ::send(fd, request.constData(), size_t(request.size()), 0) < 0) {
        ::close(fd);
        return {};
    }
    QByteArray answer;
    char buffer[65536];
    // Reads until the server closes the connection, hence the "Connection: close" in the request;
    // a receive error also ends the loop, keeping what came so far.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, n);
    ::close(fd);
    return answer;
}

int statusOf(const QByteArray &answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

void LoopWatch::start()
{
    m_last = m_longest = m_busiest = m_busiestWall = 0;
    m_busySince = m_busyWallSince = -1;
    m_overFrame = 0;
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    m_ticks = QObject::connect(&m_tick, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        if (now - m_last > 16'000'000)
            ++m_overFrame;
        m_last = now;
    });
    auto *dispatcher = QAbstractEventDispatcher::instance();
    m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
        m_busySince = threadCpuNs();
        m_busyWallSince = m_clock.nsecsElapsed();
    });
    m_blocks = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        // -1 means no awake was seen since the last wait, as when start() is called mid-stretch;
        // that stretch is not counted.
        if (m_busySince >= 0) {
            m_busiest = std::max(m_busiest, threadCpuNs() - m_busySince);
            m_busiestWall = std::max(m_busiestWall, m_clock.nsecsElapsed() - m_busyWallSince);
        }
        m_busySince = -1;
    });
    // m_last is 0, so the first gap counts from here.
    m_clock.start();
    m_tick.start();
}

void LoopWatch::stop()
{
    m_tick.stop();
    // The dispatcher's handlers hold `this`, so stop() must run before the watch is destroyed; a
    // second start() without it would leave the old handlers connected too.
    QObject::disconnect(m_ticks);
    QObject::disconnect(m_awake);
    QObject::disconnect(m_blocks);
}

} // namespace LiveBench
