#pragma once

#include "shared/RecordStream.h"
#include "shared/StationRecord.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A group station reduced to what the manager's link sees: it answers discovery requests,
// accepts connections and keeps every record it receives, per connection, in order. Built on the
// shared record layer only, so it checks the manager against the wire format, not against the
// manager's own code.
class StationStandIn : public QObject {
    Q_OBJECT
public:
    explicit StationStandIn(QObject *parent = nullptr);
    ~StationStandIn() override;

    // UDP and TCP on `address`; port 0 picks a free one. False when either cannot listen.
    bool listen(const QHostAddress &address, quint16 udpPort = 0, quint16 tcpPort = 0);
    quint16 udpPort() const;
    quint16 tcpPort() const;

    // What a discovery request gets back (default: the listen address), after `delayMs`.
    void setReply(const QByteArray &payload, int delayMs = 0);
    // Requests answered so far.
    int answered() const { return m_answered; }

    int connections() const { return int(m_received.size()); }
    int openConnections() const { return int(m_open.size()); }
    // Records of one connection (the first is 0; -1 is the latest).
    QList<StationRecord> records(int connection = -1) const;
    // Sends a record to every open connection.
    void send(const StationRecord &record);
    // Cuts every open connection.
    void dropConnections();

    // Runs on each record as it arrives: the record and its position in its connection.
    std::function<void(const StationRecord &, int)> onRecord;

signals:
    void recordReceived(const StationRecord &record);

private:
    void answer();
    void accept();

    QUdpSocket *m_udp;
    QTcpServer *m_server;
    QByteArray m_reply;
    int m_replyDelayMs = 0;
    int m_answered = 0;
    QList<QTcpSocket *> m_open;
    QList<QList<StationRecord>> m_received;
};
