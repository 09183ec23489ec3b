#pragma once

#include "manager/web/LiveLimits.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QWebSocket;

// Pages that stay open and are told when something changed, over WebSockets. Only the server
// writes: a message from a page is never read beyond the socket's small bounds. A page that does
// not take what it is sent, or gives no sign of life, is closed; the program never waits for one.
class PushChannel : public QObject {
    Q_OBJECT
public:
    explicit PushChannel(const LiveLimits &limits, QObject *parent = nullptr);
    ~PushChannel() override;

    // Takes a page's connection; `greeting` (may be empty) is sent to it at once.
    void adopt(std::unique_ptr<QWebSocket> socket, const QByteArray &greeting = {});
    // Sends `text` to every page.
    void broadcast(const QByteArray &text);
    void closeAll();
    int count() const { return int(m_sockets.size()); }

signals:
    void countChanged(int count);

private:
    struct Page {
        QElapsedTimer lastSign;
    };
    void drop(QWebSocket *socket);
    void ping();

    LiveLimits m_limits;
    QHash<QWebSocket *, Page> m_sockets;
    QTimer m_ping;
};
