#pragma once

#include "manager/link/DiscoveryCounter.h"
#include "manager/store/Records.h"
#include "shared/ProgressSteps.h"
#include "shared/RecordStream.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

class ArcherTransfer;
class QTcpSocket;
class QTimer;
class QUdpSocket;
class TournamentFile;

// The manager's end of the link to the group station. The other windows start and stop the
// discovery through it and send single records while a connection is open; nothing is sent and
// nothing waits while none is open.
//
// Every two seconds while the discovery timer runs, one attempt: a request to the discovery
// address, up to half a second for a station's reply (waited for by the event loop, never by
// blocking the window), then the light and the count, and a connection to the address found.
// A new connection gets all archers; group records coming back are stored.
//
// It has no window of its own: the light, the progress, the state of the menu "Netzwerk" and a
// running transfer are told by signals, and the main window shows them.
class StationLink : public QObject {
    Q_OBJECT
public:
    using Light = DiscoveryCounter::Light;

    explicit StationLink(QObject *parent = nullptr);
    ~StationLink() override;

    // The open tournament the link works on; nullptr while none is open.
    void setTournament(TournamentFile *file) { m_file = file; }

    QTimer *timer() const { return m_timer; } // Timer1, the discovery timer

    void startDiscovery();
    void stopDiscovery();
    bool isConnected() const;
    // Closes the connection to the station (if one is open). Records already sent still go out.
    void closeConnection();
    // The tournament was closed: connection closed, timer stopped, menu "Netzwerk" disabled,
    // light grey.
    void tournamentClosed();
    // "Neu verbinden".
    void NeuStarten1Click();

    // Single records while connected; each returns whether the record went out. The archer
    // record is tried up to 51 times, the others once.
    bool sendArcher(ArcherId id, const QString &name, int gruppe);
    bool sendDelete(ArcherId id);
    bool sendReset(const QString &tournamentName);
    // Archer records of many archers (name, days and group as the transfer sends them), written
    // as one block: the station takes them in as one burst and draws its board once. Returns
    // whether every record was handed to the socket.
    bool sendArchers(const QList<Archer> &archers);

    // The discovery timer's event: one attempt. It returns at once; attemptDone() follows when
    // the reply has come or the wait is over. A tick while an attempt still waits is ignored.
    void Timer1Timer();
    bool isAttemptRunning() const { return m_attemptRunning; }
    quint16 attempts() const { return m_counter.attempts(); }
    bool isTransferring() const;
    Light light() const { return m_light; }
    bool isNetworkMenuEnabled() const { return m_menuEnabled; }

    // Ports and reply wait; tests point them at their own stand-in station.
    void setPorts(quint16 discoveryPort, quint16 stationPort);
    void setReplyWait(int milliseconds);

signals:
    // A group record from the station changed archers' groups.
    void groupsChanged();
    // The status light.
    void lightChanged(StationLink::Light light);
    // The progress of the transfer: the archer being sent out of `maximum`.
    void progressChanged(int value, int maximum);
    // Whether "Netzwerk" → "Neu verbinden" may be chosen.
    void networkMenuChanged(bool enabled);
    // A transfer started (true) or ended (false).
    void transferRunningChanged(bool running);
    // Reading or writing the tournament failed; the text is for an error box.
    void storeFailed(const QString &message);
    // A discovery attempt has ended (its light and count are set, a connection may be under
    // way).
    void attemptDone();
    // The transfer of a new connection has ended: every archer sent, or cut short.
    void transferDone(bool complete);

private:
    void activateUdp();
    void readDatagrams();
    void finishAttempt(const QString &address);
    void cancelAttempt();
    void connectTo(const QString &address);
    void ClientConnect();
    void ClientDisconnect();
    void ClientError();
    void ClientRead();
    void transferEnded(bool complete);
    bool sendRecord(const QByteArray &bytes, int attempts);
    void setLight(Light light);
    void setNetworkMenuEnabled(bool enabled);
    void setProgress(int value);

    TournamentFile *m_file = nullptr;
    QTimer *m_timer;
    QTimer *m_replyWait;
    QUdpSocket *m_udp;
    QTcpSocket *m_client;
    ArcherTransfer *m_transfer;
    DiscoveryCounter m_counter;
    RecordStream m_stream;
    QHostAddress m_discoveryAddress;
    quint16 m_discoveryPort;
    quint16 m_stationPort;
    bool m_attemptRunning = false;
    bool m_sendOk = true;
    Light m_light = Light::Grey;
    bool m_menuEnabled = false;
    bool m_transferRunning = false; // set before its signal, so every listener sees it
    int m_progress = 0;
    int m_progressMaximum = 1;
    ProgressSteps::Pacer m_steps; // of the transfer under way
    QElapsedTimer m_stepClock;
};
