#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QObject>
#include <QString>

class LiveResults;
class Session;

// The live results of the manager's open tournament: switched on and off by the user (or on from
// the start by the setting `LivePort`), served while a tournament is open, told of every write
// the session commits. Closing the tournament closes every connection; opening one serves it.
class LiveControl : public QObject {
    Q_OBJECT
public:
    explicit LiveControl(Session &session, QObject *parent = nullptr);
    ~LiveControl() override;

    // Switches on or off. Returns the reason it could not start (German), or "".
    QString setOn(bool on);
    bool isOn() const { return m_on; }
    bool isRunning() const;
    // "http://<address>:<port>/" while running, else "".
    QString pageAddress() const;
    int viewers() const;
    // Why the last start failed, "" when it did not.
    QString problem() const { return m_problem; }

    // The link of one group's scoring page for one day.
    struct GroupLink {
        int gruppe = 0;
        int tag = 1;
        QString link;
    };
    // The links of every group and day while running; a group without an access gets one now.
    // Empty when not running. Throws StoreError.
    QList<GroupLink> groupLinks();
    // New accesses for every group and day: the old links and the QR codes of the cards printed
    // so far stop working at once. Throws StoreError.
    QList<GroupLink> renewGroupLinks();

signals:
    void stateChanged();
    // A group's phone stored points of these archers.
    void pointsArrived(const QList<ArcherId> &archers);

private:
    void apply();
    template <typename Accesses> QList<GroupLink> linksOf(Accesses accesses);

    Session &m_session;
    LiveResults *m_live;
    bool m_on = false;
    QString m_problem;
};
