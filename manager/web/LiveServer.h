#pragma once

#include "manager/web/LiveLimits.h"
#include "manager/web/RouteSet.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <functional>

class LiveListener;
class PushChannel;

// The HTTP server of the pages on the club's network, in the program's event loop. It owns the
// listening and the bounds on every connection (LiveListener), the headers every answer carries
// and the 404 page; what is served comes from the route sets and push channels registered on it.
// Nothing but their paths is served.
class LiveServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit LiveServer(const LiveLimits &limits = {}, QObject *parent = nullptr);
    ~LiveServer() override;

    // Starts listening; false with one German sentence in `error` (port in use, no such address).
    bool start(const QHostAddress &address, quint16 port, QString *error);
    // Closes every connection and stops listening.
    void stop();
    bool isListening() const;
    quint16 port() const;
    int connectionCount() const;

    // Route sets are asked in the order they were added; they are not owned.
    void addRoutes(RouteSet *routes);
    // A page that opens a WebSocket at `path` joins `channel` and first gets what `greeting`
    // gives; a WebSocket at any other path is closed.
    using Greeting = std::function<QByteArray()>;
    void addPushPath(const QString &path, PushChannel *channel, Greeting greeting = {});

    // A small page of the server's look with a heading and one paragraph (`html`, as it is).
    static QByteArray messagePage(const QString &title, const QString &heading,
                                  const QString &html);
    // The headers every answer carries, for tests and the route sets' documentation.
    static QList<QPair<QByteArray, QByteArray>> commonHeaders();

signals:
    void connectionCountChanged(int count);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Push {
        QPointer<PushChannel> channel;
        Greeting greeting;
    };
    void send(const QHttpServerRequest &request, QTcpSocket *socket, const HttpReply &reply);
    // A route's answer given later: written on the socket as it is, the connection closed.
    static void sendLater(QTcpSocket *socket, const HttpReply &reply);
    // The headers of an answer whose body has `length` bytes.
    static QList<QPair<QByteArray, QByteArray>> headersOf(const HttpReply &reply, qsizetype length,
                                                          bool deflated, bool last);
    void takeWebSockets();

    LiveLimits m_limits;
    QPointer<LiveListener> m_listener;
    QList<RouteSet *> m_routes;
    QHash<QString, Push> m_push;
};
