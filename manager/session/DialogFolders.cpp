/*
 * Picks a dialog's start folder from the first of three sources that has one, and remembers
 * folders by kind of file.
 */
#include "manager/session/DialogFolders.h"

#include <QDir>
#include <QFileInfo>

QString DialogFolders::folder(Kind kind, const QString &tournamentPath,
                              const QString &dataFolder) const
{
    if (const auto last = m_last.constFind(kind); last != m_last.cend())
        return *last;
    if (!tournamentPath.isEmpty())
        return QFileInfo(tournamentPath).absolutePath();
    return QDir::cleanPath(dataFolder);
}

void DialogFolders::chosen(Kind kind, const QString &path)
{
    // Inserting under a kind already held replaces its earlier folder.
    if (!path.isEmpty())
        m_last.insert(kind, QFileInfo(path).absolutePath());
}
