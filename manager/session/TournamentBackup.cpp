/*
 * Copies the open tournament file into a dated series beside it, in a worker thread, and removes
 * the oldest copies. start() sets the path and series and makes the first check; afterwards the
 * timer calls backupIfChanged(), which compares a fingerprint of the file with the one saved for
 * its last backup and hands a Copy to a worker when they differ. The worker touches only that
 * Copy, and the object reads the result only after the thread has ended, so its members need no
 * lock. waitForCopy() is the way to that result, both for stop() and for the thread's "finished".
 */
#include "manager/session/TournamentBackup.h"

#include "shared/FileNames.h"
#include "shared/sql/EngineText.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

// Qt's connection names count for the whole process, so each copy takes a number of its own;
// atomic because it is counted up in worker threads.
QAtomicInt g_connectionCounter;
// Fixed widths from year down to second, so comparing two times as text orders them by time. No
// colons, which Windows does not allow in file names.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
const QString kSuffix = QStringLiteral(".tm3");
const QString kPart = QStringLiteral(".teil");

// fileName() and seriesPattern() both take the name through here; otherwise written backups would
// not be found again.
QString fileNamePart(const QString &name)
{
    return FileNames::fitted(name, QStringLiteral("Turnier"));
}

struct Found {
    QString path;
    QString time;
    int number = 1; // a second backup within the same second is "-2"
};

// The files of a series: "<name> <time>.tm3" (a second one within the same second "-2"), and
// after it `tail`. Captures the time and the number.
QRegularExpression seriesPattern(const QString &seriesName, const QString &tail = {})
{
    // The name is escaped and matched literally, while `tail` is pattern text. Both go in with one
    // arg() call, so a "%2" inside the name is not taken for the tail's place. For the series
    // "Cup" the file "Cup 2 2024-05-18 14-03-07.tm3" does not match, as four digits must follow
    // the first space.
    return QRegularExpression(
        QStringLiteral("^%1 (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?\\.tm3%2$")
            .arg(QRegularExpression::escape(fileNamePart(seriesName)), tail));
}

QList<Found> findBackups(const QString &folder, const QString &seriesName)
{
    const QRegularExpression pattern = seriesPattern(seriesName);
    QList<Found> found;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(file);
        if (m.hasMatch())
            found << Found{dir.filePath(file), m.captured(1),
                           m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
    }
    // Newest first, which start() and the thinning rely on. The number is compared as a number, so
    // "-10" counts as newer than "-9".
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    return found;
}

} // namespace

// One copy, made in the worker thread; the thread writes only the result fields.
struct TournamentBackup::Copy {
    QString source;
    QString folder;
    QString name;
    QDateTime when;
    Fingerprint before;
    QString path;  // the backup made
    QString error; // why none was made

    // Runs in the worker. Each way out without a backup leaves `error` set; `path` is set only
    // once the copy has its final name.
    void run()
    {
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(folder);
            return;
        }
        QString target = folder + fileName(name, when);
        // If the plain name is taken, the ending is cut off and a number put before it: "…
        // 14-03-07.tm3", then "… 14-03-07-2.tm3", then "-3".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = folder + fileName(name, when).chopped(kSuffix.size()) +
                     QStringLiteral("-%1").arg(n) + kSuffix;
        // Written under another name and renamed when complete, so that a half-written copy
        // never passes for a backup. Parts that a killed program left of this series go first:
        // only this program writes them, one copy at a time.
        removeParts(folder, name);
        const QString part = target + kPart;
        if (!vacuumInto(part)) {
            QFile::remove(part);
            return;
        }
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            error = QStringLiteral("„%1“ kann nicht angelegt werden.").arg(target);
            return;
        }
        path = target;
        // Old backups go only after the new one is in place, so a failed copy costs none. With 21
        // found, index 20, the oldest, is removed.
        const QList<Found> all = findBackups(folder, name);
        for (qsizetype i = kKept; i < all.size(); ++i)
            QFile::remove(all.at(i).path);
    }

    static void removeParts(const QString &folder, const QString &name)
    {
        // The pattern also takes the side files SQLite may leave beside a part, such as
        // "….tm3.teil-journal".
        const QRegularExpression pattern =
            seriesPattern(name, QStringLiteral("\\.teil(?:-journal|-wal|-shm)?"));
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*") + kPart + QLatin1Char('*')},
                                                 QDir::Files | QDir::Hidden))
            if (pattern.match(file).hasMatch())
                QFile::remove(dir.filePath(file));
    }

    bool vacuumInto(const QString &target)
    {
        const QString connection =
            QStringLiteral("korvane-backup-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
        bool ok = false;
        {
            // `db` and the query must be gone before removeDatabase(), which otherwise finds the
            // connection still in use; hence the inner block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(source);
            // A lock held by a write of the program is waited for up to 5 seconds before the copy
            // fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open()) {
                error = EngineText::german(db.lastError());
            } else {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(target);
                ok = q.exec();
                if (!ok)
                    error = EngineText::german(q.lastError());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }
};

TournamentBackup::TournamentBackup(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TournamentBackup::backupIfChanged);
}

TournamentBackup::~TournamentBackup()
{
    stop();
}

void TournamentBackup::start(const QString &tournamentPath)
{
    // A copy of the previous tournament is finished and reported while m_path and m_name still
    // belong to it.
    stop();
    m_path = tournamentPath;
    m_name = seriesName(tournamentPath);
    m_failing = false;
    const QFileInfo file(tournamentPath);
    if (file.dir().dirName() == kFolder)
        return;
    m_active = true;
    // The newest backup, when it is younger than the file, already holds it.
    const QStringList existing = backupsOf(folderFor(tournamentPath), m_name);
    // An empty fingerprint has size -1 and never equals that of a readable file, so the check
    // below then makes a backup.
    m_saved =
        !existing.isEmpty() && QFileInfo(existing.first()).lastModified() >= file.lastModified()
            ? fingerprintOf(tournamentPath)
            : Fingerprint();
    m_timer->start();
    backupIfChanged();
}

void TournamentBackup::stop()
{
    // The timer stops first, so no new copy can begin behind the one waited for.
    m_timer->stop();
    waitForCopy();
    m_active = false;
}

void TournamentBackup::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

bool TournamentBackup::backupIfChanged()
{
    if (!m_active || isCopying())
        return false;
    // Taken before the copy starts: a write during the copying leaves the file different from
    // m_saved, and the next interval makes another backup. An unreadable file (size -1) still goes
    // on to the copy, whose failure is then reported.
    const Fingerprint now = fingerprintOf(m_path);
    if (now.size >= 0 && now == m_saved)
        return false;
    m_copy = std::make_shared<Copy>();
    m_copy->source = m_path;
    m_copy->folder = folderFor(m_path);
    m_copy->name = m_name;
    m_copy->when = QDateTime::currentDateTime();
    m_copy->before = now;
    std::shared_ptr<Copy> copy = m_copy;
    m_worker = QThread::create([copy] { copy->run(); });
    // "finished" comes from the worker just before it ends; a report of an earlier copy that
    // waitForCopy() has already taken is recognised by its number and dropped.
    const quint64 number = ++m_copies;
    // If copy 1 was waited for and copy 2 has started, the late report of copy 1 carries 1 while
    // m_copies is 2.
    connect(m_worker, &QThread::finished, this, [this, number] {
        if (number == m_copies)
            waitForCopy();
    });
    m_worker->start(QThread::LowPriority);
    return true;
}

bool TournamentBackup::isCopying() const
{
    return m_worker != nullptr;
}

void TournamentBackup::waitForCopy()
{
    if (!m_worker)
        return;
    m_worker->wait();
    copyEnded();
}

void TournamentBackup::copyEnded()
{
    // Worker and copy are cleared before a signal goes out, so a receiver already sees isCopying()
    // false. m_saved moves on only after success; a failed copy is tried again at the next
    // interval even if the file stays the same.
    m_worker->deleteLater();
    m_worker = nullptr;
    const std::shared_ptr<Copy> copy = std::move(m_copy);
    if (copy->error.isEmpty()) {
        m_saved = copy->before;
        m_failing = false;
        emit backupMade(copy->path);
        return;
    }
    if (!m_failing) {
        m_failing = true;
        emit backupFailed(
            QStringLiteral("Die Sicherung des Turniers ist fehlgeschlagen: %1").arg(copy->error));
    }
}

QString TournamentBackup::folderFor(const QString &tournamentPath)
{
    return QFileInfo(tournamentPath).absoluteDir().filePath(kFolder) + QLatin1Char('/');
}

QString TournamentBackup::seriesName(const QString &tournamentPath)
{
    // "Cup.TM3" gives "Cup"; a name with another ending stays whole.
    const QString file = QFileInfo(tournamentPath).fileName();
    return file.endsWith(kSuffix, Qt::CaseInsensitive) ? file.chopped(kSuffix.size()) : file;
}

QString TournamentBackup::fileName(const QString &seriesName, const QDateTime &when)
{
    return fileNamePart(seriesName) + QLatin1Char(' ') + when.toString(kTimeFormat) + kSuffix;
}

QStringList TournamentBackup::backupsOf(const QString &folder, const QString &seriesName)
{
    QStringList paths;
    for (const Found &f : findBackups(folder, seriesName))
        paths << f.path;
    return paths;
}

TournamentBackup::Fingerprint TournamentBackup::fingerprintOf(const QString &path)
{
    Fingerprint fp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fp;
    // The size alone would miss a write that leaves the file as long as it was; the counter at
    // offset 24 of the SQLite header shows it.
    fp.size = file.size();
    if (file.seek(24))
        fp.counter = file.read(4);
    return fp;
}
