#pragma once

#include "manager/store/ArcherFilter.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/Database.h"
#include "manager/store/Records.h"
#include "manager/store/TournamentChange.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

// What a desk writes of an archer's points: any of his two day values, kills and body hits (an
// empty value empties the column). What a write leaves out keeps its stored value.
class PointsWrite {
public:
    PointsWrite &punkte1(std::optional<int> value);
    PointsWrite &punkte2(std::optional<int> value);
    PointsWrite &kill(std::optional<qint64> value);
    PointsWrite &koerper(std::optional<qint64> value);
    // Column and value of everything set.
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

// An open tournament file (*.tm3) with typed access to Turnier, Schütze and Punkte.
//
// It is the one writer of an archer's points: his day values, kills and body hits are written
// by writePoints() and writePlaces() only, which derive the total (PunkteGes) and the ranking key
// (Wertung) from them in the same statement.
class TournamentFile {
public:
    // How a file is opened.
    enum class Use {
        Window,   // the program's own: it must be writable, and BySchoner is added when missing
        Writable, // a run that writes only what it says (print marks): writable, nothing added
        ReadOnly, // an export: nothing can be written through it; a write-protected file opens
        // Pages served from the file: they write what they say where the file lets them; a
        // write-protected file opens for reading, and writeProblem() says why.
        WritableIfPermitted,
    };
    // Opens an existing tournament file. A damaged file is refused, and one that cannot be
    // written unless it is opened ReadOnly (or WritableIfPermitted, when it is write-protected).
    // Throws StoreError (German text naming the file and the reason); nothing is written on
    // failure.
    static std::unique_ptr<TournamentFile> open(const QString &path, Use use = Use::Window);
    // Makes `target` from the template file, lets `fill` write into it (one transaction) and
    // opens it. The new file takes the place of an existing `target` in one step, only once it
    // is complete: on failure no new file is left behind and an existing `target` stays as it
    // was.
    using Fill = std::function<void(TournamentFile &)>;
    static std::unique_ptr<TournamentFile>
    createFromTemplate(const QString &templatePath, const QString &target, const Fill &fill = {});

    QString path() const { return m_db.path(); }
    Database &db() { return m_db; }
    // Why a file opened WritableIfPermitted cannot be written (German), or the empty text.
    QString writeProblem() const { return m_writeProblem; }

    // Told after every committed write what it changed (see Database::setWriteHandler).
    using ChangeHandler = std::function<void(TournamentChanges)>;
    void setChangeHandler(ChangeHandler handler);

    // Turnier
    bool hasSettings();
    TournamentSettings settings();
    void saveSettings(const TournamentSettings &s);

    // Schütze
    int archerCount();
    QList<Archer> archers(ArcherOrder order = ArcherOrder::Storage,
                          const ArcherFilter &filter = {});
    std::optional<Archer> archer(ArcherId id);
    // Writes the row as given (a registration; a test's file as another program left it);
    // returns the new ID.
    ArcherId insertArcher(const Archer &a);
    // Writes the row as given and returns it as stored (with its ID, texts cut to their
    // columns) without reading it back.
    Archer addArcher(const Archer &a);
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

    // Points. Writes what `points` sets with the total and ranking key derived from the
    // values that end up in the row, all in one step. Returns the archer as stored; throws
    // StoreError when he is gone.
    Archer writePoints(ArcherId id, const PointsWrite &points);
    // Numbers places: the archers as read from the file, each with his new place (empty = none).
    // Every ranking key is brought up to date with the archer's points on the way; only rows
    // whose values differ are written, all in one transaction.
    using Progress = std::function<void(int done, int total)>;
    void writePlaces(const QList<Archer> &asStored, const QList<std::optional<int>> &places,
                     const Progress &progress = {});

    // Punkte
    QList<TargetPoints> targetPoints(ArcherId archerId);
    // Adds per-target rows of the archer (number and day values as given).
    void insertTargetPoints(ArcherId archerId, const QList<TargetPoints> &rows);
    // Stores the two day values of one per-target row; false when the row is gone.
    bool updateTargetPoints(const TargetPoints &row);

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
    QString m_writeProblem;
};
