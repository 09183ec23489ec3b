#pragma once

#include "manager/store/Records.h"

#include <functional>
#include <optional>

class ConfigDb;
class TournamentFile;

// Writing a registration: the archer's row in the tournament file and his row in the pool.
namespace RegistrationStore {

// The entry panel's texts as they stand, and the attendance code.
struct Registration {
    QString name;
    QString verein;
    QString klasse;
    QString bogen;
    int anwTage = 0;
};

struct Saved {
    Archer archer;            // as stored (texts cut to their columns)
    bool newPoolName = false; // the pool did not know the name before
    bool poolSkipped = false; // the configuration cannot be written: the pool stays as it was
};

// The pool row of a name as the entry box holds it (cut to the pool's width, as it is stored);
// empty when the pool does not know the name.
std::optional<PoolEntry> lookupPool(ConfigDb &config, const QString &name);

// Adds an archer (no `editId`) or rewrites the registration columns of archer `editId`, marks
// his score cards as still to be printed and updates the pool. The pool is written and committed
// inside the archer's transaction, so a failed pool write leaves no archer behind. A pool that
// cannot be written at all (a read-only configuration) is skipped: the archer is what counts.
// Throws StoreError with a German text.
Saved save(TournamentFile &tournament, ConfigDb &config, const Registration &entry,
           std::optional<ArcherId> editId);

// Told while a long write goes on, after `done` of `total` archers; false stops it.
using Progress = std::function<bool(int done, int total)>;
// Thrown when a write was stopped through its Progress: nothing of it is written.
struct Cancelled {};

// Adds every registration as save() adds one, all in one transaction: either all archers and
// their pool rows are written, or none. Returns the archers as stored, in the given order.
QList<Archer> addAll(TournamentFile &tournament, ConfigDb &config,
                     const QList<Registration> &entries, const Progress &progress = {});

} // namespace RegistrationStore
