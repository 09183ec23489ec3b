/*
 * Works out where the program keeps its data and configuration, makes those folders, and copies
 * single files. The rule in resolve touches no disk, forThisProgram feeds it the real locations,
 * and createMissing makes the two paths afterwards.
 */
#include "manager/store/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString withSlash(QString p)
{
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

Folders Folders::resolve(const QString &programFolder, const QString &documentsFolder,
                         const QString &userConfigFolder)
{
    Folders f;
    f.program = withSlash(programFolder).trimmed();
    // The length includes the separator added above: "E:/" has 3 characters and gives "E:/Daten/",
    // while "E:/ab" becomes "E:/ab/" with 6 and uses the user's folders.
    if (f.program.size() < 4) {
        f.data = withSlash(f.program + QStringLiteral("Daten"));
        f.config = withSlash(f.program + QStringLiteral("Config"));
    } else {
        f.data = withSlash(withSlash(documentsFolder) + QStringLiteral("Korvane"));
        f.config = withSlash(withSlash(userConfigFolder) + QStringLiteral("Korvane"));
    }
    return f;
}

Folders Folders::forThisProgram()
{
    return resolve(QCoreApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                   QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool Folders::createMissing() const
{
    // The whole path is made: a fresh Linux account may not have a documents folder yet.
    return QDir().mkpath(data) && QDir().mkpath(config);
}

bool FileCopy(const QString &src, const QString &dst)
{
    if (!QFile::exists(src))
        return false;
    // QFile::copy refuses to overwrite, so an existing target has to go first; one that cannot be
    // removed ends the copy here.
    if (QFile::exists(dst) && !QFile::remove(dst))
        return false;
    if (!QFile::copy(src, dst))
        return false;
    // A copy of a read-only shipped file must still be writable.
    QFile(dst).setPermissions(QFile::permissions(dst) | QFile::WriteOwner | QFile::ReadOwner);
    return true;
}
