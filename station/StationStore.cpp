#include "station/StationStore.h"

#include "shared/sql/EngineText.h"
#include "shared/sql/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int WordMax = 65535;
const QString FolderPattern = QStringLiteral("Gruppeneinteilung-XXXXXX");
// Held in the working folder while its station runs: a folder whose lock has no living owner
// was left behind by a station that was killed or crashed.
const QString OwnerLockName = QStringLiteral("Gruppeneinteilung.lock");

// The engine's error as a German sentence with its own text after it.
QString reason(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return EngineText::german(error.nativeErrorCode().toInt(), text.trimmed());
}

bool isOwnFolder(const QFileInfo &folder)
{
#ifdef Q_OS_UNIX
    return !folder.isSymLink() && folder.ownerId() == ::geteuid();
#else
    return !folder.isSymLink();
#endif
}

// The working folders of this user that no running station owns. Their copies hold the names of
// archers and would otherwise stay on disk for good.
void removeStaleFolders()
{
    const QDir temp = QDir::temp();
    const QString prefix = FolderPattern.left(FolderPattern.indexOf(u'X'));
    const QFileInfoList folders =
        temp.entryInfoList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        if (!isOwnFolder(folder))
            continue;
        const QString lockPath = QDir(folder.filePath()).filePath(OwnerLockName);
        // A folder without a lock is not known to be ours.
        if (!QFileInfo::exists(lockPath))
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its station still runs
        lock.unlock();
        QDir(folder.filePath()).removeRecursively();
    }
}

QVariant gruppeValue(std::optional<int> gruppe)
{
    if (!gruppe || *gruppe < 0 || *gruppe > WordMax)
        return QVariant(QMetaType(QMetaType::Int)); // NULL: no group
    return *gruppe;
}

} // namespace

StationStore::StationStore() : m_connection(QStringLiteral("station-%1").arg(quintptr(this), 0, 16))
{
}

StationStore::~StationStore()
{
    close();
}

QString StationStore::workingCopyPath() const
{
    return m_folder ? m_folder->filePath(WorkingCopyName) : QString();
}

bool StationStore::open(const QString &templatePath)
{
    close();
    if (!QFile::exists(templatePath))
        return false;
    removeStaleFolders();
    // A folder of our own (mode 0700): a fixed name in the shared temporary folder could be
    // replaced by another user's link between our copy and our open.
    m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(FolderPattern));
    if (m_folder->isValid()) {
        m_owner = std::make_unique<QLockFile>(m_folder->filePath(OwnerLockName));
        m_owner->setStaleLockTime(0);
    }
    const QString path = workingCopyPath();
    if (!m_folder->isValid() || !m_owner->tryLock(0) || !QFile::copy(templatePath, path)) {
        close();
        return false;
    }
    // An installed template may be read-only; its copy is written to.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    if (m_open) {
        QSqlQuery probe(QSqlDatabase::database(m_connection, false));
        m_open = probe.exec(QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" "
                                           "LIMIT 0"));
        // The copy lives for one run and is rebuilt by every manager connection: waiting for
        // the disk on each write, or a journal file made and removed for every batch of records,
        // would only slow the board down under a stream of records. A rollback still works.
        if (m_open) {
            probe.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            probe.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        }
    }
    if (m_open) {
        try {
            readIds();
        } catch (const StoreError &) {
            m_open = false;
        }
    }
    if (!m_open)
        close();
    m_order = Order::ByID;
    return m_open;
}

void StationStore::close()
{
    m_writes.clear(); // before the connection they belong to
    m_ids.clear();
    m_burst = false; // what it did not write goes with the copy
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
    m_owner.reset();  // unlocked before its folder goes
    m_folder.reset(); // removes the working copy and its folder
}

QSqlQuery StationStore::prepare(const QString &sql) const
{
    if (!m_open)
        throw StoreError(QStringLiteral("Die Stationstabelle ist nicht geöffnet."));
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(QStringLiteral("Die Stationstabelle kann nicht gelesen werden: %1")
                             .arg(reason(query.lastError())));
    return query;
}

void StationStore::run(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw StoreError(QStringLiteral("Die Stationstabelle kann nicht geschrieben werden: %1")
                             .arg(reason(query.lastError())));
}

QSqlQuery StationStore::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = prepare(sql);
    run(query, values);
    return query;
}

int StationStore::write(const QString &sql, const QVariantList &values)
{
    auto it = m_writes.find(sql);
    if (it == m_writes.end())
        it = m_writes.insert(sql, prepare(sql));
    try {
        run(*it, values);
    } catch (const StoreError &) {
        // A statement that failed is not trusted for the next run.
        m_writes.remove(sql);
        throw;
    }
    return it->numRowsAffected();
}

QList<StationStore::Row> StationStore::rows() const
{
    const QString order =
        m_order == Order::ByID ? QStringLiteral("\"ID\", rowid") : QStringLiteral("rowid");
    QSqlQuery query = exec(
        QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" ORDER BY ") + order);
    QList<Row> rows;
    while (query.next()) {
        const QVariant gruppe = query.value(2);
        rows.append({query.value(0).toInt(), query.value(1).toString(),
                     gruppe.isNull() ? std::nullopt : std::optional<int>(gruppe.toInt())});
    }
    return rows;
}

std::optional<StationStore::Row> StationStore::row(int id) const
{
    QSqlQuery query = exec(QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" "
                                          "WHERE \"ID\" = ? ORDER BY rowid LIMIT 1"),
                           {id});
    if (!query.next())
        return std::nullopt;
    const QVariant gruppe = query.value(2);
    return Row{query.value(0).toInt(), query.value(1).toString(),
               gruppe.isNull() ? std::nullopt : std::optional<int>(gruppe.toInt())};
}

int StationStore::rowCount() const
{
    QSqlQuery query = exec(QStringLiteral("SELECT COUNT(*) FROM \"Schütze\""));
    return query.next() ? query.value(0).toInt() : 0;
}

void StationStore::storeArcher(int id, const QString &name, std::optional<int> gruppe)
{
    // A transfer brings archers the table does not hold yet: they are inserted without looking
    // for a row to change first.
    if (m_ids.contains(id) &&
        write(
            QStringLiteral("UPDATE \"Schütze\" SET \"Name\" = ?, \"Gruppe\" = ? WHERE \"ID\" = ?"),
            {name, gruppeValue(gruppe), id}) > 0)
        return;
    write(QStringLiteral("INSERT INTO \"Schütze\" (\"ID\", \"Name\", \"Gruppe\") VALUES (?, ?, ?)"),
          {id, name, gruppeValue(gruppe)});
    m_ids.insert(id);
}

void StationStore::deleteArcher(int id)
{
    write(QStringLiteral("DELETE FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    m_ids.remove(id);
}

void StationStore::setGruppe(int id, std::optional<int> gruppe)
{
    write(QStringLiteral("UPDATE \"Schütze\" SET \"Gruppe\" = ? WHERE \"ID\" = ?"),
          {gruppeValue(gruppe), id});
}

void StationStore::clear()
{
    write(QStringLiteral("DELETE FROM \"Schütze\""));
    m_ids.clear();
}

void StationStore::readIds()
{
    m_ids.clear();
    QSqlQuery query = exec(QStringLiteral("SELECT \"ID\" FROM \"Schütze\""));
    while (query.next())
        m_ids.insert(query.value(0).toInt());
}

void StationStore::begin()
{
    write(QStringLiteral("BEGIN IMMEDIATE"));
}

void StationStore::commit()
{
    write(QStringLiteral("COMMIT"));
}

void StationStore::beginBatch()
{
    if (!m_burst) {
        begin();
        m_burst = true;
    }
    write(QStringLiteral("SAVEPOINT batch"));
}

void StationStore::endBatch()
{
    write(QStringLiteral("RELEASE batch"));
}

void StationStore::rollbackBatch()
{
    try {
        // Back to where the batch began; the batches before it stay.
        write(QStringLiteral("ROLLBACK TO batch"));
        write(QStringLiteral("RELEASE batch"));
        readIds();
    } catch (const StoreError &) {
        // The failure that led here is the one to report.
    }
}

void StationStore::endBurst()
{
    if (!std::exchange(m_burst, false))
        return;
    try {
        commit();
    } catch (const StoreError &) {
        rollback();
        throw;
    }
}

void StationStore::rollback()
{
    try {
        write(QStringLiteral("ROLLBACK"));
        // The rows are those from before the transaction again.
        readIds();
    } catch (const StoreError &) {
        // The failure that led here is the one to report.
    }
}
