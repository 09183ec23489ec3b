#pragma once

#include "manager/store/Database.h"
#include "manager/store/Records.h"

#include <QStringList>
#include <optional>

// The configuration database "Korvane.cfg": window sizes (cfg), the pool of known archers (Pool)
// and the defaults of new tournaments (Einstellungen).
class ConfigDb {
public:
    ConfigDb();
    // Opens `path`; throws StoreError naming the file and the reason. A file that can be read
    // but not written opens; writeProblem() then tells why.
    void open(const QString &path);
    // Why the file cannot be written (a German sentence), empty when it can. Window sizes and
    // the pool are then not written; the defaults still are tried, as the user asks for them.
    QString writeProblem() const { return m_writeProblem; }
    bool isWritable() const { return m_writeProblem.isEmpty(); }
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_db.path(); }
    Database &db() { return m_db; }

    // cfg: `key` is the prefix of a window's columns ("Main", "Neu", "Anmeldung" …).
    WindowGeometry geometry(const QString &key);
    // Writes the state, and the size only when the window is not maximised.
    void saveGeometry(const QString &key, int state, int width, int height);
    int fontSize();
    void setFontSize(int points);

    // Einstellungen
    TournamentSettings defaults();
    void saveDefaults(const TournamentSettings &s); // Name is not written

    // Pool
    std::optional<PoolEntry> poolEntry(const QString &name);
    // Updates the row of that name, or adds one.
    void savePoolEntry(const PoolEntry &e);
    // The same for many, in one transaction (a later entry of a name wins).
    void savePoolEntries(const QList<PoolEntry> &entries);
    QStringList poolNames();
    QStringList poolClubs();

private:
    QVariant cfgValue(const QString &column);

    Database m_db;
    QString m_writeProblem;
};
