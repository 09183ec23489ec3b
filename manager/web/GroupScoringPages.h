#pragma once

#include "manager/core/phone/WriteLimit.h"
#include "manager/store/Records.h"
#include "manager/web/LiveLimits.h"
#include "manager/web/RouteSet.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>

class GroupScoringStore;

// The scoring pages of the groups: "/g/<token>" (the page, for a group's phones), its script
// and style, and "/api/g/<token>": GET the group's archers, targets and stored values, POST one
// entry {"entry", "archer", "day", "target", "value", "device"?}. A token is 26 characters of
// base 32; any other path under them is not served. Writes per token are limited.
class GroupScoringPages : public QObject, public RouteSet {
    Q_OBJECT
public:
    GroupScoringPages(GroupScoringStore &store, const LiveLimits &limits,
                      QObject *parent = nullptr);
    std::optional<HttpReply> reply(const QHttpServerRequest &request) override;

signals:
    // Entries were stored: the groups whose values changed, the archers whose points changed,
    // and whether another connection wrote the file meanwhile (then anything may have changed).
    void stored(const QSet<int> &groups, const QList<ArcherId> &archers, bool othersWrote);

private:
    HttpReply post(const QString &token, const QHttpServerRequest &request);

    GroupScoringStore &m_store;
    WriteLimit m_limit;
    QElapsedTimer m_clock;
};
