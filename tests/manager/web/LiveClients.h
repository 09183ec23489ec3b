#pragma once

// Clients of the pages' server on loopback, as a browser is: a request that waits for its
// answer, and a page that holds the push connection open and keeps what it is sent.

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QString>
#include <QUrl>
#include <QWebSocket>

namespace LiveClients {

struct Answer {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// Sends a request through `net` and returns at once; the reply belongs to `net`.
inline QNetworkReply *send(QNetworkAccessManager &net, quint16 port, const QString &path,
                           const QByteArray &verb = "GET", const QByteArray &body = {},
                           const QByteArray &type = {})
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    if (!type.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    return body.isEmpty() ? net.sendCustomRequest(request, verb)
                          : net.sendCustomRequest(request, verb, body);
}

// The answer of a finished reply.
inline Answer answerOf(QNetworkReply *reply)
{
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        a.headers.insert(name.toLower(), value);
    return a;
}

inline Answer ask(quint16 port, const QString &path, const QByteArray &verb = "GET",
                  const QByteArray &body = {}, const QByteArray &type = {})
{
    QNetworkAccessManager net;
    QNetworkReply *reply = send(net, port, path, verb, body, type);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(10000))
        return {};
    return answerOf(reply);
}

// A page with its push connection open, keeping every message.
struct Page {
    QWebSocket socket;
    QList<QString> messages;
    explicit Page(quint16 port, const QString &path = QStringLiteral("/api/live"))
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &m) { messages << m; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }
};

} // namespace LiveClients
