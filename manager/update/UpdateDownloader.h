#pragma once

#include "manager/update/UpdateHttp.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QTemporaryDir;

// Fetches a setup file and proves where it came from: HEAD for its size, GET into a folder made
// for this download in the temporary location (only this user may enter it), GET of the detached
// signature beside it (URL + ".sig"), then the signature check against the publisher's key.
// Only a file that passed the check is handed out; after a failure or a cancel nothing of the
// download is left on disk.
class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Verified, Cancelled, HeadFailed, DownloadFailed, VerificationFailed };
    struct Result {
        Outcome outcome = Outcome::DownloadFailed;
        QString reason;   // a German sentence, for every outcome but Verified and Cancelled
        QString filePath; // the verified setup file; it stays for the installer
    };

    // The largest setup file taken: a larger announced size is refused before the download, and
    // a download that grows beyond it is stopped.
    static constexpr qint64 kMostBytes = 200 * 1024 * 1024;
    // What the transfer holds in memory at a time: the rest waits in the system's socket buffer,
    // so memory stays small and the window keeps its turns whatever the server sends.
    static constexpr qint64 kReadBuffer = 256 * 1024;

    explicit UpdateDownloader(QObject *parent = nullptr);
    ~UpdateDownloader() override;

    void start(const QUrl &setupUrl, const QByteArray &publicKey, UpdateHttp::Timeouts timeouts);
    // Stops the transfer; finished() reports Cancelled before this returns.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }
    void setMostBytes(qint64 bytes) { m_most = bytes; } // for tests

    // Removes the folders earlier downloads left in the temporary location: a verified setup
    // kept for its installer, or a download the program was killed in.
    static void removeLeftovers();

signals:
    // HEAD answered: the announced size in bytes, or -1 when the server gave none.
    void sizeKnown(qint64 size);
    // Bytes of the setup file received so far.
    void progress(qint64 received);
    void finished(const UpdateDownloader::Result &result);

private:
    void headFinished();
    void bodyReadyRead();
    // The answer's status and announced size as soon as they are known; false after a failure.
    bool bodyHeaderAcceptable();
    void bodyFinished();
    void signatureFinished();
    void send(UpdateHttp::Method method, const QUrl &url, void (UpdateDownloader::*done)());
    void dropReply();
    void fail(Outcome outcome, const QString &reason);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryDir> m_dir;
    QFile m_file;
    QUrl m_url;
    QByteArray m_publicKey;
    UpdateHttp::Timeouts m_timeouts{};
    qint64 m_size = -1;
    qint64 m_received = 0;
    qint64 m_most = kMostBytes;
    bool m_tooLong = false;
};
