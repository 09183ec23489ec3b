/*
 * Presents a list of ranked teams as a read-only, flat Qt table, one row per team. The list is
 * replaced as a whole through setTeams, and views then pull cell texts, alignment and colours from
 * it on demand. One column table supplies headings, alignment and widths, so these stay in step.
 */
#include "manager/evaluation/TeamModel.h"

#include "manager/ui/GridColumns.h"
#include "manager/ui/GridLook.h"

namespace {
// Indexed by column number, so the entries must keep the order of the column constants that data()
// switches on.
constexpr GridColumn kColumns[TeamModel::ColumnCount] = {
    {"Platz", true, 90},  {"Verein", false, 240}, {"Bogenklasse", true, 90},
    {"Punkte", true, 70}, {"Kill", true, 50},     {"Schützen", false, 0}};
constexpr GridHeader kHeader{false, "Arial", 13};
} // namespace

TeamModel::TeamModel(QObject *parent) : QAbstractTableModel(parent) {}

int TeamModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_teams.size());
}

int TeamModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TeamModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_teams.size())
        return {};
    const TeamRanking::Team &t = m_teams.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case PlatzColumn:
            // The place is optional; a team without one shows this word instead of a number.
            return t.place ? QString::number(*t.place) : QStringLiteral("unvollständig");
        case VereinColumn:
            return t.verein;
        case BogenColumn:
            return t.bogen;
        case PunkteColumn:
            return QString::number(t.total);
        case KillColumn:
            return QString::number(t.kill);
        case MitgliederColumn:
            return TeamRanking::memberList(t);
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

QVariant TeamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall through to Qt's default, which numbers row 0 as 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kHeader.data(kColumns[section], role);
}

void TeamModel::setTeams(QList<TeamRanking::Team> teams)
{
    // The swap must sit inside the reset, which makes views drop their old indexes and read the
    // row count again.
    beginResetModel();
    m_teams = std::move(teams);
    endResetModel();
}

int TeamModel::width(int column)
{
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}
