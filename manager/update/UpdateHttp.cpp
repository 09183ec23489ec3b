/*
 * Sends the update requests and puts their failures into German sentences. send() attaches a Watch
 * to each reply, with one timer for the connection, one for silence after that and, if wanted, one
 * for the whole exchange. When a timer runs out, the Watch stores its text as a property on the
 * reply and aborts it, so the caller sees an ordinary finished() and learns the cause from
 * failure(). Callers own the returned reply and delete it, and the Watch goes with it.
 */
#include "manager/update/UpdateHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace UpdateHttp {
namespace {

const char *const kTimeoutProperty = "updateTimeout";

QString seconds(int milliseconds)
{
    // Rounds up, so 1500 ms reads as 2 s and a limit below one second never as 0.
    return QString::number((milliseconds + 999) / 1000);
}

// Watches one reply and aborts it on a time-out. It lives as the reply's child.
class Watch : public QObject {
public:
    // As a child of the reply it cannot outlive it, which keeps m_reply valid whenever a timer
    // fires.
    Watch(QNetworkReply *reply, Timeouts timeouts) : QObject(reply), m_reply(reply)
    {
        m_connect.setSingleShot(true);
        m_read.setSingleShot(true);
        m_read.setInterval(timeouts.readMs);
        connect(&m_connect, &QTimer::timeout, this, [this, timeouts] {
            expire(QStringLiteral("Zeitüberschreitung: keine Verbindung zum Server innerhalb "
                                  "von %1 s.")
                       .arg(seconds(timeouts.connectMs)));
        });
        connect(&m_read, &QTimer::timeout, this, [this, timeouts] {
            expire(QStringLiteral("Zeitüberschreitung: der Server hat %1 s lang nicht "
                                  "geantwortet.")
                       .arg(seconds(timeouts.readMs)));
        });
        // The request is on its way once the connection stands; from then on only silence
        // counts.
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_connect.stop();
            m_read.start();
        });
        // Each sign of life restarts the silence timer, but only while it runs: before the request
        // is sent the connection timer is in charge, and after the end nothing may start again.
        auto heard = [this] {
            if (m_read.isActive())
                m_read.start();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, heard);
        connect(reply, &QNetworkReply::readyRead, this, heard);
        connect(reply, &QNetworkReply::downloadProgress, this, heard);
        // A finished reply may live on until its deferred deletion; a timer firing then would mark
        // a good answer as timed out.
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connect.stop();
            m_read.stop();
            m_total.stop();
        });
        m_connect.start(timeouts.connectMs);
        // Zero or less means no overall limit. This timer is never restarted, so it also ends an
        // answer that trickles in steadily.
        if (timeouts.totalMs > 0) {
            m_total.setSingleShot(true);
            connect(&m_total, &QTimer::timeout, this, [this, timeouts] {
                expire(QStringLiteral("Zeitüberschreitung: die Antwort des Servers kam nicht "
                                      "innerhalb von %1 s.")
                           .arg(seconds(timeouts.totalMs)));
            });
            m_total.start(timeouts.totalMs);
        }
    }

private:
    void expire(const QString &reason)
    {
        // Set before abort(), because abort() emits finished() at once and the slots there already
        // ask failure() for the reason.
        m_reply->setProperty(kTimeoutProperty, reason);
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QTimer m_connect, m_read, m_total;
};

} // namespace

void configure(QNetworkAccessManager &manager)
{
    // Connects directly, whatever proxy the application or system has set.
    manager.setProxy(QNetworkProxy::NoProxy);
}

QNetworkReply *send(QNetworkAccessManager &manager, Method method, const QUrl &url,
                    Timeouts timeouts)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Accept", kAccept);
    // The bytes as published: the size announced by HEAD and the signature refer to them.
    request.setRawHeader("Accept-Encoding", "identity");
    // Manual on both sides: no stored cookie is sent along, and none from the answer is kept.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = method == Method::Head ? manager.head(request) : manager.get(request);
    // Created before the caller connects its own slots, so the timers are already stopped when the
    // caller's finished() slot runs.
    new Watch(reply, timeouts);
    return reply;
}

QString failure(QNetworkReply *reply)
{
    // Has to come first: an aborted reply also reports a cancelled operation, and that text would
    // hide the time-out.
    const QString timeout = reply->property(kTimeoutProperty).toString();
    if (!timeout.isEmpty())
        return timeout;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived and is left to the error code below. A 404 with the
    // phrase "Not Found" gives "HTTP-Status 404 (Not Found)".
    if (status != 0 && (status < 200 || status >= 300)) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return QStringLiteral("Der Server antwortete mit HTTP-Status %1%2.")
            .arg(status)
            .arg(phrase.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(phrase));
    }
    // Reached with a 2xx status too, since a connection can break in the middle of a good answer.
    switch (reply->error()) {
    case QNetworkReply::NoError:
        // An empty string, meaning success, needs both a 2xx status and no network error.
        return status == 0 ? QStringLiteral("Der Server hat keine Antwort gegeben.") : QString();
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Der Server hat die Verbindung abgelehnt.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server wurde nicht gefunden.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Der Server hat die Verbindung vorzeitig beendet.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Zeitüberschreitung.");
    default:
        return reply->errorString();
    }
}

} // namespace UpdateHttp
