#include "manager/store/OutputGuard.h"

#include "manager/store/Database.h"
#include "manager/store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace OutputGuard {
namespace {

// The file a write to `path` ends in: links followed as a save does, "." and ".." resolved, and
// the folder's own links too when the folder exists.
QString resolved(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

// Two names of one file: the same path, or (hard links, bind mounts) the same device and inode.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
#ifdef Q_OS_UNIX
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    return a.compare(b, Qt::CaseInsensitive) == 0;
#endif
}

// Whether the file holds the tables of a tournament or of a configuration. Read without a
// write: the engine opens it for reading only.
bool isProgramDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    file.close();
    QStringList tables;
    Database::withConnection(path, QStringLiteral("QSQLITE_OPEN_READONLY"), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            while (q.next())
                tables << q.value(0).toString();
    });
    // A database we cannot read may still be one of ours: it is left alone too.
    if (tables.isEmpty())
        return true;
    for (const Schema::Kind kind : {Schema::Kind::Tournament, Schema::Kind::Config})
        for (const QString &name : Schema::requiredTables(kind))
            if (tables.contains(name))
                return true;
    return false;
}

} // namespace

QString problem(const QString &output, const QString &tournament)
{
    const QString target = resolved(output);
    const QString shown = QDir::toNativeSeparators(output);
    if (!tournament.isEmpty()) {
        const QString file = resolved(tournament);
        if (sameFile(target, file))
            return QStringLiteral("„%1“ ist die Turnierdatei selbst und wird nicht "
                                  "überschrieben.")
                .arg(shown);
        // The engine's side files live beside the tournament under its name.
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QString side = file + QLatin1String(suffix);
            if (target == side || sameFile(target, side))
                return QStringLiteral("„%1“ gehört zur Turnierdatei und wird nicht "
                                      "überschrieben.")
                    .arg(shown);
        }
    }
    if (QFileInfo(target).isFile() && isProgramDatabase(target))
        return QStringLiteral("„%1“ ist eine Turnier- oder Konfigurationsdatei und wird nicht "
                              "überschrieben.")
            .arg(shown);
    return {};
}

} // namespace OutputGuard
