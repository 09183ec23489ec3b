/*
 * Runs a download as a chain of three requests, each started by the slot that ends the one before:
 * headFinished() checks the announced size and creates the file, bodyReadyRead() and
 * bodyFinished() fill and close it, signatureFinished() verifies it. m_reply is the request under
 * way, and null means idle. From the moment the folder exists, failures go through fail(), which
 * cleans up and then reports. Since fail() also clears m_reply, callers must return right after it
 * and not touch the reply again.
 */
#include "manager/update/UpdateDownloader.h"

#include "manager/update/UpdateSignature.h"
#include "manager/update/UpdateSource.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {
// A signature file is one line of base64.
constexpr qint64 kMaxSignature = 1024;
const QString kFolderPrefix = QStringLiteral("Korvane-Update-");

QString megabytes(qint64 bytes)
{
    // Rounds up, so a file one byte over 200 MB is shown as 201 and not as equal to the limit.
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

bool succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}
} // namespace

UpdateDownloader::UpdateDownloader(QObject *parent) : QObject(parent)
{
    UpdateHttp::configure(m_network);
}

UpdateDownloader::~UpdateDownloader()
{
    // The reply goes first, so that no slot runs on a half-destroyed object.
    dropReply();
    m_file.close();
}

void UpdateDownloader::send(UpdateHttp::Method method, const QUrl &url,
                            void (UpdateDownloader::*done)())
{
    // Overwrites m_reply, so the reply before it must already have been released.
    m_reply = UpdateHttp::send(m_network, method, url, m_timeouts);
    connect(m_reply, &QNetworkReply::finished, this, done);
}

void UpdateDownloader::dropReply()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // abort() emits finished() synchronously, and the slot for the current step would take
        // that for a regular end.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateDownloader::start(const QUrl &setupUrl, const QByteArray &publicKey,
                             UpdateHttp::Timeouts timeouts)
{
    // A download still running is dropped without a finished() signal; its partial file goes with
    // the folder.
    dropReply();
    // Closed before the folder is removed, because Windows does not delete open files.
    m_file.close();
    m_dir.reset();
    m_url = setupUrl;
    m_publicKey = publicKey;
    m_timeouts = timeouts;
    m_size = -1;
    m_received = 0;
    m_tooLong = false;
    send(UpdateHttp::Method::Head, m_url, &UpdateDownloader::headFinished);
}

void UpdateDownloader::cancel()
{
    // While idle there is nothing to stop, and no signal is sent.
    if (isRunning())
        fail(Outcome::Cancelled, {});
}

void UpdateDownloader::headFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (const QString failure = UpdateHttp::failure(reply); !failure.isEmpty()) {
        // No folder or file exists yet, so there is nothing for fail() to clean up.
        emit finished({Outcome::HeadFailed, failure, {}});
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    m_size = length.isValid() ? length.toLongLong() : -1;
    emit sizeKnown(m_size);
    // An unknown size, -1, passes here; the limit is then kept by the checks on the GET.
    if (m_size > m_most) {
        fail(Outcome::DownloadFailed,
             QStringLiteral("Die Datei ist mit %1 MB zu groß für ein Update (höchstens %2 MB).")
                 .arg(megabytes(m_size), megabytes(m_most)));
        return;
    }

    // mkdtemp makes the folder for this user alone, under a name nobody could guess.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kFolderPrefix +
                                            QStringLiteral("XXXXXX"));
    // Only the last part of the URL's path becomes the file name, so directories in the URL have
    // no effect on where the file goes.
    m_file.setFileName(m_dir->isValid() ? m_dir->filePath(QFileInfo(m_url.path()).fileName())
                                        : QString());
    // NewOnly refuses a file that already exists instead of overwriting it.
    if (!m_dir->isValid() || !m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(Outcome::DownloadFailed,
             QStringLiteral("Im temporären Ordner kann keine Datei angelegt werden: %1")
                 .arg(m_dir->isValid() ? m_file.errorString() : m_dir->errorString()));
        return;
    }
    send(UpdateHttp::Method::Get, m_url, &UpdateDownloader::bodyFinished);
    // Set before control returns to the event loop, so the limit holds from the first data on.
    m_reply->setReadBufferSize(kReadBuffer);
    // Judges status and length as soon as the headers are in, before body data is waited for.
    connect(m_reply, &QNetworkReply::metaDataChanged, this,
            &UpdateDownloader::bodyHeaderAcceptable);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownloader::bodyReadyRead);
}

bool UpdateDownloader::bodyHeaderAcceptable()
{
    // An earlier failure has already reported and cleared the reply.
    if (!m_reply)
        return false;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error page is no part of the file, however long it is: the download ends at once.
    if (status.isValid() && !succeeded(m_reply)) {
        // The text is built before fail() runs, which is needed because fail() gives the reply up.
        fail(Outcome::DownloadFailed, UpdateHttp::failure(m_reply));
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_most) {
        fail(Outcome::DownloadFailed,
             QStringLiteral("Die Datei ist mit %1 MB zu groß für ein Update (höchstens %2 MB).")
                 .arg(megabytes(length.toLongLong()), megabytes(m_most)));
        return false;
    }
    return true;
}

void UpdateDownloader::bodyReadyRead()
{
    // Asked again for each chunk, so no byte of an error page reaches the file.
    if (!bodyHeaderAcceptable())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // Both limits are tested before writing: with 1000 bytes announced and 990 received, a chunk
    // of 20 makes 1010 and is never written.
    if (m_size >= 0 && m_received > m_size) {
        fail(Outcome::DownloadFailed, QStringLiteral("Die Datei ist größer als angekündigt."));
        return;
    }
    if (m_received > m_most) {
        fail(Outcome::DownloadFailed,
             QStringLiteral("Die Datei ist größer als %1 MB; der Download wird abgebrochen.")
                 .arg(megabytes(m_most)));
        return;
    }
    // A short write, as on a full disk, counts as a failure as well.
    if (m_file.write(chunk) != chunk.size()) {
        fail(Outcome::DownloadFailed, QStringLiteral("Die Datei kann nicht geschrieben werden: %1")
                                          .arg(m_file.errorString()));
        return;
    }
    emit progress(m_received);
}

void UpdateDownloader::bodyFinished()
{
    // Data may still be waiting when the reply finishes; it has to be counted and written before
    // the length is compared.
    if (m_reply && m_reply->bytesAvailable() > 0)
        bodyReadyRead();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return; // failed while reading the rest
    m_reply = nullptr;
    reply->deleteLater();
    if (const QString failure = UpdateHttp::failure(reply); !failure.isEmpty()) {
        fail(Outcome::DownloadFailed, failure);
        return;
    }
    // Without an announced size this test is skipped, and the signature check alone shows whether
    // the file is complete.
    if (m_size >= 0 && m_received < m_size) {
        fail(Outcome::DownloadFailed, QStringLiteral("Die Datei ist kürzer als angekündigt."));
        return;
    }
    // Forces buffered data out, so a late write error shows up here and not as a puzzling
    // signature failure.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        fail(Outcome::DownloadFailed, QStringLiteral("Die Datei kann nicht geschrieben werden: %1")
                                          .arg(m_file.errorString()));
        return;
    }
    // The signature check opens the file by name and needs it complete.
    m_file.close();
    send(UpdateHttp::Method::Get, UpdateSource::signatureUrl(m_url),
         &UpdateDownloader::signatureFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > kMaxSignature) {
            m_tooLong = true;
            m_reply->abort();
        }
    });
}

void UpdateDownloader::signatureFinished()
{
    // Taken out of m_reply first, so isRunning() is already false when finished() goes out.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    QString problem;
    if (m_tooLong)
        problem = QStringLiteral("Die Signatur ist unlesbar.");
    else if (const QString failure = UpdateHttp::failure(reply); !failure.isEmpty())
        problem = QStringLiteral("Die Signatur fehlt. %1").arg(failure);
    else
        problem = UpdateSignature::verifyFile(m_file.fileName(), reply->readAll(), m_publicKey);
    if (!problem.isEmpty()) {
        fail(Outcome::VerificationFailed, problem);
        return;
    }
    // The installer reads the file after the manager has closed: the folder stays.
    m_dir->setAutoRemove(false);
    // Frees only the object now. m_file keeps the path, which the result still needs.
    m_dir.reset();
    emit finished({Outcome::Verified, {}, m_file.fileName()});
}

void UpdateDownloader::removeLeftovers()
{
    const QDir temp(QDir::tempPath());
    // Goes by the prefix alone, so call it only when no download is running and no installer still
    // needs its file.
    for (const QString &name :
         temp.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(temp.filePath(name)).removeRecursively();
}

void UpdateDownloader::fail(Outcome outcome, const QString &reason)
{
    // The signal comes last: by then the reply, the file and the folder are gone, and a slot may
    // call start() again.
    dropReply();
    m_file.close();
    m_dir.reset(); // removes the folder with whatever part of the file arrived
    emit finished({outcome, reason, {}});
}
