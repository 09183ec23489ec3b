/*
 * Feeds the grid from a list in memory that is kept sorted by m_order. setArchers replaces list
 * and order together, while place and removeArcher change single rows and tell the view just that.
 * place finds its row by binary search, so the list handed to setArchers must already be sorted by
 * the order given with it. A column is tied to its order through its field name, and that link
 * also decides which title is marked.
 */
#include "manager/registration/ArcherTableModel.h"

#include "manager/ui/GridColumns.h"
#include "manager/ui/GridLook.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace {
// Indexed by the Column enum, so the entries must stay in the same sequence. Title and field may
// differ: "Anwesend" shows AnwTage.
constexpr GridColumn kColumns[ArcherTableModel::ColumnCount] = {{"Name", false, 0, "Name"},
                                                                {"Verein", false, 0, "Verein"},
                                                                {"Klasse", true, 0, "Klasse"},
                                                                {"Bogen", true, 0, "Bogen"},
                                                                {"Anwesend", true, 0, "AnwTage"}};
constexpr GridHeader kHeader{true};
} // namespace

ArcherTableModel::ArcherTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int ArcherTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_archers.size());
}

int ArcherTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArcherTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_archers.size())
        return {};
    const Archer &a = m_archers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return a.name;
        case VereinColumn:
            return a.verein;
        case KlasseColumn:
            return a.klasse;
        case BogenColumn:
            return a.bogen;
        case AnwTageColumn:
            return a.anwTage;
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

QVariant ArcherTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // columnForOrder gives -1 when no column sorts that way; then no title is marked.
    return kHeader.data(kColumns[section], role, section == columnForOrder(m_order));
}

void ArcherTableModel::setArchers(QList<Archer> archers, ArcherOrder order)
{
    beginResetModel();
    m_archers = std::move(archers);
    m_order = order;
    endResetModel();
    // The marked title depends on m_order, so the titles have to be redrawn too.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ArcherTableModel::place(const Archer &archer)
{
    // A changed archer leaves his old row first; otherwise he would be listed twice and could
    // upset the sorted list the search needs.
    removeArcher(archer.id);
    // After the archers that sort equal, as a stable sort of the whole list would put him.
    const auto pos = std::upper_bound(
        m_archers.cbegin(), m_archers.cend(), archer,
        [this](const Archer &a, const Archer &b) { return ArcherOrders::less(a, b, m_order); });
    // With Adam, Berg, Berg, Claus in the list, another Berg gets row 3, just before Claus.
    const int row = int(pos - m_archers.cbegin());
    beginInsertRows({}, row, row);
    m_archers.insert(row, archer);
    endInsertRows();
    stripesChangedFrom(row + 1);
    return row;
}

void ArcherTableModel::removeArcher(ArcherId id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_archers.removeAt(row);
    endRemoveRows();
    // The row number now belongs to the archer who followed the removed one.
    stripesChangedFrom(row);
}

void ArcherTableModel::stripesChangedFrom(int row)
{
    // The grey stripes follow the record numbers, which moved for every row below.
    if (row < rowCount())
        emit dataChanged(index(row, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::BackgroundRole});
}

// The pointer leads into m_archers and holds only until the list next changes; copy the record to
// keep it longer.
const Archer *ArcherTableModel::archerAt(int row) const
{
    if (row < 0 || row >= m_archers.size())
        return nullptr;
    return &m_archers.at(row);
}

int ArcherTableModel::rowOf(ArcherId id) const
{
    for (qsizetype i = 0; i < m_archers.size(); ++i)
        if (m_archers.at(i).id == id)
            return int(i);
    return -1;
}

QString ArcherTableModel::fieldName(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromLatin1(kColumns[column].field);
}

std::optional<ArcherOrder> ArcherTableModel::orderForColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return std::nullopt;
    // The name is built from the field and not the title, so the last column asks for "ByAnwTage".
    return ArcherOrders::fromIndexName(QStringLiteral("By") + fieldName(column));
}

int ArcherTableModel::columnForOrder(ArcherOrder order)
{
    // Searches through orderForColumn instead of keeping a second table, so the two directions
    // cannot disagree.
    for (int c = 0; c < ColumnCount; ++c)
        if (orderForColumn(c) == order)
            return c;
    return -1;
}
