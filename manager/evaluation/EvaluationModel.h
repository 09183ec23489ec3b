#pragma once

#include "manager/store/Records.h"

#include <QAbstractTableModel>
#include <QList>

// The evaluation grid's rows: the archers of the current list, with the shared grid look. All
// cells are read-only except the one column a correction opens.
class EvaluationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        PlatzColumn,
        NameColumn,
        GruppeColumn,
        VereinColumn,
        KlasseColumn,
        BogenColumn,
        Punkte1Column,
        Punkte2Column,
        PunkteGesColumn,
        KillColumn,
        WertungColumn,
        ColumnCount
    };

    explicit EvaluationModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Hands a typed value to `edited`; the window writes it and reloads the rows.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void setArchers(QList<Archer> archers);
    // Replaces one archer's row after a correction was written.
    void updateArcher(const Archer &archer);
    const QList<Archer> &archers() const { return m_archers; }
    const Archer *archerAt(int row) const;
    int rowOf(ArcherId id) const; // -1 when not listed

    // The one column that takes input (Kill, Punkte1 or Punkte2); -1: none.
    void setEditableColumn(int column) { m_editable = column; }
    int editableColumn() const { return m_editable; }

    // Widths of the grid's columns in pixels (0: the column is never shown).
    static int width(int column);

signals:
    // The user typed `value` into `column` of archer `id`; an empty text clears the cell.
    void edited(ArcherId id, int column, const QString &value);

private:
    QList<Archer> m_archers;
    int m_editable = -1;
};
