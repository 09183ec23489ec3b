/*
 * Answers HTTP requests over plain TCP sockets from a table of routes, and keeps what each client
 * asked for. A connection goes from accept() to read(), which gathers bytes until the header block
 * is complete, then to answer(), which picks the route and either closes, stays silent, stalls or
 * hands over to sendEndless(). Set routes before the client asks for them, and call listen()
 * before baseUrl(). Stalled answers wait in a list until release() sends their remainder.
 */
#include "tests/manager/update/HttpStandIn.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

QList<QByteArray> HttpStandIn::Request::values(const QByteArray &name) const
{
    // A repeated header yields one entry per line, in arrival order; an absent one yields an empty
    // list.
    QList<QByteArray> found;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            found << h.second;
    return found;
}

HttpStandIn::HttpStandIn(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // A server is never reached through a proxy, whatever a test sets for the program.
    m_server->setProxy(QNetworkProxy::NoProxy);
    connect(m_server, &QTcpServer::newConnection, this, &HttpStandIn::accept);
}

HttpStandIn::~HttpStandIn()
{
    delete m_server; // its sockets with it, while the buffers still exist
}

bool HttpStandIn::listen(const QHostAddress &address)
{
    // Port 0 lets the system pick a free port, which baseUrl() then reports.
    return m_server->listen(address, 0);
}

QString HttpStandIn::baseUrl() const
{
    return QStringLiteral("http://%1:%2")
        .arg(m_server->serverAddress().toString())
        .arg(m_server->serverPort());
}

void HttpStandIn::setRoute(const QByteArray &path, const Route &route)
{
    // Replaces an earlier route for the same path. The lookup compares the whole request target,
    // so a query string is part of the key.
    m_routes.insert(path, route);
}

int HttpStandIn::requestCount(const QByteArray &method, const QByteArray &path) const
{
    int n = 0;
    for (const Request &r : m_requests)
        n += r.method == method && r.path == path;
    return n;
}

qint64 HttpStandIn::stalledSent() const
{
    qint64 n = 0;
    // Covers only answers still held: release() empties the list, and the sum returns to 0.
    for (const Stalled &s : m_stalled)
        n += s.sent;
    return n;
}

void HttpStandIn::release()
{
    const QList<Stalled> stalled = std::exchange(m_stalled, {});
    for (const Stalled &s : stalled) {
        // The QPointer is null once the client has gone and its socket was deleted.
        if (!s.socket)
            continue;
        s.socket->write(s.rest);
        s.socket->disconnectFromHost();
    }
}

void HttpStandIn::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The key is a raw address, so the entry must go with its socket, or a later socket at
        // that address would inherit old bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void HttpStandIn::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The headers may arrive in pieces; what came so far stays buffered for the next readyRead.
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Recorded before answering, so requests to silent routes count too.
    m_requests << request;
    answer(socket, request);
}

void HttpStandIn::answer(QTcpSocket *socket, const Request &request)
{
    Route route;
    if (m_routes.contains(request.path))
        route = m_routes.value(request.path);
    else
        route = {404, "<html><body>Not Found</body></html>"};
    if (route.silent)
        return;
    const bool head = request.method == "HEAD";
    const int status = head && route.headStatus ? route.headStatus : route.status;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                     (status == 200   ? "OK"
                      : status == 404 ? "Not Found"
                                      : "Status") +
                     "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
    for (const auto &h : route.extraHeaders)
        out += h.first + ": " + h.second + "\r\n";
    // A headLength of -1 passes through here and fails the test below, which leaves the header
    // out.
    const qint64 length = head && route.headLength != -2 ? route.headLength : route.body.size();
    if (length >= 0 && (head || route.getLength))
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "\r\n";
    if (head) {
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    if (route.endless) {
        socket->write(out);
        sendEndless(socket, route);
        return;
    }
    if (route.stallAfter >= 0) {
        socket->write(out + route.body.left(route.stallAfter));
        // With stallAfter 4 and a 10-byte body, 4 bytes are sent and 6 held; with 20, sent is
        // capped at 10 and the connection still waits.
        m_stalled.append({socket, route.body.mid(route.stallAfter),
                          qMin<qint64>(route.stallAfter, route.body.size())});
        return;
    }
    socket->write(out + route.body);
    socket->disconnectFromHost();
}

void HttpStandIn::sendEndless(QTcpSocket *socket, const Route &route)
{
    m_endless.append(socket);
    const QByteArray chunk = route.body.isEmpty() ? QByteArray(64 * 1024, 'x') : route.body;
    if (route.dripMs > 0) {
        auto *timer = new QTimer(socket);
        auto next = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, chunk, next] {
            // The position wraps: for "abc", step 3 gives 3 % 3 = 0 and sends "a" again.
            socket->write(chunk.mid(*next % chunk.size(), 1));
            ++*next;
            ++m_endlessSent;
        });
        timer->start(route.dripMs);
        return;
    }
    // Refilled whenever the system has taken what was written: as fast as the client reads.
    auto refill = [this, socket, chunk] {
        // Keeps up to about four chunks queued, 256 KiB by default, so a slow client bounds the
        // memory used.
        while (socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
            m_endlessSent += chunk.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

int HttpStandIn::endlessOpen() const
{
    int n = 0;
    for (const auto &s : m_endless)
        n += s && s->state() == QAbstractSocket::ConnectedState;
    return n;
}
