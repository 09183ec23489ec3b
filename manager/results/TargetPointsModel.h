#pragma once

#include "manager/core/results/CalculatorSums.h"
#include "manager/results/PlausibilityGate.h"
#include "manager/store/Records.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>

// The calculator's rows: one per target of one archer, "Scheibe" read-only, "Tag 1" and
// "Tag 2" taking a whole number each. A typed value is handed to the saver at once and the sums
// are recomputed; values outside 0–20 are kept but drawn in red.
class TargetPointsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ScheibeColumn, Tag1Column, Tag2Column, ColumnCount };
    // Stores one row's two day values; throws StoreError.
    using Saver = std::function<void(const TargetPoints &)>;

    explicit TargetPointsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<TargetPoints> rows);
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // Asked before an implausible value is stored; without it every value is stored.
    void setAsk(PlausibilityGate::Ask ask) { m_gate.setAsk(std::move(ask)); }
    // The refused value is back in its cell; storing it again asks again.
    void releaseRefused() { m_gate.release(); }
    const QList<TargetPoints> &rows() const { return m_rows; }
    const CalculatorSums &sums() const { return m_sums; }
    // The days whose values were changed since the rows were set.
    const EnteredDays &changedDays() const { return m_changed; }
    std::optional<QString> implausibility(const QModelIndex &index) const;

signals:
    void sumsChanged(const CalculatorSums &sums);
    // A typed value could not be stored; the row still shows the stored values.
    void saveFailed(const QString &message);
    // An implausible value typed into the cell was not stored: the user keeps it for correction.
    void refused(int row, int column, const QString &text);

private:
    QList<TargetPoints> m_rows;
    CalculatorSums m_sums;
    EnteredDays m_changed;
    Saver m_saver;
    PlausibilityGate m_gate;
};
