#pragma once

#include "manager/update/UpdateHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

struct UpdateSource;

// Asks the update server for the newest build number ("/Korvane/Ver.txt") and compares it with
// the built-in one. Asynchronous: check() returns at once and finished() follows on the event
// loop. Nothing at all is sent while no server is set.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Newer, Current, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString serverBuild; // the server's build number when it gave one
        QString reason;      // why the check failed, a German sentence
    };

    explicit UpdateChecker(const QString &builtInBuild, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // A check still under way is dropped without a result: the newer question answers instead.
    void check(const UpdateSource &source, UpdateHttp::Timeouts timeouts);
    bool isRunning() const { return m_reply || m_pendingFailure; }

signals:
    void finished(const UpdateChecker::Result &result);

private:
    void drop();
    void replyFinished();

    QString m_builtIn;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_tooLong = false;
    bool m_pendingFailure = false;
    int m_generation = 0;
};
