#pragma once

#include "shared/RecordStream.h"
#include "shared/StationRecord.h"
#include "station/StationConfig.h"
#include "station/StationRules.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QSocketNotifier;
class QTcpServer;
class QTimer;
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
    // Bounds that keep a hostile or broken peer from taking the station down; a real tournament
    // stays far below each of them.
    // Open manager connections. At the bound a connection that has never sent a record makes
    // room for a new one; when every one has, a connection beyond them is closed at once.
    static constexpr int MostManagers = 64;
    // TCP keep-alive on manager connections: a peer that vanished without a word (a computer
    // switched off, a cable pulled) is found within about a minute.
    static constexpr int KeepAliveIdleS = 20;
    static constexpr int KeepAliveIntervalS = 5;
    static constexpr int KeepAliveProbes = 6;
    // Unsent bytes a manager connection may hold (about 2,000 records); a connection that does
    // not read is closed when it would pass them.
    static constexpr qint64 MostUnsentBytes = 1024 * 1024;
    // Records handled per connection and turn of the event loop; the rest waits for the next
    // turn, so discovery, new connections and the window keep their turn under a flood.
    static constexpr int MostRecordsPerTurn = 64;
    // Datagrams answered per turn of the event loop.
    static constexpr int MostDatagramsPerTurn = 64;
    // How long accepting pauses after the system refused a connection (no descriptors left).
    static constexpr int AcceptPauseMs = 200;

    StationServer(const StationConfig &config, QObject *parent = nullptr);
    ~StationServer() override;

    // UDP listener on, Server listening, loopback link opened (only when Server listens: else the
    // link would reach whatever else listens on the port).
    void start();
    // Why start() could not open a port, as a German sentence naming the port; empty when both
    // are open.
    QString startError() const { return m_startError; }
    // Everything closed for good; the loopback link is not reopened.
    void stop();
    // "Neu starten": everything closed, pending events run, everything opened again.
    void restart();
    // Opens the loopback link unless it is open or opening.
    void openLink();

    quint16 managerCount() const { return m_managers.count(); }
    // Connections the server holds, the loopback link's included.
    int connectionCount() const { return int(m_connections.size()); }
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
    // A connection has no whole record left to read, neither in its socket nor in the system's
    // buffer: the burst of records it brought is over (it may still be handled in several turns).
    void drained();

private:
    struct Connection {
        bool manager = true;
        RecordStream stream;
        bool turnPending = false; // the next records wait for a turn of the event loop
        bool heard = false;       // a whole record has come
    };

    void ensureUdp();
    void ensureListening();
    void closeConnections();
    void acceptPending();
    void acceptReady();
    void admit(QTcpSocket *socket);
    // A manager connection that has not sent a record yet, the oldest first; null when none.
    QTcpSocket *silentManager() const;
    // Closes a manager connection for good, as if its peer had closed it.
    void drop(QTcpSocket *socket);
    // Forgets a connection that has ended: its slot and its socket.
    void forget(QTcpSocket *socket);
    void pauseAccepting();
    void resumeAccepting();
    void closeServer();
    bool isLink(const QTcpSocket *socket) const;
    bool isOwnDatagram(const QHostAddress &sender, int senderPort) const;
    // Hands on the records still buffered for a connection that is about to go.
    void readRest(QTcpSocket *socket);

    QUdpSocket *m_udp;
    QTcpServer *m_server;
    QTcpSocket *m_client;
    QSocketNotifier *m_acceptor = nullptr; // accepts for Server (Unix)
    QTimer *m_acceptPause;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<QTcpSocket *> m_order; // the connections in the order they were accepted
    StationRules::ManagerCount m_managers;
    QString m_address;
    QList<QHostAddress> m_ownAddresses; // this computer's addresses, taken at start
    QString m_startError;
    quint16 m_tcpPort;
    quint16 m_udpPort;
    quint16 m_linkPort = 0; // local port of the loopback link's current socket
    int m_headerTimeoutMs;
    bool m_closing = false; // no reconnect of the loopback link while closing
    bool m_stopped = false;
};
