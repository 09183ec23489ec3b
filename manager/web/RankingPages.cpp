/*
 * Answers GET requests for the ranking JSON from the feed and for a fixed table of embedded files.
 * Other methods and unknown paths give no answer, which leaves them to the next route set.
 */
#include "manager/web/RankingPages.h"

#include "manager/web/PageAssets.h"
#include "manager/web/RankingFeed.h"

#include <QHttpServerRequest>
#include <QUrlQuery>

namespace {
// The two HTML pages are not cacheable; both icon paths share one SVG.
const PageAssets::Asset kAssets[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8", false},
    {"/leinwand", ":/web/leinwand.html", "text/html; charset=utf-8", false},
    {"/live.js", ":/web/live.js", "text/javascript; charset=utf-8", true},
    {"/kanal.js", ":/web/kanal.js", "text/javascript; charset=utf-8", true},
    {"/seite.js", ":/web/seite.js", "text/javascript; charset=utf-8", true},
    {"/live.css", ":/web/live.css", "text/css; charset=utf-8", true},
    {"/favicon.svg", ":/web/favicon.svg", "image/svg+xml", true},
    {"/favicon.ico", ":/web/favicon.svg", "image/svg+xml", true},
};
} // namespace

std::optional<HttpReply> RankingPages::reply(const QHttpServerRequest &request, const Later &)
{
    if (request.method() != QHttpServerRequest::Method::Get)
        return std::nullopt;
    // path() leaves out the query, so "/?a=1" still finds "/".
    const QString path = request.url().path();
    if (path == QLatin1String("/api/ranking")) {
        // An absent parameter reads as empty text, which json() takes as no filter. Its StoreError
        // is not caught here and reaches the caller.
        const QUrlQuery query = request.query();
        const RankingFeed::Body body =
            m_feed.json(query.queryItemValue(QStringLiteral("klasse"), QUrl::FullyDecoded),
                        query.queryItemValue(QStringLiteral("bogen"), QUrl::FullyDecoded));
        return HttpReply{200, "application/json; charset=utf-8", body.json, false, body.deflated};
    }
    return PageAssets::reply(path, kAssets);
}
