#pragma once

#include "manager/web/LiveLimits.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// The listening socket of the pages on the club's network. It keeps every connection within the
// limits before the HTTP server sees it: how many there are, how long a request's head may be
// and take, how long a connection may stay idle and how much unsent data it may hold. The HTTP
// server reads only what passes.
class LiveListener : public QTcpServer {
    Q_OBJECT
public:
    explicit LiveListener(const LiveLimits &limits, QObject *parent = nullptr);
    ~LiveListener() override;

    int connectionCount() const { return int(m_connections.size()); }
    // The connection of this peer now carries a push stream (a WebSocket): its bounds are the
    // push channel's from now on.
    void handOver(const QHostAddress &peer, quint16 peerPort);
    // Closes every connection at once.
    void closeAll();

signals:
    void connectionCountChanged(int count);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        // The HTTP server cuts every link to a connection it upgrades, so a connection may go
        // without telling: then this pointer is null, and the next sweep forgets it.
        QPointer<QTcpSocket> socket;
        qint64 headBytes = 0; // of the request under way
        QByteArray tail;      // last bytes seen, to find a head's end across reads
        QElapsedTimer headSince, idleSince, writeSince;
        bool stream = false;
    };
    void readSome(QTcpSocket *socket);
    void refuseOversized(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    void sweep();

    LiveLimits m_limits;
    QHash<QTcpSocket *, Connection> m_connections;
    QTimer m_sweep;
};
