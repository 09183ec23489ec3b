#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace TestSupport {

QString binFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString copyTemplate(const QTemporaryDir &dir, const QString &templateName, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    QFile::copy(QDir(binFolder()).filePath(templateName), target);
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return target;
}

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!isReadOnly())
        m_immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

bool ReadOnlyFile::isReadOnly() const
{
    QFile probe(m_path);
    return !probe.open(QIODevice::ReadWrite);
}

} // namespace TestSupport
