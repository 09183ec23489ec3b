#include "manager/web/RankingPages.h"

#include "manager/store/StoreError.h"
#include "manager/web/RankingFeed.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QUrlQuery>

namespace {
struct Asset {
    const char *path;
    const char *resource;
    const char *type;
    bool cacheable;
};
const Asset kAssets[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8", false},
    {"/leinwand", ":/web/leinwand.html", "text/html; charset=utf-8", false},
    {"/live.js", ":/web/live.js", "text/javascript; charset=utf-8", true},
    {"/live.css", ":/web/live.css", "text/css; charset=utf-8", true},
    {"/favicon.svg", ":/web/favicon.svg", "image/svg+xml", true},
    {"/favicon.ico", ":/web/favicon.svg", "image/svg+xml", true},
};

QByteArray resource(const char *name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

std::optional<HttpReply> RankingPages::reply(const QHttpServerRequest &request)
{
    if (request.method() != QHttpServerRequest::Method::Get)
        return std::nullopt;
    const QString path = request.url().path();
    if (path == QLatin1String("/api/ranking")) {
        const QUrlQuery query = request.query();
        try {
            return HttpReply{
                200, "application/json; charset=utf-8",
                m_feed.json(query.queryItemValue(QStringLiteral("klasse"), QUrl::FullyDecoded),
                            query.queryItemValue(QStringLiteral("bogen"), QUrl::FullyDecoded)),
                false};
        } catch (const StoreError &e) {
            return HttpReply{503, "text/plain; charset=utf-8", e.message().toUtf8(), false};
        }
    }
    for (const Asset &asset : kAssets)
        if (path == QLatin1String(asset.path))
            return HttpReply{200, asset.type, resource(asset.resource), asset.cacheable};
    return std::nullopt;
}
