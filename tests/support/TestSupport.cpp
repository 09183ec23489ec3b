#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

} // namespace TestSupport
