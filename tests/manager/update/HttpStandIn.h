#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <atomic>

class QTcpServer;
class QTcpSocket;

// An update server reduced to what the manager sees: HTTP/1.1 on 127.0.0.1 only, one answer per
// connection, every request kept as it arrived (method, path, header lines). Written on plain
// sockets, so it checks the manager against the protocol, not against Qt's own client.
class HttpStandIn : public QObject {
    Q_OBJECT
public:
    struct Route {
        int status = 200;
        QByteArray body;
        // Content-Length of a HEAD answer: -2 the body's size, -1 none, else this number.
        qint64 headLength = -2;
        // Content-Length of a GET answer: without it the end of the connection ends the body.
        bool getLength = true;
        // Body bytes sent before the answer waits for release(); -1 sends all at once.
        qint64 stallAfter = -1;
        // Accepts the request and never answers.
        bool silent = false;
        // The body never ends: `body` (64 KiB when empty) is sent again and again, as fast as
        // the client takes it (dripMs 0) or one byte every dripMs milliseconds.
        bool endless = false;
        int dripMs = 0;
        QList<QPair<QByteArray, QByteArray>> extraHeaders = {};
        int headStatus = 0; // the status of a HEAD answer; 0: `status`
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
        QList<QByteArray> values(const QByteArray &name) const;
    };

    explicit HttpStandIn(QObject *parent = nullptr);
    ~HttpStandIn() override;

    // On 127.0.0.1, or on an address of a network namespace the test made.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    QString baseUrl() const; // "http://ADDRESS:PORT"

    // Paths without a route get 404.
    void setRoute(const QByteArray &path, const Route &route);
    void setBody(const QByteArray &path, const QByteArray &body) { setRoute(path, {200, body}); }
    // Sends the rest of every stalled answer.
    void release();

    const QList<Request> &requests() const { return m_requests; }
    int requestCount(const QByteArray &method, const QByteArray &path) const;
    // Body bytes sent so far by stalled answers.
    qint64 stalledSent() const;
    // Body bytes sent so far by endless answers, and how many of them are still open.
    qint64 endlessSent() const { return m_endlessSent; }
    int endlessOpen() const;

private:
    struct Stalled {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
        qint64 sent = 0;
    };
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void sendEndless(QTcpSocket *socket, const Route &route);

    QTcpServer *m_server = nullptr;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<Stalled> m_stalled;
    QList<QPointer<QTcpSocket>> m_endless;
    std::atomic<qint64> m_endlessSent = 0; // read by a test on another thread
};
