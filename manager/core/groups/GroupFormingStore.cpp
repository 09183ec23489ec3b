/*
 * Carries archers out of the tournament file into the plain entrants the forming works on, and the
 * formed groups back into it. formAndWrite reads, forms and stores inside one write transaction
 * and returns the former groups beside the new ones; restore takes that list of former groups and
 * undoes the change. run follows the same path for a caller that wants text lines and a bool
 * instead of exceptions.
 */
#include "manager/core/groups/GroupFormingStore.h"

#include "manager/core/groups/GroupFormingText.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

namespace GroupFormingStore {

GroupForming::Course course(TournamentFile &file)
{
    const TournamentSettings s = file.settings();
    return {s.anzZiele, s.dauer, s.klassen, s.bogen};
}

QList<GroupForming::Entrant> entrants(TournamentFile &file)
{
    QList<GroupForming::Entrant> out;
    const QList<Archer> archers = file.archers();
    out.reserve(archers.size());
    for (const Archer &a : archers)
        out.append({a.id, a.name, a.verein, a.klasse, a.bogen, a.anwTage, a.gruppe});
    return out;
}

Archer asArcher(const GroupForming::Entrant &e, std::optional<int> gruppe)
{
    Archer a;
    a.id = e.id;
    a.name = e.name;
    a.verein = e.verein;
    a.klasse = e.klasse;
    a.bogen = e.bogen;
    a.anwTage = e.anwTage;
    a.gruppe = gruppe;
    return a;
}

Written formAndWrite(TournamentFile &file, const GroupForming::Options &options)
{
    Written w;
    // Read and written under one lock: a group the station sends meanwhile waits for it.
    file.db().writeTransaction([&] {
        w.entrants = entrants(file);
        w.result = GroupForming::form(course(file), w.entrants, options);
        if (!w.result.ok())
            return;
        // The indices count into w.entrants and w.result.groups alike, so the entrants must keep
        // the order they were formed in.
        for (int i : w.result.changed(w.entrants)) {
            const GroupForming::Entrant &e = w.entrants.at(i);
            file.setGruppe(e.id, w.result.groups.at(i));
            // e still holds the group read before the write: for an archer moved from 3 to 5,
            // before gets 3 and changed gets 5.
            w.before.append({e.id, e.gruppe});
            w.changed.append(asArcher(e, w.result.groups.at(i)));
        }
    });
    return w;
}

QList<Archer> restore(TournamentFile &file, const QList<GroupUndo::Entry> &before)
{
    QList<Archer> changed;
    file.db().writeTransaction([&] {
        const int targets = file.settings().anzZiele;
        for (const auto &[id, gruppe] : before) {
            const std::optional<Archer> now = file.archer(id);
            if (!now)
                continue;
            // The course may have fewer targets by now: with 20, a former group 24 becomes no
            // group while a 7 stays 7.
            const std::optional<int> back =
                gruppe && *gruppe >= 1 && *gruppe <= targets ? gruppe : std::nullopt;
            if (now->gruppe == back)
                continue;
            file.setGruppe(id, back);
            Archer a = *now;
            a.gruppe = back;
            changed.append(a);
        }
    });
    return changed;
}

bool run(const QString &path, const GroupForming::Options &options, QStringList *lines,
         QString *error)
{
    try {
        auto file = TournamentFile::open(path, TournamentFile::Use::Writable);
        const Written w = formAndWrite(*file, options);
        if (!w.result.ok()) {
            *error = w.result.error;
            return false;
        }
        *lines = GroupFormingText::report(w.result, w.entrants, options);
        return true;
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
}

} // namespace GroupFormingStore
