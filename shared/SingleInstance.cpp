#include "shared/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// A folder that exists and belongs to this user: no one else can take the lock's name in it.
bool isOwnFolder(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.isDir() && info.ownerId() == ::geteuid();
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString &name) : m_name(name) {}

SingleInstance::~SingleInstance()
{
    if (m_held)
        m_lock->unlock();
}

QString SingleInstance::lockFolder()
{
#ifdef Q_OS_UNIX
    // The user's runtime folder: one per user, whatever TMPDIR says, so a start with another
    // temporary folder is still a second start.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime))
        return runtime;
    const QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (isOwnFolder(session))
        return session;
    // No runtime folder (a minimal system, a container): the home folder's cache.
    const QString cache = QDir::home().filePath(QStringLiteral(".cache"));
    QDir().mkpath(cache);
    return cache;
#else
    // The temporary folder of a Windows user is the user's own.
    return QDir::tempPath();
#endif
}

QString SingleInstance::lockPath() const
{
    return QDir(lockFolder()).filePath(m_name + QStringLiteral(".instance.lock"));
}

bool SingleInstance::acquire()
{
    if (m_held)
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock whose owner process is gone counts as stale at once.
    m_lock->setStaleLockTime(0);
    m_held = m_lock->tryLock(0);
    return m_held;
}
