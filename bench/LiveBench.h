#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <functional>

class LiveResults;
class QString;

// What the benchmarks of the pages' server share: the server's event loop kept running while
// clients work on other threads, a blocking HTTP exchange for those threads, and a watch on the
// loop's longest pause.
namespace LiveBench {

// Starts `live` serving `file` on a free loopback port; a benchmark that cannot do that ends.
void serveOnLoopback(LiveResults &live, const QString &file);
// Runs `work` on a thread while this thread's event loop serves; returns when it is done.
void whileServing(const std::function<void()> &work);
// Serves for `ms` milliseconds.
void serveFor(int ms);
// Sends `request` (whole, with "Connection: close") to the server on loopback from the calling
// thread and returns the whole answer; empty when the server cannot be reached.
QByteArray exchange(quint16 port, const QByteArray &request);
// The status of an answer: 200 from "HTTP/1.1 200 OK…"; 0 for none.
int statusOf(const QByteArray &answer);

// Watches this thread's event loop between start() and stop(). The longest gap between ticks of
// a 1 ms timer (wall time, which on a busy machine includes the time the thread was not
// scheduled at all) and how many gaps passed a frame (16 ms); and the longest stretch the loop
// worked between two waits, in this thread's own CPU time and in wall time.
class LoopWatch {
public:
    void start();
    void stop();
    double longestPauseMs() const { return double(m_longest) / 1e6; }
    double longestBusyCpuMs() const { return double(m_busiest) / 1e6; }
    double longestBusyWallMs() const { return double(m_busiestWall) / 1e6; }
    int gapsOverAFrame() const { return m_overFrame; }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0, m_longest = 0, m_busySince = -1, m_busiest = 0;
    qint64 m_busyWallSince = -1, m_busiestWall = 0;
    int m_overFrame = 0;
    QMetaObject::Connection m_awake, m_blocks, m_ticks;
};

} // namespace LiveBench
