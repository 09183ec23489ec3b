#pragma once

#include "shared/RecordStream.h"
#include "shared/StationRecord.h"
#include "station/StationConfig.h"
#include "station/StationRules.h"

#include <QHash>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// The station's network side: UDPServer answers every datagram with the station address,
// Server accepts any number of connections and reads records from each, and Client is the
// loopback link through which the board's group records reach Server and from there every
// manager. The loopback link is told apart by the connection itself (the server side of
// Client's own socket), so a manager on this computer is a manager like any other.
class StationServer : public QObject {
    Q_OBJECT
public:
    StationServer(const StationConfig &config, QObject *parent = nullptr);
    ~StationServer() override;

    // UDP listener on, Server listening, loopback link opened.
    void start();
    // Everything closed for good; the loopback link is not reopened.
    void stop();
    // "Neu starten": everything closed, pending events run, everything opened again.
    void restart();
    // Opens the loopback link unless it is open or opening.
    void openLink();

    quint16 managerCount() const { return m_managers.count(); }
    // The ports in use (the chosen ones when the configuration asked for any free port).
    quint16 tcpPort() const { return m_tcpPort; }
    quint16 udpPort() const { return m_udpPort; }
    bool isListening() const;
    bool isUdpBound() const;
    bool isLinkConnected() const;
    QTcpSocket *client() const { return m_client; }

    // Sends a record over the loopback link, again while the link stays connected, until one
    // send hands over the whole record. False when it did not go out.
    bool sendOverLink(const StationRecord &record);
    // One send of the record to every manager connection.
    void relay(const StationRecord &record);

    // The components' events.
    void UDPServerUDPRead();
    void ServerClientConnect(QTcpSocket *socket);
    void ServerClientDisconnect(QTcpSocket *socket);
    void ServerClientError(QTcpSocket *socket);
    void ServerClientRead(QTcpSocket *socket);
    void ClientDisconnect();
    void ClientError();

signals:
    // A connection was accepted; `manager` is false for the loopback link.
    void connectionAccepted(bool manager, const QString &address);
    // A connection of the server closed, whichever it was.
    void connectionClosed();
    // An error ended a manager connection.
    void managerFailed();
    // Whole records read from one connection, in order.
    void recordsReceived(const QList<StationRecord> &records);

private:
    struct Connection {
        bool manager = true;
        RecordStream stream;
    };

    void ensureUdp();
    void ensureListening();
    void closeConnections();
    void acceptPending();

    QUdpSocket *m_udp;
    QTcpServer *m_server;
    QTcpSocket *m_client;
    QHash<QTcpSocket *, Connection> m_connections;
    StationRules::ManagerCount m_managers;
    QString m_address;
    quint16 m_tcpPort;
    quint16 m_udpPort;
    quint16 m_linkPort = 0; // local port of the loopback link's current socket
    bool m_closing = false; // no reconnect of the loopback link while closing
    bool m_stopped = false;
};
