/*
 * Plays the station end of the link on one UDP and one TCP socket, driven by the Qt event loop.
 * Datagrams are answered with a configurable payload after a delay. Each TCP connection gets its
 * own decoder and its own list of records, which outlives the connection, while m_open holds just
 * the live sockets.
 */
#include "tests/manager/link/StationStandIn.h"

#include "shared/WireConstants.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

StationStandIn::StationStandIn(QObject *parent)
    : QObject(parent), m_udp(new QUdpSocket(this)), m_server(new QTcpServer(this))
{
    connect(m_udp, &QUdpSocket::readyRead, this, &StationStandIn::answer);
    connect(m_server, &QTcpServer::newConnection, this, &StationStandIn::accept);
}

StationStandIn::~StationStandIn()
{
    for (QTcpSocket *s : std::as_const(m_open))
        s->disconnect(this);
}

bool StationStandIn::listen(const QHostAddress &address, quint16 udpPort, quint16 tcpPort)
{
    // A reply set earlier is kept. The wildcard address names no host, so it leaves the reply
    // empty.
    if (m_reply.isEmpty() && address != QHostAddress(QHostAddress::AnyIPv4))
        m_reply = address.toString().toLatin1();
    return m_udp->bind(address, udpPort) && m_server->listen(address, tcpPort);
}

quint16 StationStandIn::udpPort() const
{
    return m_udp->localPort();
}

quint16 StationStandIn::tcpPort() const
{
    return m_server->serverPort();
}

void StationStandIn::setReply(const QByteArray &payload, int delayMs)
{
    m_reply = payload;
    m_replyDelayMs = delayMs;
}

void StationStandIn::answer()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_udp->receiveDatagram();
        const QHostAddress to = request.senderAddress();
        const quint16 port = quint16(request.senderPort());
        // The payload is read when the timer fires, so a later setReply also changes answers still
        // waiting.
        QTimer::singleShot(m_replyDelayMs, this, [this, to, port] {
            m_udp->writeDatagram(m_reply, to, port);
            ++m_answered;
        });
    }
}

void StationStandIn::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The lambda keeps an index because a later append may move the inner lists.
        const int index = int(m_received.size());
        m_received.append(QList<StationRecord>());
        m_open.append(socket);
        auto stream = std::make_shared<RecordStream>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, stream, index] {
            for (const StationRecord &r : stream->feed(socket->readAll())) {
                m_received[index].append(r);
                emit recordReceived(r);
                if (onRecord)
                    onRecord(r, int(m_received[index].size()) - 1);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_open.removeAll(socket);
            // Deferred because onRecord may drop the connection while the readyRead handler is
            // still looping.
            socket->deleteLater();
        });
    }
}

QList<StationRecord> StationStandIn::records(int connection) const
{
    if (m_received.isEmpty())
        return {};
    // With three connections, -1 gives index 2; other numbers must be below connections().
    return m_received.at(connection < 0 ? m_received.size() - 1 : connection);
}

void StationStandIn::send(const StationRecord &record)
{
    const QByteArray bytes = record.encode();
    for (QTcpSocket *s : std::as_const(m_open))
        s->write(bytes);
}

void StationStandIn::dropConnections()
{
    // abort() can emit disconnected at once, which removes the socket from m_open, so the loop
    // walks a copy.
    const QList<QTcpSocket *> open = m_open;
    for (QTcpSocket *s : open)
        s->abort();
}
