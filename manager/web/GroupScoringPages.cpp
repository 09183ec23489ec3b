#include "manager/web/GroupScoringPages.h"

#include "manager/web/GroupScoringStore.h"
#include "manager/web/LiveServer.h"
#include "manager/web/PageAssets.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {
const PageAssets::Asset kAssets[] = {
    {"/gruppe.js", ":/web/gruppe.js", "text/javascript; charset=utf-8", true},
    {"/gruppe.css", ":/web/gruppe.css", "text/css; charset=utf-8", true},
};

const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");

// The token of a path under `prefix`, when it is one: 26 characters of base 32.
std::optional<QString> tokenOf(const QString &path, QLatin1StringView prefix)
{
    static const QRegularExpression token(QStringLiteral("^[A-Z2-7]{26}$"));
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QString rest = path.mid(prefix.size());
    if (!token.match(rest).hasMatch())
        return std::nullopt;
    return rest;
}

HttpReply json(int status, const QJsonObject &body)
{
    return HttpReply{status, kJson, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

HttpReply message(int status, const QString &text)
{
    return json(status, QJsonObject{{QStringLiteral("message"), text}});
}

HttpReply unknownTokenPage()
{
    return HttpReply{404, "text/html; charset=utf-8",
                     LiveServer::messagePage(QStringLiteral("Zugang ungültig"),
                                             QStringLiteral("Zugang ungültig"),
                                             GroupScoringStore::kUnknownToken)};
}
} // namespace

GroupScoringPages::GroupScoringPages(GroupScoringStore &store, const LiveLimits &limits,
                                     QObject *parent)
    : QObject(parent), m_store(store), m_limit(limits.phoneWriteBurst, limits.phoneWritesPerSecond)
{
    m_clock.start();
}

std::optional<HttpReply> GroupScoringPages::reply(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    const QHttpServerRequest::Method method = request.method();
    if (const std::optional<QString> token = tokenOf(path, QLatin1StringView("/api/g/"))) {
        if (method == QHttpServerRequest::Method::Post)
            return post(*token, request);
        if (method != QHttpServerRequest::Method::Get)
            return std::nullopt;
        const GroupScoringStore::Page page = m_store.page(*token);
        return json(page.status, page.json);
    }
    if (method != QHttpServerRequest::Method::Get)
        return std::nullopt;
    if (const std::optional<QString> token = tokenOf(path, QLatin1StringView("/g/"))) {
        if (!m_store.knows(*token))
            return unknownTokenPage();
        return HttpReply{200, "text/html; charset=utf-8", PageAssets::resource(":/web/gruppe.html"),
                         false};
    }
    if (path.startsWith(QLatin1String("/g/")))
        return unknownTokenPage();
    return PageAssets::reply(path, kAssets);
}

HttpReply GroupScoringPages::post(const QString &token, const QHttpServerRequest &request)
{
    if (!request.value("content-type").toLower().startsWith("application/json"))
        return message(415, QStringLiteral("Die Anfrage ist kein Eintrag im JSON-Format."));
    const qint64 now = m_clock.elapsed();
    if (!m_limit.take(token, now)) {
        HttpReply refused = message(429, WriteLimit::refusal());
        refused.headers << qMakePair(QByteArray("Retry-After"),
                                     QByteArray::number(m_limit.retryAfter(token, now)));
        return refused;
    }
    const auto parsed = PhoneEntry::parse(request.body());
    if (const auto *refusal = std::get_if<PhoneEntry::Outcome>(&parsed))
        return message(refusal->httpStatus(), refusal->message);
    const PhoneEntry::Request &entry = std::get<PhoneEntry::Request>(parsed);
    const GroupScoringStore::Written written = m_store.store({{token, entry}});
    const PhoneEntry::Outcome &outcome = written.outcomes.first();
    if (!written.groups.isEmpty())
        emit stored(written.groups, written.archers, written.othersWrote);
    if (!outcome.ok())
        return message(outcome.httpStatus(), outcome.message);
    return json(200,
                QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("entry"), entry.entry}});
}
