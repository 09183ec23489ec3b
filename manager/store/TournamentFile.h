#pragma once

#include "manager/store/ArcherFilter.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/Database.h"
#include "manager/store/Records.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

// An open tournament file (*.tm3) with typed access to Turnier, Schütze and Punkte.
class TournamentFile {
public:
    // Opens an existing tournament file and makes sure the index BySchoner exists. A damaged
    // file and one that cannot be written are refused. Throws StoreError (German text naming
    // the file and the reason); nothing is written on failure.
    static std::unique_ptr<TournamentFile> open(const QString &path);
    // Makes `target` from the template file, lets `fill` write into it (one transaction) and
    // opens it. The new file takes the place of an existing `target` in one step, only once it
    // is complete: on failure no new file is left behind and an existing `target` stays as it
    // was.
    using Fill = std::function<void(TournamentFile &)>;
    static std::unique_ptr<TournamentFile>
    createFromTemplate(const QString &templatePath, const QString &target, const Fill &fill = {});

    QString path() const { return m_db.path(); }
    Database &db() { return m_db; }

    // Turnier
    bool hasSettings();
    TournamentSettings settings();
    void saveSettings(const TournamentSettings &s);

    // Schütze
    int archerCount();
    QList<Archer> archers(ArcherOrder order = ArcherOrder::Storage,
                          const ArcherFilter &filter = {});
    std::optional<Archer> archer(ArcherId id);
    ArcherId insertArcher(const Archer &a); // returns the new ID
    void updateArcher(const Archer &a);
    bool setGruppe(ArcherId id, std::optional<int> gruppe); // false: no such archer
    // Removes the archer's Punkte rows and his row together.
    void deleteArcher(ArcherId id);
    // Archers in a group above `anzZiele` lose their group; returns how many changed.
    int clearGroupsAbove(int anzZiele);
    // Sets SZ_Druck1 ("card still to be printed") of these archers, all in one transaction.
    void setPrintMarks(const QList<ArcherId> &ids, bool szDruck1);
    // Marks every archer's card as still to be printed; returns how many archers there are.
    int markAllForPrinting();
    // How many archers are in a group above `anzZiele`.
    int archersInGroupsAbove(int anzZiele);

    // Punkte
    QList<TargetPoints> targetPoints(ArcherId archerId);

    // The index names of Schütze as stored (for the BySchoner rule and tests).
    QStringList archerIndexNames();

    // The archer in the current row of a query that selected every column of Schütze.
    static Archer readArcher(const QSqlQuery &q);

private:
    TournamentFile();
    void ensureSchonerIndex();
    struct ArcherColumns;
    static Archer readArcher(const QSqlQuery &q, const ArcherColumns &columns);
    static QVariantMap archerValues(const Archer &a);

    Database m_db;
};
