#include "manager/results/PointsGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

PointsGrid::PointsGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void PointsGrid::commitCurrentEditor()
{
    // indexWidget() also returns the editor the delegate opened for the cell.
    if (QWidget *editor = indexWidget(currentIndex()))
        commitData(editor);
}

void PointsGrid::closeCurrentEditor()
{
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void PointsGrid::goToRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = model()->index(row, column);
    if (target == currentIndex()) {
        // Staying in the cell: what it holds is stored, and the next typing replaces it.
        if (auto *editor = qobject_cast<QLineEdit *>(indexWidget(target)))
            editor->selectAll();
        return;
    }
    setCurrentIndex(target);
}

void PointsGrid::focusCurrentCell()
{
    // A cell made current while the grid was hidden has no editor yet.
    if (!indexWidget(currentIndex()) && (model()->flags(currentIndex()) & Qt::ItemIsEditable))
        edit(currentIndex());
    // Straight into the editor: focus passing through the grid would close it.
    if (QWidget *editor = indexWidget(currentIndex()))
        editor->setFocus();
    else
        setFocus();
}

void PointsGrid::returnToCell(const QModelIndex &cell, const QString &text)
{
    setCurrentIndex(cell);
    scrollTo(cell);
    focusCurrentCell();
    if (auto *editor = qobject_cast<QLineEdit *>(indexWidget(cell))) {
        editor->setText(text);
        editor->selectAll();
    }
}

void PointsGrid::keyPressEvent(QKeyEvent *event)
{
    if (offerKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void PointsGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (QWidget *editor = indexWidget(currentIndex()))
        editor->setFocus();
}
