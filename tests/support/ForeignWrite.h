#pragma once

// Writes into a tournament file as another program may have: past the checks our own files keep,
// for the values the program must still meet in files it did not make. Header-only, for tests
// that link the store.

#include "manager/store/TournamentFile.h"

#include <QString>
#include <QVariantList>

namespace TestSupport {

inline void writeAsAnotherProgram(const QString &path, const QString &sql,
                                  const QVariantList &values = {})
{
    auto file = TournamentFile::open(path);
    file->db().exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    file->db().exec(sql, values);
}

} // namespace TestSupport
