#pragma once

#include "shared/sql/Transactional.h"
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

// The station table "Schütze" in the station's working copy: a fresh copy of the empty station
// template, made in a folder of the temporary location that only this user can enter and removed
// with everything in it when the store closes. Folders that stations killed earlier left behind
// are removed when a store opens. Failures throw StoreError.
class StationStore : public Transactional<StationStore> {
public:
    static inline const QString WorkingCopyName = QStringLiteral("Gruppeneinteilung.tmp");

    struct Row {
        int id = 0;
        QString name;
        std::optional<int> gruppe; // empty: no group

        friend bool operator==(const Row &, const Row &) = default;
    };

    // Table order: the index ByID at start, the order of storage after the first delete.
    enum class Order { ByID, Storage };

    StationStore();
    ~StationStore();
    StationStore(const StationStore &) = delete;
    StationStore &operator=(const StationStore &) = delete;

    // Copies the template into a new private folder and opens the copy. False (and nothing left
    // behind) when the template is missing or the copy cannot be made or opened.
    bool open(const QString &templatePath);
    // Closes the database and deletes the working copy with its folder.
    void close();
    bool isOpen() const { return m_open; }
    QString workingCopyPath() const;

    Order order() const { return m_order; }
    void setOrder(Order order) { m_order = order; }

    // Every row, in table order.
    QList<Row> rows() const;
    std::optional<Row> row(int id) const;
    int rowCount() const;

    // Adds the archer `id` or changes his row. A group that the column cannot hold (outside
    // 0 to 65535) is stored as no group, so the archer is kept and shows without a group.
    void storeArcher(int id, const QString &name, std::optional<int> gruppe);
    // Deletes the row of `id`, if there is one.
    void deleteArcher(int id);
    void setGruppe(int id, std::optional<int> gruppe);
    void clear();

    // Runs `work` as one batch of records: all of it is written or none of it. The batches of a
    // burst share one transaction, which endBurst() ends: a transaction for every batch of a
    // long transfer cost more than the rows it wrote. Reads see every batch at once.
    template <typename F> void batch(F &&work)
    {
        beginBatch();
        try {
            std::forward<F>(work)();
        } catch (...) {
            rollbackBatch();
            throw;
        }
        endBatch();
    }
    // Writes the batches of the burst to the file; nothing when no burst is open.
    void endBurst();

private:
    friend class Transactional<StationStore>;
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // A write, prepared once per text and run again with new values: a transfer writes
    // thousands of rows with the same few statements. Returns the number of rows it changed.
    int write(const QString &sql, const QVariantList &values = {});
    QSqlQuery prepare(const QString &sql) const;
    static void run(QSqlQuery &query, const QVariantList &values);
    void begin();
    void commit();
    void rollback();
    void readIds();
    void beginBatch();
    void endBatch();
    void rollbackBatch();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_owner; // held in the folder while it is in use
    QString m_connection;
    QHash<QString, QSqlQuery> m_writes; // written to the end, so they hold no lock between runs
    QSet<int> m_ids;                    // the IDs the table holds
    bool m_open = false;
    bool m_burst = false; // a transaction holds the batches of a burst
    Order m_order = Order::ByID;
};
