#pragma once

#include "manager/core/groups/GroupForming.h"
#include "manager/session/GroupUndo.h"
#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>

class TournamentFile;

// "Gruppen bilden…" on a tournament file: what the rule reads, and writing its groups (all of
// them in one transaction, or none) and the step back.
namespace GroupFormingStore {

// Throw StoreError.
GroupForming::Course course(TournamentFile &file);
QList<GroupForming::Entrant> entrants(TournamentFile &file);
// The archer's row as far as an entrant tells it, in group `gruppe`.
Archer asArcher(const GroupForming::Entrant &entrant, std::optional<int> gruppe);

struct Written {
    QList<GroupForming::Entrant> entrants; // as read for forming
    GroupForming::Result result;
    QList<GroupUndo::Entry> before; // the archers whose group changed, with the group they had
    QList<Archer> changed;          // the same archers as they are now (for the station)
};
// Reads the tournament, forms its groups and writes those that change, in one transaction.
// When the rules cannot be met, `result.error` says why and nothing is written. Throws
// StoreError (and then nothing is written either).
Written formAndWrite(TournamentFile &file, const GroupForming::Options &options);

// Puts the groups of `before` back, in one transaction; archers deleted meanwhile are skipped and
// groups the course no longer has become no group. Returns the archers whose group changed, as
// now stored. Throws StoreError.
QList<Archer> restore(TournamentFile &file, const QList<GroupUndo::Entry> &before);

// The command line: forms the groups of the tournament `path` and writes them. On success
// `lines` holds one line per group and the summary; otherwise false with one German line in
// `error`, and the file is as it was.
bool run(const QString &path, const GroupForming::Options &options, QStringList *lines,
         QString *error);

} // namespace GroupFormingStore
