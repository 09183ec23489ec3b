#include "station/StationServer.h"

#include "shared/Discovery.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <winsock2.h>
#endif

namespace {

quintptr key(const QTcpSocket *socket)
{
    return quintptr(socket);
}

// Keep-alive probes after a short silence, so that a peer that is gone without a word ends its
// connection within about a minute instead of the system's two hours.
void keepAlive(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(socket->socketDescriptor());
    const int idle = StationServer::KeepAliveIdleS;
    const int interval = StationServer::KeepAliveIntervalS;
    const int probes = StationServer::KeepAliveProbes;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
#endif
}

// Bytes that have arrived for a connection but wait in the system, beyond the socket's own
// (bounded) read buffer.
qint64 systemBytes(const QTcpSocket *socket)
{
#ifdef Q_OS_UNIX
    int bytes = 0;
    if (::ioctl(int(socket->socketDescriptor()), FIONREAD, &bytes) == 0)
        return bytes;
#elif defined(Q_OS_WIN)
    u_long bytes = 0;
    if (::ioctlsocket(SOCKET(socket->socketDescriptor()), FIONREAD, &bytes) == 0)
        return qint64(bytes);
#endif
    return 0;
}

} // namespace

StationServer::StationServer(const StationConfig &config, QObject *parent)
    : QObject(parent), m_udp(new QUdpSocket(this)), m_server(new QTcpServer(this)),
      m_client(new QTcpSocket(this)), m_address(config.address), m_tcpPort(config.tcpPort),
      m_udpPort(config.udpPort), m_headerTimeoutMs(config.headerTimeoutMs)
{
    m_udp->setObjectName(QStringLiteral("UDPServer"));
    m_server->setObjectName(QStringLiteral("Server"));
    m_client->setObjectName(QStringLiteral("Client"));
    connect(m_udp, &QUdpSocket::readyRead, this, &StationServer::UDPServerUDPRead);
    connect(m_server, &QTcpServer::newConnection, this, &StationServer::acceptPending);
    connect(m_server, &QTcpServer::acceptError, this, &StationServer::pauseAccepting);
    m_acceptPause = new QTimer(this);
    m_acceptPause->setSingleShot(true);
    m_acceptPause->setInterval(AcceptPauseMs);
    connect(m_acceptPause, &QTimer::timeout, this, &StationServer::resumeAccepting);
    connect(m_client, &QTcpSocket::disconnected, this, &StationServer::ClientDisconnect);
    connect(m_client, &QTcpSocket::errorOccurred, this, &StationServer::ClientError);
}

StationServer::~StationServer()
{
    stop();
}

void StationServer::start()
{
    m_stopped = false;
    m_closing = false;
    m_ownAddresses = QNetworkInterface::allAddresses();
    if (const QHostAddress station(m_address); !station.isNull())
        m_ownAddresses.append(station);
    ensureUdp();
    ensureListening();
    openLink();
    const auto cannotOpen = [](quint16 port, const char *kind, const QString &reason) {
        return QStringLiteral("Der Port %1 (%2) kann nicht geöffnet werden: Er wird schon von "
                              "einem anderen Programm benutzt oder ist gesperrt (%3). "
                              "Gruppeneinteilung wird beendet.")
            .arg(port)
            .arg(QLatin1String(kind), reason);
    };
    if (!m_server->isListening())
        m_startError = cannotOpen(m_tcpPort, "TCP", m_server->errorString());
    else if (!isUdpBound())
        m_startError = cannotOpen(m_udpPort, "UDP", m_udp->errorString());
    else
        m_startError.clear();
}

void StationServer::stop()
{
    m_stopped = true;
    m_closing = true;
    m_udp->close();
    m_client->abort();
    closeConnections();
    closeServer();
}

void StationServer::restart()
{
    if (m_stopped || m_closing)
        return;
    m_closing = true;
    m_udp->close();
    closeConnections();
    closeServer();
    m_client->abort();
    // Let the events of the closed connections run before everything opens again.
    QTimer::singleShot(0, this, [this] {
        if (!m_stopped)
            start();
    });
}

bool StationServer::isListening() const
{
    return m_server->isListening();
}

bool StationServer::isUdpBound() const
{
    return m_udp->state() == QAbstractSocket::BoundState;
}

bool StationServer::isLinkConnected() const
{
    return m_client->state() == QAbstractSocket::ConnectedState;
}

bool StationServer::sendOverLink(const StationRecord &record)
{
    const QByteArray bytes = record.encode();
    // Retried only while the link is up; a link that closes ends the attempts.
    constexpr int MostAttempts = 51;
    for (int attempt = 0; attempt < MostAttempts && isLinkConnected(); ++attempt) {
        if (m_client->write(bytes) == bytes.size()) {
            m_client->flush();
            return true;
        }
    }
    return false;
}

void StationServer::relay(const StationRecord &record)
{
    const QByteArray bytes = record.encode();
    QList<QTcpSocket *> stalled;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        QTcpSocket *socket = it.key();
        if (!it->manager || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // A manager that reads never gets near the bound; one that does not read would keep
        // every record in our memory until it closes.
        if (socket->bytesToWrite() + bytes.size() > MostUnsentBytes) {
            stalled.append(socket);
            continue;
        }
        socket->write(bytes);
        socket->flush();
    }
    for (QTcpSocket *socket : std::as_const(stalled))
        drop(socket);
}

void StationServer::drop(QTcpSocket *socket)
{
    socket->abort();
    ServerClientDisconnect(socket);
}

bool StationServer::isOwnDatagram(const QHostAddress &sender, int senderPort) const
{
    if (senderPort != m_udpPort)
        return false;
    if (sender.isLoopback())
        return true;
    return std::any_of(m_ownAddresses.cbegin(), m_ownAddresses.cend(),
                       [&](const QHostAddress &own) { return own.isEqual(sender); });
}

void StationServer::UDPServerUDPRead()
{
    // Only the datagrams that are here now: an answer that comes back to this socket (its own
    // address as the sender) waits for the next turn of the event loop and is not answered.
    QList<QNetworkDatagram> requests;
    while (requests.size() < MostDatagramsPerTurn && m_udp->hasPendingDatagrams())
        requests.append(m_udp->receiveDatagram());
    for (const QNetworkDatagram &request : std::as_const(requests)) {
        if (request.senderAddress().isNull() || request.senderPort() < 0)
            continue;
        if (isOwnDatagram(request.senderAddress(), request.senderPort()))
            continue;
        // Another station's answer: answering it would start an endless exchange.
        if (Discovery::isReply(request.data()))
            continue;
        // Whatever else the datagram holds, the answer is the station address.
        m_udp->writeDatagram(Discovery::replyPayload(m_address), request.senderAddress(),
                             quint16(request.senderPort()));
    }
    ensureListening();
}

bool StationServer::isLink(const QTcpSocket *socket) const
{
    // The server side of our own client socket is the loopback link; every other connection is
    // a manager, one on this computer included.
    return socket->peerAddress().isLoopback() && m_linkPort != 0 &&
           socket->peerPort() == m_linkPort;
}

void StationServer::acceptPending()
{
    while (m_server->hasPendingConnections())
        admit(m_server->nextPendingConnection());
}

void StationServer::admit(QTcpSocket *socket)
{
    if (!isLink(socket) && m_managers.count() >= MostManagers) {
        // Far more than any tournament has. A connection that never said a word gives way: a
        // manager sends its header at once, so only idle or half-open peers are dropped. When
        // every one has spoken, it is a flood of connections, turned away at once.
        if (QTcpSocket *silent = silentManager()) {
            drop(silent);
        } else {
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
    ServerClientConnect(socket);
}

QTcpSocket *StationServer::silentManager() const
{
    for (QTcpSocket *socket : m_order) {
        const auto it = m_connections.constFind(socket);
        if (it != m_connections.cend() && it->manager && !it->heard)
            return socket;
    }
    return nullptr;
}

void StationServer::acceptReady()
{
#ifdef Q_OS_UNIX
    const int listening = int(m_server->socketDescriptor());
    for (int i = 0; i < MostManagers; ++i) {
        const int descriptor = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pauseAccepting();
            return;
        }
        auto *socket = new QTcpSocket(m_server);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            delete socket;
            continue;
        }
        admit(socket);
    }
#endif
}

void StationServer::pauseAccepting()
{
    // The system refused a connection (no file descriptors or memory left). Trying again at once
    // would only fail again at full speed; a short pause lets connections close first.
    if (m_acceptor)
        m_acceptor->setEnabled(false);
    else
        m_server->pauseAccepting();
    m_acceptPause->start();
}

void StationServer::resumeAccepting()
{
    if (m_acceptor)
        m_acceptor->setEnabled(true);
    else if (m_server->isListening())
        m_server->resumeAccepting();
}

void StationServer::ServerClientConnect(QTcpSocket *socket)
{
    const bool link = isLink(socket);
    // What the socket reads ahead of us stays small; a peer that sends faster than the station
    // handles records waits in its own send buffer.
    socket->setReadBufferSize(qint64(MostRecordsPerTurn) * Wire::RecordSize);
    m_connections.insert(socket, Connection{!link, {}});
    m_order.append(socket);
    if (!link) {
        keepAlive(socket);
        // A manager's header record comes at once; a connection silent for long is idle or
        // half-open and would only hold a slot. The timer goes with the socket.
        QTimer::singleShot(m_headerTimeoutMs, socket, [this, socket] {
            const auto it = m_connections.constFind(socket);
            if (it != m_connections.cend() && !it->heard)
                drop(socket);
        });
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ServerClientRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { ServerClientDisconnect(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket] { ServerClientError(socket); });
    if (!link)
        m_managers.accepted(key(socket));
    emit connectionAccepted(!link, socket->peerAddress().toString());
}

void StationServer::ServerClientDisconnect(QTcpSocket *socket)
{
    readRest(socket);
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool manager = it->manager;
    forget(socket);
    if (manager && !m_closing)
        ensureUdp();
    emit connectionClosed();
}

void StationServer::forget(QTcpSocket *socket)
{
    m_connections.remove(socket);
    m_order.removeOne(socket);
    m_managers.ended(key(socket));
    socket->disconnect(this);
    socket->deleteLater();
}

void StationServer::ServerClientError(QTcpSocket *socket)
{
    readRest(socket);
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (it->manager) {
        if (!m_closing)
            ensureUdp();
        // Counted off here or by the disconnect, whichever reports the end first.
        m_managers.ended(key(socket));
        emit managerFailed();
    }
    // A socket that is no longer connected reports no disconnect after its error: its slot and
    // the socket go now.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        forget(socket);
    if (!m_closing)
        ensureListening();
}

void StationServer::ServerClientRead(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->turnPending)
        return;
    // At most MostRecordsPerTurn whole records now, the rest in order on the next turn.
    const qint64 wanted = qint64(MostRecordsPerTurn) * Wire::RecordSize - it->stream.pending();
    const QList<StationRecord> records = it->stream.feed(socket->read(wanted));
    if (!records.isEmpty())
        it->heard = true;
    const qint64 unread = it->stream.pending() + socket->bytesAvailable();
    const bool over = unread + systemBytes(socket) < Wire::RecordSize;
    if (unread >= Wire::RecordSize) {
        it->turnPending = true;
        QTimer::singleShot(0, this, [this, guarded = QPointer<QTcpSocket>(socket)] {
            const auto next = guarded ? m_connections.find(guarded) : m_connections.end();
            if (next == m_connections.end())
                return;
            next->turnPending = false;
            ServerClientRead(guarded);
        });
    }
    // Acting on the records may close this very connection (the relay), so `it` is not used
    // after this.
    if (!records.isEmpty())
        emit recordsReceived(records);
    if (over)
        emit drained();
}

void StationServer::readRest(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || socket->bytesAvailable() == 0)
        return;
    // No more than the socket's read buffer holds: its size is bounded.
    const QList<StationRecord> records = it->stream.feed(socket->readAll());
    if (!records.isEmpty())
        emit recordsReceived(records);
    emit drained();
}

void StationServer::ClientDisconnect()
{
    if (m_closing)
        return;
    // Reconnected from the event loop: the socket is still inside its disconnect here.
    QTimer::singleShot(0, this, [this] {
        if (!m_closing)
            openLink();
    });
}

void StationServer::ClientError()
{
    // Handled: no message; the link is reopened by its disconnect, by showing the window and
    // by "Neu starten".
}

void StationServer::ensureUdp()
{
    if (m_udp->state() == QAbstractSocket::BoundState)
        return;
    if (m_udp->bind(QHostAddress::AnyIPv4, m_udpPort) && m_udpPort == 0)
        m_udpPort = m_udp->localPort();
}

void StationServer::ensureListening()
{
    if (m_server->isListening())
        return;
    if (!m_server->listen(QHostAddress::AnyIPv4, m_tcpPort))
        return;
    if (m_tcpPort == 0)
        m_tcpPort = m_server->serverPort();
#ifdef Q_OS_UNIX
    // Accepted here rather than by Server: when no file descriptor is left, Server retries the
    // failing accept at once, at full speed, without reporting it.
    m_server->pauseAccepting();
    m_acceptor = new QSocketNotifier(m_server->socketDescriptor(), QSocketNotifier::Read, m_server);
    connect(m_acceptor, &QSocketNotifier::activated, this, &StationServer::acceptReady);
#endif
}

void StationServer::openLink()
{
    if (m_client->state() != QAbstractSocket::UnconnectedState || !m_server->isListening())
        return;
    // Bound first, so that its port is known before Server accepts the connection.
    if (!m_client->bind(QHostAddress::LocalHost, 0))
        return;
    m_linkPort = m_client->localPort();
    m_client->connectToHost(QHostAddress::LocalHost, m_tcpPort);
}

void StationServer::closeServer()
{
    // The notifier goes before the descriptor it watches.
    delete m_acceptor;
    m_acceptor = nullptr;
    m_acceptPause->stop();
    m_server->close();
}

void StationServer::closeConnections()
{
    // A socket that was no longer connected reports no disconnect of its own: each is dropped.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets)
        drop(socket);
}
