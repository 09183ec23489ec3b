#include "manager/web/LiveListener.h"

#include <QTcpSocket>
#include <utility>

namespace {
const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");
} // namespace

LiveListener::LiveListener(const LiveLimits &limits, QObject *parent)
    : QTcpServer(parent), m_limits(limits)
{
    setMaxPendingConnections(limits.maxConnections);
    m_sweep.setInterval(limits.sweepIntervalMs);
    connect(&m_sweep, &QTimer::timeout, this, &LiveListener::sweep);
    m_sweep.start();
}

LiveListener::~LiveListener()
{
    closeAll();
}

void LiveListener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_connections.size() >= m_limits.maxConnections) {
        socket->abort();
        delete socket;
        return;
    }
    // Reads stop at this much buffered data, so a flood never piles up in memory.
    socket->setReadBufferSize(2 * m_limits.maxHead);
    Connection c;
    c.socket = socket;
    c.idleSince.start();
    c.writeSince.start();
    m_connections.insert(socket, c);
    // Connected before the HTTP server's own handler, so it sees every byte first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readSome(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (auto it = m_connections.find(socket); it != m_connections.end())
            it->writeSince.start();
    });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    addPendingConnection(socket);
    emit connectionCountChanged(connectionCount());
}

void LiveListener::readSome(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->stream)
        return;
    const QByteArray fresh = socket->peek(socket->bytesAvailable());
    if (fresh.isEmpty())
        return;
    Connection &c = *it;
    if (c.headBytes == 0)
        c.headSince.start();
    // Walk the heads that end in these bytes: each must have stayed within the bound; what
    // follows the last end belongs to the next request.
    const QByteArray seen = c.tail + fresh;
    qsizetype from = 0;                           // start of the current head within `seen`
    qint64 carried = c.headBytes - c.tail.size(); // its bytes before `seen`
    for (qsizetype end; (end = seen.indexOf(kHeadEnd, from)) >= 0;) {
        if (carried + end + kHeadEnd.size() - from > m_limits.maxHead) {
            refuseOversized(socket);
            return;
        }
        from = end + kHeadEnd.size();
        carried = 0;
        c.headSince.start();
    }
    c.headBytes = carried + seen.size() - from;
    // Enough of the current head to find its end across reads.
    c.tail = seen.right(std::min<qint64>(kHeadEnd.size() - 1, c.headBytes));
    c.idleSince.start();
    if (c.headBytes > m_limits.maxHead)
        refuseOversized(socket);
}

void LiveListener::refuseOversized(QTcpSocket *socket)
{
    // The HTTP server never sees the rest: its handler is cut off and the data dropped.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    socket->write("HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
                  "Connection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void LiveListener::handOver(const QHostAddress &peer, quint16 peerPort)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        QTcpSocket *socket = it->socket;
        if (socket && socket->peerPort() == peerPort && socket->peerAddress().isEqual(peer)) {
            it->stream = true;
            connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
            return;
        }
    }
}

void LiveListener::forget(QTcpSocket *socket)
{
    if (m_connections.remove(socket))
        emit connectionCountChanged(connectionCount());
}

void LiveListener::closeAll()
{
    const QHash<QTcpSocket *, Connection> connections = std::exchange(m_connections, {});
    for (const Connection &c : connections)
        if (c.socket) {
            c.socket->abort();
            c.socket->deleteLater();
        }
    if (!connections.isEmpty())
        emit connectionCountChanged(0);
}

void LiveListener::sweep()
{
    QList<QTcpSocket *> overdue;
    const qsizetype before = m_connections.size();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (!it->socket)
            it = m_connections.erase(it);
        else
            ++it;
    }
    if (m_connections.size() != before)
        emit connectionCountChanged(connectionCount());
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        QTcpSocket *socket = it.key();
        Connection &c = *it;
        if (c.stream)
            continue;
        const qint64 unsent = socket->bytesToWrite();
        if (unsent == 0)
            c.writeSince.start();
        else
            c.idleSince.start();
        const bool slowHead = c.headBytes > 0 && c.headSince.elapsed() > m_limits.headTimeoutMs;
        // Unsent data is fine while the client takes some of it now and then.
        const bool stuck = unsent > m_limits.maxUnsent ||
                           (unsent > 0 && c.writeSince.elapsed() > m_limits.writeTimeoutMs);
        const bool idle = c.headBytes == 0 && c.idleSince.elapsed() > m_limits.idleTimeoutMs;
        if (slowHead || stuck || idle)
            overdue << socket;
    }
    for (QTcpSocket *socket : overdue)
        socket->abort();
}
