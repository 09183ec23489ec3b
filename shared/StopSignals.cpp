/*
 * Carries SIGTERM and SIGINT into the Qt event loop: the handler writes a byte to one end of a
 * socket pair, the notifier wakes on the other end, and readSignal takes the byte and emits
 * stopRequested.
 */
#include "shared/StopSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // A signal handler may call only async-signal-safe functions; write is one, emitting a Qt
    // signal is not.
    [[maybe_unused]] auto n = ::write(g_pipe[0], &c, 1);
}
} // namespace
#endif

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    // The pair is created once and reused by a later object. If that fails, no handler is
    // installed.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_UNIX
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
#endif
}

void StopSignals::readSignal()
{
#ifdef Q_OS_UNIX
    char c;
    // An unread byte would keep the notifier firing.
    [[maybe_unused]] auto n = ::read(g_pipe[1], &c, 1);
#endif
    emit stopRequested();
}
