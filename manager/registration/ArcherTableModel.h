#pragma once

#include "manager/store/ArcherOrder.h"
#include "manager/store/Records.h"

#include <QAbstractTableModel>
#include <QList>

// The registration grid's rows: every registered archer in the chosen index order, with the
// shared grid look (white rows, light grey on even record numbers) and the sort title marked.
class ArcherTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, VereinColumn, KlasseColumn, BogenColumn, AnwTageColumn, ColumnCount };

    explicit ArcherTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setArchers(QList<Archer> archers, ArcherOrder order);
    // Puts one archer, new or changed, where the order wants him; returns his row. Cheaper than
    // reloading every archer after each save.
    int place(const Archer &archer);
    void removeArcher(ArcherId id);
    const QList<Archer> &archers() const { return m_archers; }
    ArcherOrder order() const { return m_order; }
    const Archer *archerAt(int row) const;
    int rowOf(ArcherId id) const; // -1 when not listed

    // The field a column shows ("Name" …); "By" + it names the index the column sorts by.
    static QString fieldName(int column);
    static std::optional<ArcherOrder> orderForColumn(int column);
    static int columnForOrder(ArcherOrder order); // -1 when no column sorts that way

private:
    void stripesChangedFrom(int row);

    QList<Archer> m_archers;
    ArcherOrder m_order = ArcherOrder::ByName;
};
