#pragma once

#include "manager/core/phone/ScoreCheck.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/results/PlausibilityGate.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>

// The results grid's rows: the archers a view lists, in the chosen order. Only the day cells an
// archer's days of attendance allow take input; a typed value is handed to the saver at once,
// and the row shows what was stored. Implausible day totals are drawn in red.
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Stores the day total of `column` ("Tag 1" or "Tag 2") as `row` holds it and returns the
    // row as stored; throws StoreError. Also called for a value typed again unchanged
    // (PointsCellDelegate::ConfirmRole).
    using Saver = std::function<ResultRow(const ResultRow &row, int column)>;

    explicit ResultsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<ResultRow> rows, ArcherOrder order);
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    void setAnzZiele(int anzZiele) { m_anzZiele = anzZiele; }
    // Asked before an implausible day total is stored; without it every value is stored.
    void setAsk(PlausibilityGate::Ask ask) { m_gate.setAsk(std::move(ask)); }
    // The refused value is back in its cell; storing it again asks again.
    void releaseRefused() { m_gate.release(); }
    // Puts the stored state of one listed archer into his row.
    void replaceRow(const ResultRow &row);
    // The cursor came to the archer in `row`: his days of attendance decide which day cells take
    // input. An unknown code changes nothing, so his cells stay as the last archer left them.
    void cursorMovedTo(int row);

    const QList<ResultRow> &rows() const { return m_rows; }
    const ResultRow *rowAt(int row) const;
    int rowOf(ArcherId id) const; // -1 when not listed
    ArcherOrder order() const { return m_order; }
    // What the second scorer's check says of the archers: where phone and card day totals
    // disagree, the name and that day's cell are marked and the cell tells both values.
    void setStatus(QHash<ArcherId, ScoreCheck::ArcherStatus> status);
    // The same for one archer, after his points were saved.
    void setStatusOf(ArcherId id, const ScoreCheck::ArcherStatus &status);
    QList<ScoreCheck::Difference> differences(int row) const;
    // The archer's days whose phone values wait for the card's total.
    QList<int> awaitingCard(int row) const;
    bool hasDifferences() const;
    // Why the value of a cell cannot be right; empty when it can.
    std::optional<QString> implausibility(const QModelIndex &index) const;

signals:
    // A typed value could not be stored; the row still shows the stored values.
    void saveFailed(const QString &message);
    // An implausible value typed into the archer's cell was not stored: the user keeps it for
    // correction.
    void refused(ArcherId id, int column, const QString &text);

private:
    QList<ResultRow> m_rows;
    ArcherOrder m_order = ArcherOrder::ByName;
    Saver m_saver;
    int m_anzZiele = 0;
    // The day cells as the last archer with a known attendance code left them; both take input
    // until the cursor reaches one.
    ResultsRules::DayCells m_cells{true, true};
    PlausibilityGate m_gate;
    QHash<ArcherId, ScoreCheck::ArcherStatus> m_status; // only archers with something to say
};
