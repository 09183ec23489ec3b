#include "manager/store/TournamentFile.h"

#include "manager/store/Folders.h"
#include "manager/store/SettingsRow.h"
#include "manager/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace {
const QString kTurnier = QStringLiteral("Turnier");
const QString kSchuetze = QStringLiteral("Schütze");
const QString kPunkte = QStringLiteral("Punkte");

QVariant optionalInt(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}
std::optional<int> readOptional(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}
} // namespace

TournamentFile::TournamentFile() : m_db(Schema::Kind::Tournament) {}

std::unique_ptr<TournamentFile> TournamentFile::open(const QString &path)
{
    std::unique_ptr<TournamentFile> file(new TournamentFile);
    file->m_db.open(path);
    // Every save of the tournament would fail later, one error box after another.
    if (const QString problem = file->m_db.writeProblem(); !problem.isEmpty())
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden, weil sie nicht "
                                        "beschrieben werden kann: %2")
                             .arg(path, problem));
    file->ensureSchonerIndex();
    return file;
}

std::unique_ptr<TournamentFile> TournamentFile::createFromTemplate(const QString &templatePath,
                                                                   const QString &target)
{
    if (!QFileInfo::exists(templatePath))
        throw StoreError(QStringLiteral("Die Vorlage „%1“ fehlt.").arg(templatePath));
    // Build the new file under a temporary name beside the target and move it into place only
    // when it is complete, so a failure leaves neither a half-made file nor a lost old one.
    const QFileInfo info(target);
    const QString temp = info.dir().filePath(QStringLiteral(".%1.neu").arg(info.fileName()));
    QFile::remove(temp);
    if (!QFile::copy(templatePath, temp)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: Der Ordner "
                                        "ist nicht beschreibbar oder der Datenträger ist voll.")
                             .arg(target));
    }
    QFile::setPermissions(temp, QFile::permissions(temp) | QFile::WriteOwner | QFile::ReadOwner);
    if (QFileInfo(temp).size() != QFileInfo(templatePath).size()) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht vollständig geschrieben werden.")
                             .arg(target));
    }
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.").arg(target));
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden.").arg(target));
    }
    try {
        return open(target);
    } catch (...) {
        QFile::remove(target);
        throw;
    }
}

void TournamentFile::ensureSchonerIndex()
{
    // SQLite index names ignore case, so "byschoner" already takes the name.
    for (const QString &name : archerIndexNames())
        if (name.trimmed().compare(Schema::kSchonerIndex, Qt::CaseInsensitive) == 0)
            return;
    m_db.exec(QStringLiteral("CREATE INDEX \"BySchoner\" ON \"Schütze\" (\"Wertung\")"));
}

QStringList TournamentFile::archerIndexNames()
{
    QStringList names;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
        {kSchuetze});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool TournamentFile::hasSettings()
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT 1 FROM \"Turnier\" LIMIT 1"));
    return q.next();
}

TournamentSettings TournamentFile::settings()
{
    return SettingsRow::read(m_db, kTurnier);
}

void TournamentFile::saveSettings(const TournamentSettings &s)
{
    SettingsRow::write(m_db, kTurnier, s, true);
}

int TournamentFile::archerCount()
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM \"Schütze\""));
    return q.next() ? q.value(0).toInt() : 0;
}

Archer TournamentFile::readArcher(const QSqlQuery &q)
{
    Archer a;
    a.id = q.value("ID").toLongLong();
    a.name = q.value("Name").toString();
    a.verein = q.value("Verein").toString();
    a.klasse = q.value("Klasse").toString();
    a.bogen = q.value("Bogen").toString();
    a.anwTage = q.value("AnwTage").toInt();
    a.gruppe = readOptional(q.value("Gruppe"));
    a.platz = readOptional(q.value("Platz"));
    a.punkte1 = q.value("Punkte1").toInt();
    a.punkte2 = q.value("Punkte2").toInt();
    a.punkteGes = readOptional(q.value("PunkteGes"));
    a.kill = q.value("Kill").toLongLong();
    a.koerper = q.value("Körper").toLongLong();
    a.wertung = q.value("Wertung").toDouble();
    a.szDruck1 = q.value("SZ_Druck1").toBool();
    a.szDruck2 = q.value("SZ_Druck2").toBool();
    return a;
}

QVariantMap TournamentFile::archerValues(const Archer &a)
{
    return {{QStringLiteral("Name"), a.name},
            {QStringLiteral("Verein"), a.verein},
            {QStringLiteral("Klasse"), a.klasse},
            {QStringLiteral("Bogen"), a.bogen},
            {QStringLiteral("AnwTage"), a.anwTage},
            {QStringLiteral("Gruppe"), optionalInt(a.gruppe)},
            {QStringLiteral("Platz"), optionalInt(a.platz)},
            {QStringLiteral("Punkte1"), a.punkte1},
            {QStringLiteral("Punkte2"), a.punkte2},
            {QStringLiteral("PunkteGes"), optionalInt(a.punkteGes)},
            {QStringLiteral("Kill"), a.kill},
            {QStringLiteral("Körper"), a.koerper},
            {QStringLiteral("Wertung"), a.wertung},
            {QStringLiteral("SZ_Druck1"), a.szDruck1},
            {QStringLiteral("SZ_Druck2"), a.szDruck2}};
}

QList<Archer> TournamentFile::archers(ArcherOrder order)
{
    QList<Archer> list;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT * FROM \"Schütze\" ORDER BY rowid"));
    while (q.next())
        list << readArcher(q);
    ArcherOrders::sort(list, order);
    return list;
}

std::optional<Archer> TournamentFile::archer(ArcherId id)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT * FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readArcher(q);
}

ArcherId TournamentFile::insertArcher(const Archer &a)
{
    return m_db.insert(kSchuetze, archerValues(a));
}

void TournamentFile::updateArcher(const Archer &a)
{
    m_db.update(kSchuetze, archerValues(a), QStringLiteral("ID"), a.id);
}

bool TournamentFile::setGruppe(ArcherId id, std::optional<int> gruppe)
{
    return m_db.update(kSchuetze, {{QStringLiteral("Gruppe"), optionalInt(gruppe)}},
                       QStringLiteral("ID"), id) > 0;
}

void TournamentFile::deleteArcher(ArcherId id)
{
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("DELETE FROM \"Punkte\" WHERE \"ID\" = ?"), {id});
        m_db.exec(QStringLiteral("DELETE FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    });
}

int TournamentFile::clearGroupsAbove(int anzZiele)
{
    int changed = 0;
    m_db.transaction([&] {
        QSqlQuery q = m_db.exec(
            QStringLiteral("UPDATE \"Schütze\" SET \"Gruppe\" = NULL WHERE \"Gruppe\" > ?"),
            {anzZiele});
        changed = q.numRowsAffected();
    });
    return changed;
}

QList<TargetPoints> TournamentFile::targetPoints(ArcherId archerId)
{
    QList<TargetPoints> rows;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT * FROM \"Punkte\" WHERE \"ID\" = ? ORDER BY rowid"), {archerId});
    while (q.next())
        rows << TargetPoints{q.value("ID").toLongLong(), q.value("Nr").toInt(),
                             q.value("Tag1").toInt(), q.value("Tag2").toInt()};
    return rows;
}
