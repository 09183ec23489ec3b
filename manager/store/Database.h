#pragma once

#include "manager/store/Schema.h"
#include "manager/store/Transactional.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

// One SQLite database file of the program, opened shared. Every statement is prepared with bound
// values; every write is durable when the call returns. Failures throw StoreError. A transaction
// begun inside another one is part of it: it is committed or rolled back with the outermost.
class Database : public Transactional<Database> {
public:
    explicit Database(Schema::Kind kind);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file and checks that it holds this kind's tables and is not damaged.
    // Nothing is written into a file that fails a check. A file opened `readOnly` cannot be
    // written through this connection (and may itself be write-protected); a save that a crash
    // interrupted is taken back first, as any connection that may write does on its first read.
    void open(const QString &path, bool readOnly = false);
    // Why nothing can be written into the open file (a German sentence), or the empty text when
    // it can be written. Leaves the file as it was. `writeProtected` tells whether the file or
    // its folder refuses writes as such (permissions, a read-only share) rather than for the
    // moment (another program's lock).
    QString writeProblem(bool *writeProtected = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    // Opens `path` on a connection of its own with the driver's `options`, gives it to `work`
    // and closes it again; false (and `work` not run) when it does not open.
    static bool withConnection(const QString &path, const QString &options,
                               const std::function<void(QSqlDatabase &)> &work);
    QString path() const { return m_path; }
    Schema::Kind kind() const { return m_kind; }
    QSqlDatabase handle() const;

    // Runs one statement with bound values and returns the active query. A write is prepared
    // once per text and run again on later calls; a read is prepared anew, so that a result the
    // caller still walks is never reset under it.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // A statement prepared once, to be run many times with `run` (a long walk of writes inside
    // one transaction need not parse its statement for every row).
    QSqlQuery prepare(const QString &sql);
    void run(QSqlQuery &statement, const QVariantList &values);

    // Writes one row; texts are cut to their column's width. Returns the new row's rowid.
    qint64 insert(const QString &table, const QVariantMap &values);
    // Changes the rows where `keyColumn` equals `key`; returns how many rows changed.
    int update(const QString &table, const QVariantMap &values, const QString &keyColumn,
               const QVariant &key);
    // Single-row tables (Turnier, cfg, Einstellungen): changes the first row, or adds one when
    // the table is empty, as editing an empty single-row table does.
    void writeSingleRow(const QString &table, const QVariantMap &values);

    // A transaction that takes the file's write lock at its start: it waits (up to the busy
    // timeout) for another connection's write to end, where a transaction that read first would
    // fail at once when it comes to write. Inside another transaction it joins that one.
    template <typename F> void writeTransaction(F &&work)
    {
        m_immediate = m_depth == 0;
        transaction(std::forward<F>(work));
    }

    // Told after every committed write, with the tables it changed: at once for a statement
    // outside a transaction, when the outermost transaction commits for the statements inside
    // it, never for a write that was rolled back.
    using WriteHandler = std::function<void(const QSet<QString> &tables)>;
    void setWriteHandler(WriteHandler handler) { m_onWritten = std::move(handler); }

private:
    friend class Transactional<Database>;
    void begin();
    void commit();
    void rollback();
    QVariantMap cutValues(const QString &table, const QVariantMap &values) const;
    void takeBackInterruptedSave(const QString &path);
    void verify();
    void checkIntact();
    void noteWritten(const QSqlQuery &statement);
    void reportWritten();
    QSqlQuery &statement(const QString &sql);

    Schema::Kind m_kind;
    QString m_connection;
    QString m_path;
    bool m_open = false;
    int m_depth = 0;          // transactions inside transactions join the outermost one
    bool m_immediate = false; // the next outermost transaction takes the write lock at once
    QSet<QString> m_written;  // tables changed by the transaction under way
    // Writes prepared on this connection, by their text. A write runs to its end (and SQLite
    // resets it there), so a kept statement holds no lock between its runs.
    QHash<QString, QSqlQuery> m_statements;
    WriteHandler m_onWritten;
};

// Reads a column of the current row: an empty number reads as 0, an empty text as "".
inline int intValue(const QSqlQuery &q, const char *column)
{
    return q.value(column).toInt();
}
