#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;
class QTimer;

// Automatic backups of the open tournament into the folder "Sicherungen" beside its file.
//
// A backup is a consistent copy made by SQLite itself (VACUUM INTO) on a connection of its own
// in a worker thread, so the window keeps running while it is made and a write of the program
// never lands half in a copy. It is made when a tournament is opened and, while it stays open,
// at every interval in which the file has changed; a file that has not changed since its newest
// backup gets none. The backups form a series per tournament file, named after the file (two
// files of one tournament name never share one); the newest 20 of a series are kept. A failure
// is reported once (until a backup succeeds again) and never stops the work with the tournament.
class TournamentBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int kKept = 20;
    static constexpr int kIntervalMs = 10 * 60 * 1000;
    static inline const QString kFolder = QStringLiteral("Sicherungen");

    explicit TournamentBackup(QObject *parent = nullptr);
    ~TournamentBackup() override;

    // A tournament was opened: its first backup is made now unless the newest one of its
    // series is younger than the file, and the interval starts. A file inside a "Sicherungen"
    // folder (an opened backup) gets no backups of its own.
    void start(const QString &tournamentPath);
    // The tournament is closed; a copy under way is finished first.
    void stop();
    void setInterval(int milliseconds);

    // The interval's check: a backup when the file changed since the last one. Returns whether
    // one was started.
    bool backupIfChanged();
    bool isCopying() const;
    // Blocks until a copy under way has ended and its result is reported.
    void waitForCopy();

    // Where the backups of a tournament file go, with a trailing separator.
    static QString folderFor(const QString &tournamentPath);
    // The name of a tournament file's series: the file's name without ".tm3".
    static QString seriesName(const QString &tournamentPath);
    // "<name> 2024-05-18 14-03-07.tm3": the series name made fit for a file name.
    static QString fileName(const QString &seriesName, const QDateTime &when);
    // The backups of that series in `folder`, newest first.
    static QStringList backupsOf(const QString &folder, const QString &seriesName);

signals:
    void backupMade(const QString &path);
    // German text for the status bar; once per run of failures.
    void backupFailed(const QString &message);

private:
    struct Copy;
    struct Fingerprint {
        qint64 size = -1;
        QByteArray counter; // SQLite's file change counter, bumped by every committed write
        bool operator==(const Fingerprint &) const = default;
    };
    static Fingerprint fingerprintOf(const QString &path);
    void startCopy();
    void copyEnded(); // after the worker has ended

    QTimer *m_timer;
    QString m_path;
    QString m_name;
    Fingerprint m_saved; // the file as its last backup holds it
    bool m_active = false;
    bool m_failing = false;
    QThread *m_worker = nullptr;
    quint64 m_copies = 0; // copies started
    std::shared_ptr<Copy> m_copy;
};
