#include "manager/core/registration/RegistrationStore.h"

#include "manager/store/ConfigDb.h"
#include "manager/store/Schema.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

namespace RegistrationStore {
namespace {

QString poolName(const QString &name)
{
    static const Schema::Column column =
        *Schema::table(Schema::Kind::Config, QStringLiteral("Pool")).column(QStringLiteral("Name"));
    return Schema::cut(column, name);
}

} // namespace

std::optional<PoolEntry> lookupPool(ConfigDb &config, const QString &name)
{
    return config.poolEntry(poolName(name));
}

namespace {

// The archer's row of one registration, inside the caller's transaction; returns it as stored.
Archer writeArcher(TournamentFile &tournament, const Registration &entry,
                   std::optional<ArcherId> editId)
{
    ArcherId id = 0;
    if (editId) {
        const QVariantMap values{{QStringLiteral("Name"), entry.name},
                                 {QStringLiteral("Verein"), entry.verein},
                                 {QStringLiteral("Klasse"), entry.klasse.trimmed()},
                                 {QStringLiteral("Bogen"), entry.bogen.trimmed()},
                                 {QStringLiteral("AnwTage"), entry.anwTage},
                                 {QStringLiteral("SZ_Druck1"), true},
                                 {QStringLiteral("SZ_Druck2"), true}};
        if (tournament.db().update(QStringLiteral("Schütze"), values, QStringLiteral("ID"),
                                   *editId) == 0)
            throw StoreError(QStringLiteral("Der Teilnehmer mit der Nummer %1 ist nicht mehr "
                                            "angemeldet.")
                                 .arg(*editId));
        id = *editId;
    } else {
        Archer a;
        a.name = entry.name;
        a.verein = entry.verein;
        a.klasse = entry.klasse.trimmed();
        a.bogen = entry.bogen.trimmed();
        a.anwTage = entry.anwTage;
        a.szDruck1 = true;
        a.szDruck2 = true;
        // Its row is what was written: no need to read it back.
        return tournament.addArcher(a);
    }
    const std::optional<Archer> stored = tournament.archer(id);
    if (!stored)
        throw StoreError(QStringLiteral("Der Teilnehmer kann nicht gespeichert werden."));
    return *stored;
}

// The pool row as the desk writes it: the boxes' texts unchanged.
PoolEntry poolEntryOf(const Registration &entry)
{
    return {entry.name, entry.verein, entry.klasse, entry.bogen};
}

} // namespace

Saved save(TournamentFile &tournament, ConfigDb &config, const Registration &entry,
           std::optional<ArcherId> editId)
{
    Saved saved;
    tournament.db().transaction([&] {
        saved.archer = writeArcher(tournament, entry, editId);
        saved.newPoolName = !lookupPool(config, entry.name).has_value();
        if (config.isWritable())
            config.savePoolEntry(poolEntryOf(entry));
        else
            saved.poolSkipped = true;
    });
    return saved;
}

QList<Archer> addAll(TournamentFile &tournament, ConfigDb &config,
                     const QList<Registration> &entries, const Progress &progress)
{
    QList<Archer> added;
    added.reserve(entries.size());
    QList<PoolEntry> pool;
    pool.reserve(entries.size());
    // The pool is committed inside the archers' transaction: a failed pool write leaves no
    // archer behind. A configuration that cannot be written at all was reported at start.
    tournament.db().transaction([&] {
        for (const Registration &entry : entries) {
            added << writeArcher(tournament, entry, std::nullopt);
            pool << poolEntryOf(entry);
            if (progress && !progress(int(added.size()), int(entries.size())))
                throw Cancelled{};
        }
        if (config.isWritable())
            config.savePoolEntries(pool);
    });
    return added;
}

} // namespace RegistrationStore
