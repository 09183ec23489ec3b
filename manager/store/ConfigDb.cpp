#include "manager/store/ConfigDb.h"

#include "manager/store/SettingsRow.h"

#include <QSet>

ConfigDb::ConfigDb() : m_db(Schema::Kind::Config) {}

void ConfigDb::open(const QString &path)
{
    m_db.open(path);
    m_writeProblem = m_db.writeProblem();
}

QVariant ConfigDb::cfgValue(const QString &column)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT \"%1\" FROM \"cfg\" ORDER BY rowid LIMIT 1").arg(column));
    return q.next() ? q.value(0) : QVariant();
}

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
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT * FROM \"Pool\" WHERE \"Name\" = ? ORDER BY rowid LIMIT 1"), {name});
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
    static const Schema::Column nameColumn =
        *Schema::table(Schema::Kind::Config, QStringLiteral("Pool")).column(QStringLiteral("Name"));
    m_db.transaction([&] {
        for (const PoolEntry &e : entries) {
            const QVariantMap values{{QStringLiteral("Name"), e.name},
                                     {QStringLiteral("Verein"), e.verein},
                                     {QStringLiteral("Klasse"), e.klasse},
                                     {QStringLiteral("Bogen"), e.bogen}};
            const QString stored = Schema::cut(nameColumn, e.name);
            if (m_db.update(QStringLiteral("Pool"), values, QStringLiteral("Name"), stored) == 0)
                m_db.insert(QStringLiteral("Pool"), values);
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
