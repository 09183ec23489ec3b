/*
 * Answers HTTP requests from the registered route sets and passes WebSockets at registered paths
 * to their push channels. handleRequest() takes the first route set that replies, at once through
 * send() or later through sendLater(); a request nobody answers gets the 404 page from
 * missingHandler(). WebSockets are picked up by takeWebSockets() after the handshake. Both ways of
 * sending take their headers from headersOf(), and m_listener is set only between a successful
 * start() and stop().
 */
#include "manager/web/LiveServer.h"

#include "manager/web/LiveListener.h"
#include "manager/web/PushChannel.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QWebSocket>

namespace {
QByteArray notFoundPage()
{
    return LiveServer::messagePage(
        QStringLiteral("Nicht gefunden"), QStringLiteral("Seite nicht gefunden"),
        QStringLiteral("Diese Adresse gibt es hier nicht. <a href=\"/\">Zu den Ergebnissen</a>"));
}

// Needed by sendLater(), which writes the status line itself. A status not listed here gives an
// empty phrase, so the line ends with the number and a space.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    }
    return {};
}
} // namespace

LiveServer::LiveServer(const LiveLimits &limits, QObject *parent)
    : QAbstractHttpServer(parent), m_limits(limits)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LiveServer::takeWebSockets);
}

LiveServer::~LiveServer()
{
    stop();
}

// Stops a running listener first. m_listener is set only once listening has succeeded, so after a
// failure port() and connectionCount() give 0. A failure writes to `error`, which must not be
// null.
bool LiveServer::start(const QHostAddress &address, quint16 port, QString *error)
{
    stop();
    auto *listener = new LiveListener(m_limits, this);
    if (!listener->listen(address, port)) {
        *error = listener->serverError() == QAbstractSocket::AddressInUseError
                     ? QStringLiteral("Der Port %1 ist schon belegt.").arg(port)
                     : QStringLiteral("Auf %1, Port %2 kann nicht gehört werden: %3")
                           .arg(address.toString())
                           .arg(port)
                           .arg(listener->errorString());
        delete listener;
        return false;
    }
    connect(listener, &LiveListener::connectionCountChanged, this,
            &LiveServer::connectionCountChanged);
    bind(listener);
    m_listener = listener;
    return true;
}

void LiveServer::stop()
{
    // Done even when nothing is listening. A channel already destroyed leaves a null pointer and
    // is skipped, as when LiveResults resets its push channel before the server.
    for (const Push &push : std::as_const(m_push))
        if (push.channel)
            push.channel->closeAll();
    if (!m_listener)
        return;
    m_listener->close();
    m_listener->closeAll();
    // Later, after the push channels' sockets that may still use its connections.
    m_listener->deleteLater();
    m_listener = nullptr;
    emit connectionCountChanged(0);
}

bool LiveServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

quint16 LiveServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

int LiveServer::connectionCount() const
{
    return m_listener ? m_listener->connectionCount() : 0;
}

// Only the pointer is kept, so a route set must stay alive as long as requests can arrive.
void LiveServer::addRoutes(RouteSet *routes)
{
    m_routes << routes;
}

void LiveServer::addPushPath(const QString &path, PushChannel *channel, Greeting greeting)
{
    m_push.insert(path, Push{channel, std::move(greeting)});
}

// Title and heading are escaped but `html` is not, so a caller must escape any outside text in it.
// All three are filled in by one arg() call, so a "%2" inside the title stays as it is.
QByteArray LiveServer::messagePage(const QString &title, const QString &heading,
                                   const QString &html)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><link rel=\"stylesheet\" href=\"/live.css\">"
               "<link rel=\"icon\" href=\"/favicon.svg\"></head>"
               "<body><main class=\"notfound\"><h1>%2</h1><p>%3</p></main></body></html>\n")
        .arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), html)
        .toUtf8();
}

QList<QPair<QByteArray, QByteArray>> LiveServer::commonHeaders()
{
    return {{"Content-Security-Policy", "default-src 'self'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"}};
}

bool LiveServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A WebSocket at a push path is taken over by the server once this says yes; its greeting
    // follows when the handshake is done (takeWebSockets).
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return m_push.contains(request.url().path());
    // The client may be gone before the route set has its answer; the QPointer is null then and
    // the answer is dropped.
    const RouteSet::Later later = [socket = QPointer<QTcpSocket>(socket)](const HttpReply &reply) {
        if (socket)
            sendLater(socket, reply);
    };
    for (RouteSet *routes : std::as_const(m_routes))
        if (const std::optional<HttpReply> reply = routes->reply(request, later)) {
            // A later reply still counts as handled: nothing is sent now, and the answer comes
            // through `later`.
            if (!reply->isLater())
                send(request, socket, *reply);
            return true;
        }
    return false;
}

void LiveServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    static const QByteArray page = notFoundPage();
    send(request, socket, HttpReply{404, "text/html; charset=utf-8", page, false});
}

QList<QPair<QByteArray, QByteArray>> LiveServer::headersOf(const HttpReply &reply, qsizetype length,
                                                           bool deflated, bool last)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", reply.contentType},
                                                 {"Content-Length", QByteArray::number(length)}};
    if (deflated)
        headers.emplaceBack("Content-Encoding", "deflate");
    // Set for the plain body too, because a cache must know that another client may get the
    // compressed form from the same address.
    if (!reply.deflated.isEmpty())
        headers.emplaceBack("Vary", "Accept-Encoding");
    headers << commonHeaders() << reply.headers;
    headers.emplaceBack("Cache-Control", reply.cacheable ? "max-age=300" : "no-store");
    if (last)
        headers.emplaceBack("Connection", "close");
    return headers;
}

void LiveServer::send(const QHttpServerRequest &request, QTcpSocket *socket, const HttpReply &reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    // With a compressed form of 400 bytes and a client that sends "gzip, deflate", those 400 bytes
    // go out and Content-Length is 400. Without either, the plain body is sent.
    const bool deflate =
        !reply.deflated.isEmpty() && request.value("accept-encoding").toLower().contains("deflate");
    const QByteArray &body = deflate ? reply.deflated : reply.body;
    // The client wants no further request on this connection. disconnectFromHost() still sends
    // what is buffered before it closes.
    const bool last = request.value("connection").compare("close", Qt::CaseInsensitive) == 0;
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto &[name, value] : headersOf(reply, body.size(), deflate, last))
        responder.writeHeader(name, value);
    responder.writeBody(body);
    if (last)
        socket->disconnectFromHost();
}

void LiveServer::sendLater(QTcpSocket *socket, const HttpReply &reply)
{
    QByteArray answer =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // The request and its Accept-Encoding are not at hand here, so the plain body is sent. The
    // last argument adds "Connection: close", which matches the disconnect below.
    for (const auto &[name, value] : headersOf(reply, reply.body.size(), false, true))
        answer += name + ": " + value + "\r\n";
    answer += "\r\n" + reply.body;
    socket->write(answer);
    socket->disconnectFromHost();
}

void LiveServer::takeWebSockets()
{
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket)
            break;
        const auto push = m_push.constFind(socket->requestUrl().path());
        if (push == m_push.cend() || !push->channel) {
            socket->abort();
            continue;
        }
        // Must come before adopt(), which takes the socket away. The listener finds the connection
        // by peer address and port and from then on leaves it out of its head, idle and
        // unsent-data checks.
        if (m_listener)
            m_listener->handOver(socket->peerAddress(), socket->peerPort());
        // The greeting is made anew for each socket, so it shows the state at the time of joining.
        push->channel->adopt(std::move(socket), push->greeting ? push->greeting() : QByteArray());
    }
}
