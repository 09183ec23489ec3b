#include "manager/store/Database.h"

#include "manager/store/StoreError.h"
#include "shared/sql/EngineText.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <utility>

namespace {
QAtomicInt g_connectionCounter;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The table a statement of ours writes ("INSERT INTO", "UPDATE", "DELETE FROM", "REPLACE INTO"),
// or the empty text for one that only reads. Our statements name their tables in quotes.
QString writtenTable(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    static const QLatin1String kWrites[] = {QLatin1String("INSERT"), QLatin1String("UPDATE"),
                                            QLatin1String("DELETE"), QLatin1String("REPLACE")};
    bool writes = false;
    for (const QLatin1String &w : kWrites)
        writes = writes || text.startsWith(w, Qt::CaseInsensitive);
    if (!writes)
        return {};
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QStringLiteral("?");
    return text.mid(open + 1, close - open - 1).toString();
}

QString engineText(const QSqlError &e)
{
    return EngineText::german(e);
}

// The engine's result codes for a write into a file that cannot be written (SQLITE_READONLY)
// and for a file it cannot open, such as a journal in a folder that cannot be written
// (SQLITE_CANTOPEN).
constexpr int kReadOnlyCode = 8;
constexpr int kCantOpenCode = 14;
} // namespace

Database::Database(Schema::Kind kind)
    : m_kind(kind), m_connection(QStringLiteral("korvane-db-%1").arg(g_connectionCounter++))
{
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

void Database::open(const QString &path, bool readOnly)
{
    close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw StoreError(QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(path));
    if (!info.isReadable())
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(path));
    if (readOnly)
        takeBackInterruptedSave(path);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly
                                 ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            const QString reason = engineText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw StoreError(
                QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2").arg(path, reason));
        }
    }
    m_path = path;
    m_open = true;
    try {
        verify();
        checkIntact();
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    } catch (const StoreError &) {
        close();
        throw;
    }
}

void Database::takeBackInterruptedSave(const QString &path)
{
    // A program that ended in the middle of a save (a crash, a power cut) leaves the save's
    // journal beside the file. The engine takes the save back from it before anyone reads the
    // file again, but only on a connection that may write: one opened for reading only refuses
    // the file, on every try. So the file is read once through a connection that may write,
    // which plays the journal back when it is one of an interrupted save and otherwise (another
    // program is saving right now) only reads.
    if (QFileInfo(path + QStringLiteral("-journal")).size() <= 0)
        return;
    QString problem;
    withConnection(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) &&
            (q.lastError().nativeErrorCode().toInt() & 0xFF) == kReadOnlyCode)
            problem = engineText(q.lastError());
    });
    if (!problem.isEmpty())
        throw StoreError(QStringLiteral("Die Datei „%1“ wurde mitten im Speichern unterbrochen "
                                        "(etwa durch einen Absturz) und kann erst wieder gelesen "
                                        "werden, wenn die unterbrochene Änderung zurückgenommen "
                                        "ist. Das geht nur, solange die Datei beschrieben werden "
                                        "kann: %2.")
                             .arg(path, problem));
}

bool Database::withConnection(const QString &path, const QString &options,
                              const std::function<void(QSqlDatabase &)> &work)
{
    const QString connection = QStringLiteral("korvane-side-%1").arg(g_connectionCounter++);
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        opened = db.open();
        if (opened)
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return opened;
}

void Database::verify()
{
    // The tables this kind of file needs, with their columns, read by one statement; other
    // tables in the file are not looked at.
    const QList<Schema::Table> &needed = Schema::tables(m_kind);
    QHash<QString, QStringList> present;
    {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        QStringList marks(needed.size(), QStringLiteral("?"));
        const bool prepared = q.prepare(
            QStringLiteral(
                "SELECT m.name, c.name FROM sqlite_master AS m LEFT JOIN "
                "pragma_table_info(m.name) AS c WHERE m.type = 'table' AND m.name IN (%1)")
                .arg(marks.join(QStringLiteral(", "))));
        for (qsizetype i = 0; prepared && i < needed.size(); ++i)
            q.bindValue(int(i), needed.at(i).name);
        if (!prepared || !q.exec())
            throw StoreError(QStringLiteral("Die Datei „%1“ ist keine gültige Datenbank: %2")
                                 .arg(m_path, engineText(q.lastError())));
        while (q.next()) {
            QStringList &columns = present[q.value(0).toString()];
            if (!q.value(1).isNull())
                columns << q.value(1).toString();
        }
    }
    for (const Schema::Table &t : needed) {
        const auto table = present.constFind(t.name);
        if (table == present.cend())
            throw StoreError(QStringLiteral("Die Datei „%1“ ist keine passende Datei: die Tabelle "
                                            "„%2“ fehlt.")
                                 .arg(m_path, t.name));
        for (const Schema::Column &c : t.columns)
            if (!table->contains(c.name, Qt::CaseInsensitive))
                throw StoreError(QStringLiteral("Die Datei „%1“ ist keine passende Datei: in der "
                                                "Tabelle „%2“ fehlt die Spalte „%3“.")
                                     .arg(m_path, t.name, c.name));
    }
}

void Database::checkIntact()
{
    // A damaged page (an index, a table) would otherwise show only later, as wrong lists or a
    // failed save, and the program's own writes could spread the damage.
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        throw StoreError(QStringLiteral("Die Datei „%1“ ist beschädigt und wird nicht geöffnet: %2")
                             .arg(m_path, engineText(q.lastError())));
    const QString verdict = q.next() ? q.value(0).toString() : QString();
    // The check's findings are the engine's internals, page by page; the engine's short text
    // for a damaged file says what matters.
    if (verdict != QLatin1String("ok"))
        throw StoreError(
            QStringLiteral("Die Datei „%1“ ist beschädigt und wird nicht geöffnet (%2).")
                .arg(m_path, QStringLiteral("database disk image is malformed")));
}

QString Database::writeProblem(bool *writeProtected)
{
    // A write that is rolled back at once: it fails on a file that cannot be written and leaves
    // any other file as it was.
    const QString table = Schema::tables(m_kind).front().name;
    QSqlQuery q(handle());
    const bool written = q.exec(QStringLiteral("BEGIN")) &&
                         q.exec(QStringLiteral("DELETE FROM %1 WHERE 0").arg(quoted(table)));
    const QSqlError error = q.lastError();
    QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
    if (writeProtected) {
        // A file the engine could open for reading only, or a folder where its journal cannot
        // be made.
        const int code = error.nativeErrorCode().toInt() & 0xFF;
        *writeProtected = !written && (code == kReadOnlyCode || code == kCantOpenCode);
    }
    return written ? QString() : engineText(error);
}

void Database::close()
{
    if (!m_open)
        return;
    m_statements.clear(); // before the connection they belong to
    {
        QSqlDatabase db = handle();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
    m_depth = 0;
    m_written.clear();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    if (writtenTable(sql).isEmpty()) {
        QSqlQuery q = prepare(sql);
        run(q, values);
        return q;
    }
    QSqlQuery &q = statement(sql);
    try {
        run(q, values);
    } catch (const StoreError &) {
        // A statement that failed is not trusted for the next run.
        m_statements.remove(sql);
        throw;
    }
    return q;
}

QSqlQuery &Database::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, prepare(sql));
    return *it;
}

QSqlQuery Database::prepare(const QString &sql)
{
    if (!m_open)
        throw StoreError(QStringLiteral("Keine Datenbank geöffnet."));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(
            QStringLiteral("Datenbankfehler in „%1“: %2").arg(m_path, engineText(q.lastError())));
    return q;
}

void Database::run(QSqlQuery &statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.bindValue(i, values.at(i));
    if (!statement.exec())
        throw StoreError(QStringLiteral("Datenbankfehler in „%1“: %2")
                             .arg(m_path, engineText(statement.lastError())));
    if (!statement.isSelect())
        noteWritten(statement);
}

void Database::noteWritten(const QSqlQuery &statement)
{
    if (statement.numRowsAffected() <= 0)
        return;
    const QString table = writtenTable(statement.lastQuery());
    if (table.isEmpty())
        return;
    m_written.insert(table);
    if (m_depth == 0)
        reportWritten();
}

void Database::reportWritten()
{
    const QSet<QString> tables = std::exchange(m_written, {});
    if (m_onWritten && !tables.isEmpty())
        m_onWritten(tables);
}

QVariantMap Database::cutValues(const QString &table, const QVariantMap &values) const
{
    const Schema::Table &t = Schema::table(m_kind, table);
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Schema::Column *c = t.column(it.key());
        if (!c)
            throw StoreError(QStringLiteral("Unbekannte Spalte „%1“.").arg(it.key()));
        QVariant v = it.value();
        if (c->type == Schema::Type::Text && !v.isNull())
            v = Schema::cut(*c, v.toString());
        out.insert(it.key(), v);
    }
    return out;
}

qint64 Database::insert(const QString &table, const QVariantMap &values)
{
    const QVariantMap v = cutValues(table, values);
    QStringList cols, marks;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        cols << quoted(it.key());
        marks << QStringLiteral("?");
    }
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), cols.join(", "), marks.join(", "));
    QSqlQuery q = exec(sql, v.values());
    return q.lastInsertId().toLongLong();
}

int Database::update(const QString &table, const QVariantMap &values, const QString &keyColumn,
                     const QVariant &key)
{
    const QVariantMap v = cutValues(table, values);
    if (v.isEmpty())
        return 0;
    QStringList sets;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        sets << quoted(it.key()) + QStringLiteral(" = ?");
    QVariantList binds = v.values();
    binds << key;
    QSqlQuery q = exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(quoted(table), sets.join(", "), quoted(keyColumn)),
                       binds);
    return q.numRowsAffected();
}

void Database::writeSingleRow(const QString &table, const QVariantMap &values)
{
    QSqlQuery q =
        exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(quoted(table)));
    if (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        q.finish();
        update(table, values, QStringLiteral("rowid"), rowid);
    } else {
        insert(table, values);
    }
}

void Database::begin()
{
    if (m_depth == 0) {
        QSqlQuery immediate(handle());
        const bool begun = std::exchange(m_immediate, false)
                               ? immediate.exec(QStringLiteral("BEGIN IMMEDIATE"))
                               : handle().transaction();
        if (!begun)
            throw StoreError(QStringLiteral("Datenbankfehler in „%1“: %2")
                                 .arg(m_path, engineText(immediate.lastError().isValid()
                                                             ? immediate.lastError()
                                                             : handle().lastError())));
    }
    ++m_depth;
}

void Database::commit()
{
    if (--m_depth > 0)
        return;
    if (!handle().commit()) {
        const QString reason = engineText(handle().lastError());
        handle().rollback();
        m_written.clear();
        throw StoreError(QStringLiteral("Datenbankfehler in „%1“: %2").arg(m_path, reason));
    }
    reportWritten();
}

void Database::rollback()
{
    // An inner failure travels on to the outermost transaction, which rolls everything back.
    if (--m_depth > 0)
        return;
    handle().rollback();
    m_written.clear();
}
