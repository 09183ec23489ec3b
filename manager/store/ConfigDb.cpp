/*
 * Reads and writes the configuration tables through a single Database, which must be open before
 * any query runs. Window sizes, font size and defaults each live in a table used as one row, while
 * the pool holds one row per archer and is matched by exact name. Errors from the database layer
 * pass through to the caller as StoreError.
 */
#include "manager/store/ConfigDb.h"

#include "manager/store/SettingsRow.h"

#include <QSet>
#include <array>

namespace {
// A pool row of the name bound twice: the name index compares without regard to case and finds
// the candidates at once, the second term keeps only the row of exactly that name.
const QString kPoolNameIs = QStringLiteral("\"Name\" COLLATE NOCASE = ? AND \"Name\" = ?");
} // namespace

ConfigDb::ConfigDb() : m_db(Schema::Kind::Config) {}

void ConfigDb::open(const QString &path)
{
    m_db.open(path);
    // Asked once per open and kept, so isWritable() does not notice a file that becomes writable
    // or protected later.
    m_writeProblem = m_db.writeProblem();
}

// The column name is pasted into the SQL because identifiers cannot be bound, so it must come from
// the program. Without a row the result is an invalid QVariant, which fontSize() turns into 0.
QVariant ConfigDb::cfgValue(const QString &column)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT \"%1\" FROM \"cfg\" ORDER BY rowid LIMIT 1").arg(column));
    return q.next() ? q.value(0) : QVariant();
}

// The key "Main" reads MainX, MainY and MainState, where X holds the width and Y the height. A
// NULL size leaves the default of WindowGeometry in place; a NULL state becomes 0.
WindowGeometry ConfigDb::geometry(const QString &key)
{
    WindowGeometry g;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"%1X\", \"%1Y\", \"%1State\" FROM \"cfg\" "
                                           "ORDER BY rowid LIMIT 1")
                                .arg(key));
    if (!q.next())
        return g;
    if (!q.value(0).isNull())
        g.width = q.value(0).toInt();
    if (!q.value(1).isNull())
        g.height = q.value(1).toInt();
    g.state = q.value(2).toInt();
    return g;
}

void ConfigDb::saveGeometry(const QString &key, int state, int width, int height)
{
    QVariantMap values{{key + QStringLiteral("State"), state}};
    // State 2 is the maximised window: leaving the size out keeps the last normal size in the row.
    // Other sizes are clamped, so 70000 is stored as 65535.
    if (state != 2) {
        values.insert(key + QStringLiteral("X"), qBound(0, width, 65535));
        values.insert(key + QStringLiteral("Y"), qBound(0, height, 65535));
    }
    m_db.writeSingleRow(QStringLiteral("cfg"), values);
}

int ConfigDb::fontSize()
{
    return cfgValue(QStringLiteral("Schriftgröße")).toInt();
}

void ConfigDb::setFontSize(int points)
{
    m_db.writeSingleRow(QStringLiteral("cfg"), {{QStringLiteral("Schriftgröße"), points}});
}

TournamentSettings ConfigDb::defaults()
{
    return SettingsRow::read(m_db, QStringLiteral("Einstellungen"));
}

void ConfigDb::saveDefaults(const TournamentSettings &s)
{
    SettingsRow::write(m_db, QStringLiteral("Einstellungen"), s, false);
}

std::optional<PoolEntry> ConfigDb::poolEntry(const QString &name)
{
    // The name is passed twice, once for each term of kPoolNameIs. Should several rows share it,
    // the lowest rowid wins.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT * FROM \"Pool\" WHERE %1 ORDER BY rowid LIMIT 1").arg(kPoolNameIs),
        {name, name});
    if (!q.next())
        return std::nullopt;
    return PoolEntry{q.value("Name").toString(), q.value("Verein").toString(),
                     q.value("Klasse").toString(), q.value("Bogen").toString()};
}

void ConfigDb::savePoolEntry(const PoolEntry &e)
{
    savePoolEntries({e});
}

void ConfigDb::savePoolEntries(const QList<PoolEntry> &entries)
{
    static const Schema::Table &pool = Schema::table(Schema::Kind::Config, QStringLiteral("Pool"));
    // The order matches the indexes used in the loop below. The pointers are dereferenced
    // unchecked, so all four columns must exist in the schema.
    static const std::array<const Schema::Column *, 4> columns{
        pool.column(QStringLiteral("Name")), pool.column(QStringLiteral("Verein")),
        pool.column(QStringLiteral("Klasse")), pool.column(QStringLiteral("Bogen"))};
    m_db.transaction([&] {
        QSqlQuery update = m_db.prepare(QStringLiteral("UPDATE \"Pool\" SET \"Verein\" = ?, "
                                                       "\"Klasse\" = ?, \"Bogen\" = ? WHERE %1")
                                            .arg(kPoolNameIs));
        QSqlQuery insert =
            m_db.prepare(QStringLiteral("INSERT INTO \"Pool\" (\"Name\", \"Verein\", "
                                        "\"Klasse\", \"Bogen\") VALUES (?, ?, ?, ?)"));
        for (const PoolEntry &e : entries) {
            // The name is cut before the lookup because the stored one was cut too; an overlong
            // name would otherwise never match its row and be added again on every save.
            const QString name = Schema::cut(*columns[0], e.name);
            const QString verein = Schema::cut(*columns[1], e.verein);
            const QString klasse = Schema::cut(*columns[2], e.klasse);
            const QString bogen = Schema::cut(*columns[3], e.bogen);
            m_db.run(update, {verein, klasse, bogen, name, name});
            // SQLite counts matched rows even if their values stay the same, so 0 means that no
            // row has this name. A repeated name later in the list then updates the row inserted
            // here.
            if (update.numRowsAffected() == 0)
                m_db.run(insert, {name, verein, klasse, bogen});
        }
    });
}

QStringList ConfigDb::poolNames()
{
    QStringList names;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Name\" FROM \"Pool\" ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList ConfigDb::poolClubs()
{
    QStringList clubs;
    // The set finds repeats while the list keeps the order of first appearance. Spellings that
    // differ in case count as different clubs.
    QSet<QString> seen;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Verein\" FROM \"Pool\" ORDER BY rowid"));
    while (q.next()) {
        const QString c = q.value(0).toString();
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            clubs << c;
        }
    }
    return clubs;
}
