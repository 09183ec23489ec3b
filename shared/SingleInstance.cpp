#include "shared/SingleInstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &name) : m_name(name) {}

SingleInstance::~SingleInstance()
{
    if (m_held)
        m_lock->unlock();
}

QString SingleInstance::lockPath() const
{
    return QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".instance.lock"));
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
