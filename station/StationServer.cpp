#include "station/StationServer.h"

#include "shared/Discovery.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

quintptr key(const QTcpSocket *socket)
{
    return quintptr(socket);
}

} // namespace

StationServer::StationServer(const StationConfig &config, QObject *parent)
    : QObject(parent), m_udp(new QUdpSocket(this)), m_server(new QTcpServer(this)),
      m_client(new QTcpSocket(this)), m_address(config.address), m_tcpPort(config.tcpPort),
      m_udpPort(config.udpPort)
{
    m_udp->setObjectName(QStringLiteral("UDPServer"));
    m_server->setObjectName(QStringLiteral("Server"));
    m_client->setObjectName(QStringLiteral("Client"));
    connect(m_udp, &QUdpSocket::readyRead, this, &StationServer::UDPServerUDPRead);
    connect(m_server, &QTcpServer::newConnection, this, &StationServer::acceptPending);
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
    ensureUdp();
    ensureListening();
    openLink();
}

void StationServer::stop()
{
    m_stopped = true;
    m_closing = true;
    m_udp->close();
    m_client->abort();
    closeConnections();
    m_server->close();
}

void StationServer::restart()
{
    if (m_stopped || m_closing)
        return;
    m_closing = true;
    m_udp->close();
    closeConnections();
    m_server->close();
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
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        QTcpSocket *socket = it.key();
        if (it->manager && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(bytes);
            socket->flush();
        }
    }
}

void StationServer::UDPServerUDPRead()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_udp->receiveDatagram();
        if (request.senderAddress().isNull() || request.senderPort() < 0)
            continue;
        // Whatever the datagram holds, the answer is the station address.
        m_udp->writeDatagram(Discovery::replyPayload(m_address), request.senderAddress(),
                             quint16(request.senderPort()));
    }
    ensureListening();
}

void StationServer::acceptPending()
{
    while (m_server->hasPendingConnections())
        ServerClientConnect(m_server->nextPendingConnection());
}

void StationServer::ServerClientConnect(QTcpSocket *socket)
{
    // The server side of our own client socket is the loopback link; every other connection is
    // a manager, one on this computer included.
    const bool link =
        socket->peerAddress().isLoopback() && m_linkPort != 0 && socket->peerPort() == m_linkPort;
    m_connections.insert(socket, Connection{!link, {}});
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
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool manager = it->manager;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    if (manager) {
        m_managers.ended(key(socket));
        if (!m_closing)
            ensureUdp();
    }
    emit connectionClosed();
}

void StationServer::ServerClientError(QTcpSocket *socket)
{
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
    if (!m_closing)
        ensureListening();
}

void StationServer::ServerClientRead(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const QList<StationRecord> records = it->stream.feed(socket->readAll());
    if (!records.isEmpty())
        emit recordsReceived(records);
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
    if (m_server->listen(QHostAddress::AnyIPv4, m_tcpPort) && m_tcpPort == 0)
        m_tcpPort = m_server->serverPort();
}

void StationServer::openLink()
{
    if (m_client->state() != QAbstractSocket::UnconnectedState || m_tcpPort == 0)
        return;
    // Bound first, so that its port is known before Server accepts the connection.
    if (!m_client->bind(QHostAddress::LocalHost, 0))
        return;
    m_linkPort = m_client->localPort();
    m_client->connectToHost(QHostAddress::LocalHost, m_tcpPort);
}

void StationServer::closeConnections()
{
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        // A socket that was no longer connected reports no disconnect of its own.
        ServerClientDisconnect(socket);
    }
}
