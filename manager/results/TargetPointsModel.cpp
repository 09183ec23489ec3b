/*
 * Serves one archer's target rows to the calculator's grid and takes typed values back. An edit
 * passes through setData in a fixed order: the text is checked, compared with the held row, put to
 * the plausibility gate, handed to the saver, and only then written into the held rows. The sums
 * are recomputed from the whole list after an accepted change and announced by signal, as they are
 * when new rows are set. Without a saver a changed value is turned down.
 */
#include "manager/results/TargetPointsModel.h"

#include "manager/core/results/ResultsRules.h"
#include "manager/store/StoreError.h"
#include "manager/ui/GridColumns.h"
#include "manager/ui/GridLook.h"

#include <QColor>
#include <QFont>

namespace {
const QColor kImplausible(0xC0, 0x00, 0x00);

// Any column but Tag1Column yields tag2, so callers rule out ScheibeColumn first. The reference
// lets setData write through it; the const methods pass a copy of the row.
std::optional<int> &dayValue(TargetPoints &row, int column)
{
    return column == TargetPointsModel::Tag1Column ? row.tag1 : row.tag2;
}
} // namespace

TargetPointsModel::TargetPointsModel(QObject *parent) : QAbstractTableModel(parent) {}

int TargetPointsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TargetPointsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TargetPointsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    TargetPoints row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (index.column() == ScheibeColumn)
            return row.nr;
        const std::optional<int> v = dayValue(row, index.column());
        // An unset value shows as an empty cell, so a stored 0 stays distinct from no entry.
        return v ? QVariant(*v) : QVariant(QString());
    }
    case Qt::TextAlignmentRole:
        return index.column() == ScheibeColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                               : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return GridLook::rowBackground(index.row());
    case Qt::ForegroundRole:
        return implausibility(index) ? kImplausible : GridLook::text();
    case Qt::ToolTipRole:
        if (const std::optional<QString> why = implausibility(index))
            return *why;
        return {};
    }
    return {};
}

std::optional<QString> TargetPointsModel::implausibility(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() == ScheibeColumn)
        return std::nullopt;
    TargetPoints row = m_rows.at(index.row());
    return ResultsRules::implausibleTargetValue(dayValue(row, index.column()));
}

bool TargetPointsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString().trimmed();
    if (!ResultsRules::isAcceptableCellText(text, ResultsRules::kTargetDigits))
        return false;
    TargetPoints changed = m_rows.at(index.row());
    dayValue(changed, index.column()) = ResultsRules::cellValue(text, ResultsRules::kTargetDigits);
    // A cell left with its old value ends here: nothing is saved, no question is asked and the day
    // does not count as changed.
    if (changed == m_rows.at(index.row()))
        return true;
    if (!m_saver)
        return false;
    const int row = index.row();
    const int column = index.column();
    const std::optional<int> typed = dayValue(changed, column);
    // The key names the cell by row and column: "4:1" is "Tag 1" in the fifth row.
    if (!m_gate.allows(QStringLiteral("%1:%2").arg(row).arg(column), typed,
                       ResultsRules::implausibleTargetValue(typed))) {
        emit refused(row, column, text);
        return false;
    }
    // The held row changes only after the saver returns. On a StoreError it still has the old
    // value, and dataChanged makes the view read that again.
    try {
        m_saver(changed);
    } catch (const StoreError &e) {
        emit dataChanged(index, index);
        emit saveFailed(e.message());
        return false;
    }
    m_rows[index.row()] = changed;
    (column == Tag1Column ? m_changed.day1 : m_changed.day2) = true;
    emit dataChanged(index, index);
    m_sums = CalculatorSums::of(m_rows);
    emit sumsChanged(m_sums);
    return true;
}

Qt::ItemFlags TargetPointsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != ScheibeColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TargetPointsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static constexpr GridColumn kColumns[ColumnCount] = {
        {"Scheibe", true}, {"Tag 1", true}, {"Tag 2", true}};
    constexpr GridHeader kHeader;
    return kHeader.data(kColumns[section], role);
}

void TargetPointsModel::setRows(QList<TargetPoints> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The change marks belong to one set of rows; left standing, they would count the previous
    // archer's days as changed for the next.
    m_changed = {};
    endResetModel();
    m_sums = CalculatorSums::of(m_rows);
    emit sumsChanged(m_sums);
}
