/*
 * Answers the requests of the groups' phones for the page, its script and style, the stored values
 * and new entries. reply picks the route from path and method; with a well-formed token it asks
 * the queue and returns HttpReply::later(), and the real answer follows through the `later`
 * callback. New entries go through post, which turns away wrong formats and too frequent writes
 * before the queue is touched.
 */
#include "manager/web/GroupScoringPages.h"

#include "manager/web/GroupScoringQueue.h"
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
    // Compiled once, on the first call that gets here, and shared by later requests.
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

// Serves both a malformed token and one the file does not know, so the two look alike on the
// phone. The text is escaped because it goes into HTML.
HttpReply unknownTokenPage()
{
    return HttpReply{404, "text/html; charset=utf-8",
                     LiveServer::messagePage(QStringLiteral("Zugang ungültig"),
                                             QStringLiteral("Zugang ungültig"),
                                             GroupScoringStore::kUnknownToken.toHtmlEscaped())};
}
} // namespace

GroupScoringPages::GroupScoringPages(GroupScoringQueue &file, const LiveLimits &limits)
    : m_file(file), m_limit(limits.phoneWriteBurst, limits.phoneWritesPerSecond)
{
    // post reads the elapsed time for the write limit, and a QElapsedTimer has no defined value
    // until it is started.
    m_clock.start();
}

std::optional<HttpReply> GroupScoringPages::reply(const QHttpServerRequest &request,
                                                  const Later &later)
{
    const QString path = request.url().path();
    const QHttpServerRequest::Method method = request.method();
    if (const std::optional<QString> token = tokenOf(path, QLatin1StringView("/api/g/"))) {
        if (method == QHttpServerRequest::Method::Post)
            return post(*token, request, later);
        if (method != QHttpServerRequest::Method::Get)
            return std::nullopt;
        // `later` is captured by copy, since the caller's reference may be gone when the file's
        // thread has answered. With no file open the queue answers at once, before this method
        // returns.
        m_file.page(*token, [later](const GroupScoringStore::Page &page) {
            later(json(page.status, page.json));
        });
        return HttpReply::later();
    }
    if (method != QHttpServerRequest::Method::Get)
        return std::nullopt;
    if (const std::optional<QString> token = tokenOf(path, QLatin1StringView("/g/"))) {
        m_file.knows(*token, [later](bool known) {
            later(known ? HttpReply{200, "text/html; charset=utf-8",
                                    PageAssets::resource(":/web/gruppe.html"), false}
                        : unknownTokenPage());
        });
        return HttpReply::later();
    }
    // Reached by GET requests with a malformed token; under "/api/g/" such a path goes on to the
    // assets below.
    if (path.startsWith(QLatin1String("/g/")))
        return unknownTokenPage();
    return PageAssets::reply(path, kAssets);
}

HttpReply GroupScoringPages::post(const QString &token, const QHttpServerRequest &request,
                                  const Later &later)
{
    // A prefix test, so "application/json; charset=utf-8" passes too.
    if (!request.value("content-type").toLower().startsWith("application/json"))
        return message(415, QStringLiteral("Die Anfrage ist kein Eintrag im JSON-Format."));
    const qint64 now = m_clock.elapsed();
    // The limit comes before parsing, so entries with an unreadable body count against it as well.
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
    // The id is copied because `entry` refers into `parsed`, which ends with this call, while the
    // answer may come later.
    m_file.write({token, entry}, [later, id = entry.entry](const PhoneEntry::Outcome &outcome) {
        later(outcome.ok()
                  ? json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("entry"), id}})
                  : message(outcome.httpStatus(), outcome.message));
    });
    return HttpReply::later();
}
