#pragma once

#include "manager/core/phone/WriteLimit.h"
#include "manager/store/Records.h"
#include "manager/web/LiveLimits.h"
#include "manager/web/RouteSet.h"

#include <QElapsedTimer>

class GroupScoringQueue;

// The scoring pages of the groups: "/g/<token>" (the page, for a group's phones), its script
// and style, and "/api/g/<token>": GET the group's archers, targets and stored values, POST one
// entry {"entry", "archer", "day", "target", "value", "device"?}. A token is 26 characters of
// base 32; any other path under them is not served. Writes per token are limited. Whatever
// needs the file is answered later, when the file's thread has it.
class GroupScoringPages : public RouteSet {
public:
    GroupScoringPages(GroupScoringQueue &file, const LiveLimits &limits);
    std::optional<HttpReply> reply(const QHttpServerRequest &request, const Later &later) override;

private:
    HttpReply post(const QString &token, const QHttpServerRequest &request, const Later &later);

    GroupScoringQueue &m_file;
    WriteLimit m_limit;
    QElapsedTimer m_clock;
};
