#pragma once

#include "manager/store/Records.h"
#include "manager/web/LiveLimits.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>

class GroupScoringPages;
class GroupScoringQueue;
class LiveServer;
class PushChannel;
class RankingFeed;
class RankingPages;

// The live results of one tournament file on the club's network: the server, the ranking pages
// and the groups' scoring pages on it and their push channel, told of every change to the file.
// Used by the manager's window (switched on and off in a dialog) and by `Korvane --serve`.
class LiveResults : public QObject {
    Q_OBJECT
public:
    explicit LiveResults(const LiveLimits &limits = {}, QObject *parent = nullptr);
    ~LiveResults() override;

    // Serves `file`; false with one German sentence (file cannot be opened, port in use).
    bool start(const QString &file, const QHostAddress &address, quint16 port, QString *error);
    // Closes every connection; open pages say that the connection is lost and retry.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QHostAddress address() const { return m_address; }
    // Pages open right now.
    int viewers() const;
    // Why the served file takes no entries from phones (it is write-protected), or "".
    QString phoneScoringProblem() const;
    // This program has just written the file: tell the pages without waiting for the next look.
    void poke();

    // What the pages are told after a change: {"stand"}, and "gruppen" (the groups whose
    // entries changed) when only phone entries changed since the last notice.
    QByteArray notice() const;

    LiveServer &server() { return *m_server; }

signals:
    void runningChanged(bool running);
    void viewersChanged(int viewers);
    // A group's phones stored entries: these archers' points changed.
    void entriesStored(const QList<ArcherId> &archers);

private:
    void phoneEntriesStored(const QSet<int> &groups, const QList<ArcherId> &archers,
                            bool othersWrote);
    void announce();

    std::unique_ptr<RankingFeed> m_feed;
    std::unique_ptr<PushChannel> m_push;
    std::unique_ptr<RankingPages> m_pages;
    std::unique_ptr<GroupScoringQueue> m_scoring;
    std::unique_ptr<GroupScoringPages> m_groupPages;
    std::unique_ptr<LiveServer> m_server;
    QHostAddress m_address;
    // The changes since the last notice: groups of phone entries, or anything else.
    QSet<int> m_changedGroups;
    bool m_otherChange = false;
};
