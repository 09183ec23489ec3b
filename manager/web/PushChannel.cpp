/*
 * Keeps a table of open WebSocket pages, sends them text and pings, and closes those that fall
 * behind. A page enters through adopt() and leaves through drop() when its socket disconnects, or
 * through closeAll().
 */
#include "manager/web/PushChannel.h"

#include <QWebSocket>

namespace {
// Pages send nothing but control frames; anything bigger is a broken or hostile client.
constexpr quint64 kMaxIncoming = 1024;
} // namespace

PushChannel::PushChannel(const LiveLimits &limits, QObject *parent)
    : QObject(parent), m_limits(limits)
{
    m_ping.setInterval(limits.pingIntervalMs);
    connect(&m_ping, &QTimer::timeout, this, &PushChannel::ping);
    m_ping.start();
}

PushChannel::~PushChannel()
{
    closeAll();
}

void PushChannel::adopt(std::unique_ptr<QWebSocket> owned, const QByteArray &greeting)
{
    QWebSocket *socket = owned.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncoming);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncoming);
    Page page;
    // Starting the clock now gives a new page the full pong timeout before ping() can find it
    // silent.
    page.lastSign.start();
    m_sockets.insert(socket, page);
    connect(socket, &QWebSocket::pong, this, [this, socket] {
        if (auto it = m_sockets.find(socket); it != m_sockets.end())
            it->lastSign.start();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    if (!greeting.isEmpty())
        socket->sendTextMessage(QString::fromUtf8(greeting));
    emit countChanged(count());
}

void PushChannel::broadcast(const QByteArray &text)
{
    const QString message = QString::fromUtf8(text);
    // abort() can emit disconnected at once, and drop() would then change m_sockets under the
    // loop, so stuck sockets are gathered first.
    QList<QWebSocket *> stuck;
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
        QWebSocket *socket = it.key();
        if (socket->bytesToWrite() > m_limits.maxUnsent)
            stuck << socket;
        else
            socket->sendTextMessage(message);
    }
    for (QWebSocket *socket : stuck)
        socket->abort();
}

void PushChannel::ping()
{
    QList<QWebSocket *> silent;
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
        // Checked once per ping interval, so a silent page goes at the first tick after its
        // timeout.
        if (it->lastSign.elapsed() > m_limits.pongTimeoutMs ||
            it.key()->bytesToWrite() > m_limits.maxUnsent)
            silent << it.key();
        else
            it.key()->ping();
    }
    for (QWebSocket *socket : silent)
        socket->abort();
}

void PushChannel::drop(QWebSocket *socket)
{
    if (!m_sockets.remove(socket))
        return;
    // The socket is still emitting its signal here, so it must not be deleted directly.
    socket->deleteLater();
    emit countChanged(count());
}

void PushChannel::closeAll()
{
    const QList<QWebSocket *> sockets = m_sockets.keys();
    m_sockets.clear();
    for (QWebSocket *socket : sockets) {
        // The table is already empty and the signals are cut, so abort() cannot reach drop() and
        // countChanged comes once, not per socket.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (!sockets.isEmpty())
        emit countChanged(0);
}
