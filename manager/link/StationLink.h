#pragma once

#include <QObject>
#include <QString>

class QTimer;
class TMainForm;

// The manager's end of the link to the group station. The other windows start and stop the
// discovery through it and send single records while a connection is open; nothing is sent and
// nothing waits while none is open.
class StationLink : public QObject {
    Q_OBJECT
public:
    explicit StationLink(TMainForm *mainForm);
    ~StationLink() override;

    QTimer *timer() const { return m_timer; } // Timer1, the discovery timer

    void startDiscovery();
    void stopDiscovery();
    bool isConnected() const;
    // Closes the connection to the station (if one is open).
    void closeConnection();
    // The tournament was closed: connection closed, timer stopped, menu "Netzwerk" disabled,
    // light grey.
    void tournamentClosed();
    // "Neu verbinden".
    void NeuStarten1Click();

    // Single records while connected; each returns whether the record went out.
    bool sendArcher(int id, const QString &name, int gruppe);
    bool sendDelete(int id);
    bool sendReset(const QString &tournamentName);

signals:
    // A group record from the station changed an archer's group.
    void groupsChanged();

private:
    void tick();

    TMainForm *m_main;
    QTimer *m_timer;
};
