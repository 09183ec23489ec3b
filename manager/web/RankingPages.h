#pragma once

#include "manager/web/RouteSet.h"

class RankingFeed;

// The read-only pages of the live results: "/" (the ranking, for phones), "/leinwand" (the big
// screen), "/api/ranking" (the JSON) and the script, style and icon they share, compiled into
// the program. Answers GET only.
class RankingPages : public RouteSet {
public:
    explicit RankingPages(RankingFeed &feed) : m_feed(feed) {}
    std::optional<HttpReply> reply(const QHttpServerRequest &request, const Later &) override;

    // Where pages open their push connection.
    static inline const QString kPushPath = QStringLiteral("/api/live");

private:
    RankingFeed &m_feed;
};
