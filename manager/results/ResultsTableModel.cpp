/*
 * Feeds archers' result rows to a grid view and hands typed day totals out for storage. An edit
 * enters through setData, which checks the text, lets the gate ask about an implausible value,
 * calls the saver and puts the returned row in place with replaceRow. Which cells take edits
 * follows from the row's attendance code, with m_cells filling in for an unknown one. The marks
 * for phone and card differences are kept by archer id, apart from the rows, so they survive a new
 * order or view.
 */
#include "manager/results/ResultsTableModel.h"

#include "manager/core/results/ResultsRules.h"
#include "manager/results/PointsCellDelegate.h"
#include "manager/store/StoreError.h"
#include "manager/ui/GridColumns.h"
#include "manager/ui/GridLook.h"

#include <QColor>
#include <QFont>
#include <algorithm>

using namespace ResultsRules;

namespace {
constexpr GridHeader kHeader{true};
const QColor kImplausible(0xC0, 0x00, 0x00);
// Phone and card disagree: a colour of its own, apart from the grid's greys and the selection.
const QColor kDifference(0xFF, 0xC0, 0x70);

// No points gives an empty string, so an empty cell stays distinct from a stored 0.
QVariant shown(std::optional<int> v)
{
    return v ? QVariant(*v) : QVariant(QString());
}

std::optional<int> dayValue(const ResultRow &r, int column)
{
    return column == Tag1Column ? r.punkte1 : r.punkte2;
}

bool isDayColumn(int column)
{
    return column == Tag1Column || column == Tag2Column;
}
} // namespace

ResultsTableModel::ResultsTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int ResultsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    const ResultRow *r = rowAt(index.row());
    if (!r || !index.isValid())
        return {};
    const Archer &a = r->archer;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn:
            return a.name;
        case VereinColumn:
            return a.verein;
        case KlasseColumn:
            return a.klasse;
        case BogenColumn:
            return a.bogen;
        case GruppeColumn:
            return shown(a.gruppe);
        case Tag1Column:
            return shown(r->punkte1);
        case Tag2Column:
            return shown(r->punkte2);
        case GesamtColumn:
            return shown(a.punkteGes);
        case KillColumn:
            return a.kill;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() <= VereinColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                              : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // An archer without an entry in m_status gets a default one from value(). One difference
        // on day 2 colours the name and the "Tag 2" cell; the other cells keep the grid's row
        // colour.
        for (const ScoreCheck::Difference &d : m_status.value(a.id).differences)
            if (index.column() == NameColumn ||
                index.column() == (d.day == 2 ? Tag2Column : Tag1Column))
                return kDifference;
        return GridLook::rowBackground(index.row());
    case Qt::ForegroundRole:
        return implausibility(index) ? kImplausible : GridLook::text();
    case Qt::ToolTipRole:
        // The implausibility text wins: a day cell that is also in disagreement shows its
        // difference only in the background colour.
        if (const std::optional<QString> why = implausibility(index))
            return *why;
        for (const ScoreCheck::Difference &d : m_status.value(a.id).differences)
            if (index.column() == (d.day == 2 ? Tag2Column : Tag1Column))
                return d.text();
        return {};
    }
    return {};
}

std::optional<QString> ResultsTableModel::implausibility(const QModelIndex &index) const
{
    const ResultRow *r = rowAt(index.row());
    if (!r || !isDayColumn(index.column()))
        return std::nullopt;
    // Worked out anew at each call from the row and m_anzZiele, so stored values are judged by the
    // same rule as typed ones.
    return implausibleDayTotal(dayValue(*r, index.column()), m_anzZiele);
}

// Returns true when the value is stored or needs no storing. On each false path the row in m_rows
// is left as it was.
bool ResultsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const ResultRow *r = rowAt(index.row());
    const bool confirmed = role == PointsCellDelegate::ConfirmRole;
    if (!r || (role != Qt::EditRole && !confirmed) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString().trimmed();
    if (!isAcceptableCellText(text, kDayDigits))
        return false;
    // The edit goes into a copy; m_rows changes only after the saver has returned.
    ResultRow changed = *r;
    (index.column() == Tag1Column ? changed.punkte1 : changed.punkte2) =
        cellValue(text, kDayDigits);
    // With 250 stored, typing 250 again ends here as a success under EditRole, without a write.
    // Under ConfirmRole it goes on to the saver and skips the question.
    const bool unchanged = changed.punkte1 == r->punkte1 && changed.punkte2 == r->punkte2;
    if (unchanged && !confirmed)
        return true;
    if (!m_saver)
        return false;
    // The gate's key joins archer id and column, so the two days of one archer are asked about
    // separately.
    const std::optional<int> typed = dayValue(changed, index.column());
    // A value stored already was asked about when it was stored.
    if (!unchanged &&
        !m_gate.allows(QStringLiteral("%1:%2").arg(changed.archer.id).arg(index.column()), typed,
                       implausibleDayTotal(typed, m_anzZiele))) {
        // Emitted before setData returns, so whoever started the commit can see the refusal as
        // soon as the call is back.
        emit refused(changed.archer.id, index.column(), text);
        return false;
    }
    try {
        // The saver's return value goes into the grid, not `changed`, so the row also picks up
        // whatever else storing altered in it.
        replaceRow(m_saver(changed, index.column()));
    } catch (const StoreError &e) {
        // The row keeps showing what is stored.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit saveFailed(e.message());
        return false;
    }
    return true;
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex &index) const
{
    const ResultRow *r = rowAt(index.row());
    if (!r || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isDayColumn(index.column()))
        return f;
    // An unknown attendance code leaves the cells as they were.
    const DayCells cells = dayCellsFor(r->archer.anwTage, r->punkte1).value_or(m_cells);
    // Looks only at the column's own day: one day cell can be open while the other is locked.
    if (index.column() == Tag1Column ? cells.tag1Editable : cells.tag2Editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return title(section);
    const GridColumn column{nullptr, section > VereinColumn};
    return kHeader.data(column, role, section == columnForOrder(m_order), isDayColumn(section));
}

// Replaces all rows and records the order they are already in; nothing is sorted here. The reset
// invalidates the view's current cell, so the caller has to set it again.
void ResultsTableModel::setRows(QList<ResultRow> rows, ArcherOrder order)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_order = order;
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// The row keeps its place even if its new points would sort it elsewhere. An archer who is not
// listed is ignored.
void ResultsTableModel::replaceRow(const ResultRow &row)
{
    const int at = rowOf(row.archer.id);
    if (at < 0)
        return;
    m_rows[at] = row;
    emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
}

void ResultsTableModel::cursorMovedTo(int row)
{
    const ResultRow *r = rowAt(row);
    if (!r)
        return;
    if (const std::optional<DayCells> cells = dayCellsFor(r->archer.anwTage, r->punkte1))
        m_cells = *cells;
}

// The pointer leads into m_rows, so it must not be kept across setRows. A row of -1, as an invalid
// index gives, yields null.
const ResultRow *ResultsTableModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

int ResultsTableModel::rowOf(ArcherId id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).archer.id == id)
            return int(i);
    return -1;
}

void ResultsTableModel::setStatus(QHash<ArcherId, ScoreCheck::ArcherStatus> status)
{
    // An unchanged status sends no signal, which spares a repaint of the whole grid.
    if (status == m_status)
        return;
    m_status = std::move(status);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

void ResultsTableModel::setStatusOf(ArcherId id, const ScoreCheck::ArcherStatus &status)
{
    // A missing entry compares as an empty status, so an empty status for an unmarked archer ends
    // here.
    if (m_status.value(id) == status)
        return;
    // Removing empty entries keeps the map from filling up with archers whose differences were
    // settled.
    if (status.isEmpty())
        m_status.remove(id);
    else
        m_status.insert(id, status);
    if (const int row = rowOf(id); row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

QList<ScoreCheck::Difference> ResultsTableModel::differences(int row) const
{
    const ResultRow *r = rowAt(row);
    return r ? m_status.value(r->archer.id).differences : QList<ScoreCheck::Difference>{};
}

QList<int> ResultsTableModel::awaitingCard(int row) const
{
    const ResultRow *r = rowAt(row);
    return r ? m_status.value(r->archer.id).awaitingCard : QList<int>{};
}

bool ResultsTableModel::hasDifferences() const
{
    // Goes over m_status, not over the listed rows: a difference of an archer outside the current
    // view counts too.
    return std::any_of(m_status.cbegin(), m_status.cend(),
                       [](const ScoreCheck::ArcherStatus &s) { return !s.differences.isEmpty(); });
}
