#pragma once

#include "shared/RecordStream.h"
#include "shared/StationRecord.h"
#include "station/StationConfig.h"

#include <QColor>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <optional>

class QListWidget;
class TForm1;

// What the station's tests share: a stand-in for the manager's end of the link, the
// configuration of a station that serves on free ports, and two test hosts in network namespaces.
namespace StationTest {

// Speaks the manager's side of the wire: connects, sends records, collects what comes back.
class ManagerStandIn : public QObject {
    Q_OBJECT
public:
    explicit ManagerStandIn(QObject *parent = nullptr);

    bool connectTo(const QHostAddress &address, quint16 port);
    bool isConnected() const;
    void send(const StationRecord &record);
    void sendBytes(const QByteArray &bytes);
    // A header record and one archer record per archer, written at once as one stream.
    struct Archer {
        int id;
        QString name;
        std::optional<int> gruppe;
    };
    void sendTransfer(const QString &tournament, int groups, const QList<Archer> &archers);
    void close();

    QList<StationRecord> received() const { return m_received; }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    RecordStream m_stream;
    QList<StationRecord> m_received;
};

// A manager that connects and then never reads, with a small receive buffer: what the station
// sends it piles up on the station's side.
class StalledManager {
public:
    StalledManager(quint16 port);
    ~StalledManager();
    StalledManager(const StalledManager &) = delete;
    StalledManager &operator=(const StalledManager &) = delete;
    bool isConnected() const { return m_connected; }
    // Reads what has come, without waiting; true when the station has closed the connection.
    bool closedByStation();

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Sends one UDP datagram on 127.0.0.1 whose sender port is `sourcePort`, whoever holds that port
// (a raw socket; root only). False when it could not be sent.
bool sendFromPort(quint16 sourcePort, quint16 port, const QByteArray &payload);

// A station on free ports of this computer, answering with 127.0.0.1, with the built template.
StationConfig testConfig();

// The station table as "ID:Name:Gruppe" in table order.
QStringList tableRows(TForm1 &form);
// The entries of a list, joined by ", ".
QString entries(const QListWidget *list);
// Every box as "G3 Gruppe 3 (2): A, B", then "G: " with the no-group list, then Panel2's text.
QStringList boardText(TForm1 &form);
QColor lightColour(TForm1 &form);
QString statusText(TForm1 &form);
bool frameVisible(TForm1 &form);
// Drops entry `row` of list `from` on list `to`, as a drag with the mouse ends.
void dropEntryAt(TForm1 &form, const QString &from, const QString &to, int row);
// The same for the first entry named `name`.
void dropEntry(TForm1 &form, const QString &from, const QString &to, const QString &name);

} // namespace StationTest
