/*
 * Fetches a short version text and turns it into one of three outcomes. check() first drops the
 * check before it, then either queues a failure for a source with a problem or sends a GET whose
 * end leads to replyFinished(). m_reply and m_pendingFailure mark the two kinds of running check,
 * and m_generation makes queued failures of dropped checks void.
 */
#include "manager/update/UpdateChecker.h"

#include "manager/update/UpdateSource.h"
#include "manager/update/UpdateVersion.h"

#include <QNetworkReply>
#include <QTimer>

namespace {
// A version file holds a handful of digits; anything much longer is not one.
constexpr qint64 kMaxBody = 1024;
} // namespace

UpdateChecker::UpdateChecker(const QString &builtInBuild, QObject *parent)
    : QObject(parent), m_builtIn(builtInBuild)
{
    UpdateHttp::configure(m_network);
}

UpdateChecker::~UpdateChecker()
{
    drop();
}

void UpdateChecker::drop()
{
    // A queued failure cannot be taken back, but it compares this number and stays silent when it
    // has moved on.
    ++m_generation;
    m_pendingFailure = false;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // abort() emits finished() at once; without the disconnect a dropped check would still
        // report a result.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateChecker::check(const UpdateSource &source, UpdateHttp::Timeouts timeouts)
{
    drop();
    const QString problem = source.serverProblem();
    if (!problem.isEmpty()) {
        // Answered on the event loop like any other check, without a byte sent.
        m_pendingFailure = true;
        const int generation = m_generation;
        QTimer::singleShot(0, this, [this, generation, problem] {
            if (generation != m_generation)
                return;
            m_pendingFailure = false;
            emit finished({Outcome::Failed, {}, problem});
        });
        return;
    }
    m_tooLong = false;
    m_reply = UpdateHttp::send(m_network, UpdateHttp::Method::Get, source.versionUrl(), timeouts);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > kMaxBody) {
            m_tooLong = true;
            // Ends in replyFinished() through the reply's finished(), where m_tooLong explains the
            // abort.
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::replyFinished);
}

void UpdateChecker::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared before the signal, so isRunning() is false in the slots and they may call check()
    // again.
    m_reply = nullptr;
    reply->deleteLater();
    const QString badBody = QStringLiteral("Die Antwort des Servers ist keine Versionsnummer.");
    Result result;
    // Comes first because the aborted reply also carries an error, which would hide the real
    // reason.
    if (m_tooLong) {
        result.reason = badBody;
    } else if (const QString failure = UpdateHttp::failure(reply); !failure.isEmpty()) {
        result.reason = failure;
    } else if (const auto build = UpdateVersion::parseBuildNumber(reply->readAll())) {
        result.serverBuild = *build;
        result.outcome =
            UpdateVersion::isNewer(m_builtIn, *build) ? Outcome::Newer : Outcome::Current;
    } else {
        result.reason = badBody;
    }
    emit finished(result);
}
