/*
 * Serves the evaluation grid from a list of archers held in memory and never writes to the
 * tournament file itself. setArchers() swaps the whole list, updateArcher() a single row. A
 * correction goes in a circle: setEditableColumn() opens one column, setData() emits edited(), and
 * the receiver stores the value and hands the stored archer back through updateArcher().
 */
#include "manager/evaluation/EvaluationModel.h"

#include "manager/core/evaluation/ResultListRules.h"
#include "manager/ui/GridColumns.h"
#include "manager/ui/GridLook.h"

#include <QFont>

namespace {
// Indexed by EvaluationModel::Column, so the entries must stay in the order of that enum. Width 0
// marks a column the window keeps hidden.
constexpr GridColumn kColumns[EvaluationModel::ColumnCount] = {
    {"Platz", true, 50},  {"Name", false, 285},          {"Gruppe", true, 48},
    {"Verein", false, 0}, {"Schützenklasse", true, 100}, {"Bogenklasse", true, 90},
    {"Tag 1", true, 60},  {"Tag 2", true, 60},           {"Punkte", true, 70},
    {"Kill", true, 50},   {"Wertung", false, 0}};
constexpr GridHeader kHeader{false, "Arial", 13};

QVariant optionalNumber(const std::optional<int> &v)
{
    // A missing number is shown as an empty text.
    return v ? QVariant(*v) : QVariant(QString());
}
} // namespace

EvaluationModel::EvaluationModel(QObject *parent) : QAbstractTableModel(parent) {}

int EvaluationModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_archers.size());
}

int EvaluationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EvaluationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_archers.size())
        return {};
    const Archer &a = m_archers.at(index.row());
    switch (role) {
    case Qt::EditRole:
        // Edited as text: the cell's editor is a line, and an empty line clears the value. It
        // starts with the stored value, also where the cell shows none.
        switch (index.column()) {
        case Punkte1Column:
            return QString::number(a.punkte1);
        case Punkte2Column:
            return QString::number(a.punkte2);
        case KillColumn:
            return QString::number(a.kill);
        }
        // The other columns have no separate edit value and give their displayed text.
        return data(index, Qt::DisplayRole).toString();
    case Qt::DisplayRole:
        switch (index.column()) {
        case PlatzColumn:
            return optionalNumber(a.platz);
        case NameColumn:
            return a.name;
        case GruppeColumn:
            return optionalNumber(a.gruppe);
        case VereinColumn:
            return a.verein;
        case KlasseColumn:
            return a.klasse;
        case BogenColumn:
            return a.bogen;
        // Day points and kills of an archer without points stay empty, as in the printed lists.
        case Punkte1Column:
            return ResultListRules::pointsCell(a, a.punkte1);
        case Punkte2Column:
            return ResultListRules::pointsCell(a, a.punkte2);
        case PunkteGesColumn:
            return optionalNumber(a.punkteGes);
        case KillColumn:
            return ResultListRules::pointsCell(a, a.kill);
        case WertungColumn:
            return a.wertung;
        }
        return {};
    case Qt::TextAlignmentRole:
        return kColumns[index.column()].alignment();
    case Qt::BackgroundRole:
        return GridLook::rowBackground(index.row());
    case Qt::ForegroundRole:
        return GridLook::text();
    }
    return {};
}

QVariant EvaluationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which numbers the rows from 1.
    // This also keeps kColumns from being read past its end.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kHeader.data(kColumns[section], role);
}

Qt::ItemFlags EvaluationModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // m_editable is -1 while no correction is open, which matches no column, so every cell is
    // read-only.
    if (index.isValid() && index.column() == m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool EvaluationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != m_editable)
        return false;
    const Archer *a = archerAt(index.row());
    if (!a)
        return false;
    // The row is not changed here. If storing the value fails, the cell goes on showing the old
    // one.
    emit edited(a->id, index.column(), value.toString());
    return true;
}

void EvaluationModel::setArchers(QList<Archer> archers)
{
    // A reset drops the view's current cell and makes persistent indexes invalid, so the window
    // has to choose a current row again afterwards.
    beginResetModel();
    m_archers = std::move(archers);
    endResetModel();
}

void EvaluationModel::updateArcher(const Archer &archer)
{
    const int row = rowOf(archer.id);
    if (row < 0)
        return;
    m_archers[row] = archer;
    // Reported for the whole row, because a corrected value also changes the total and the ranking
    // key.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

const Archer *EvaluationModel::archerAt(int row) const
{
    // The pointer leads into m_archers and must not be kept once the list is replaced.
    return row >= 0 && row < m_archers.size() ? &m_archers.at(row) : nullptr;
}

int EvaluationModel::rowOf(ArcherId id) const
{
    for (int i = 0; i < m_archers.size(); ++i)
        if (m_archers.at(i).id == id)
            return i;
    return -1;
}

int EvaluationModel::width(int column)
{
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}
