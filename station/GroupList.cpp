/*
 * Serves as drag source and drop target for archers' entries, while the board carries out the
 * change. A drag packs the selected entry's ID and text; a list under the pointer asks DrgOver
 * whether it may accept, and the drop hands the source widget itself to DrgDrop, so no mime data
 * is read here. Hover and menu events also go to the board, told apart by the list's name.
 */
#include "station/GroupList.h"

#include "station/GroupBoard.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>

GroupList::GroupList(GroupBoard *board, const QString &name, QWidget *parent)
    : QListWidget(parent), m_board(board)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSortingEnabled(false);
}

int GroupList::archerId(const QListWidgetItem *item)
{
    // No entry gives -1; an entry without a stored ID gives 0, as toInt() does on an empty
    // variant.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QListWidgetItem *GroupList::selectedEntry() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void GroupList::startDrag(Qt::DropActions)
{
    const QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    auto *mime = new QMimeData;
    mime->setData(MimeType, QByteArray::number(archerId(item)));
    mime->setText(item->text());

    // The name under the mouse while it moves.
    const QFontMetrics metrics(font());
    QPixmap pixmap(metrics.horizontalAdvance(item->text()) + 8, metrics.height() + 4);
    pixmap.fill(palette().color(QPalette::Highlight));
    {
        // The block ends the painter before the pixmap is handed to the drag.
        QPainter p(&pixmap);
        p.setFont(font());
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(pixmap.rect(), Qt::AlignCenter, item->text());
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // A negative hot spot puts the picture 8 px right of and below the pointer.
    drag->setHotSpot(QPoint(-8, -8));

    // The drop rebuilds the board from the table; no entry is moved or removed here. The board
    // keeps every list alive until the drag has ended, as this one is still on the stack.
    m_board->dragStarted();
    // Blocks until the drag ends, so a drop on another list runs its dropEvent inside this call,
    // between dragStarted and dragFinished.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    m_board->dragFinished();
}

void GroupList::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_dragOverHandler && m_board->DrgOver(this, event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupList::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_dragOverHandler && m_board->DrgOver(this, event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupList::dropEvent(QDropEvent *event)
{
    // Tested again at the drop, since the handler may have been switched off after the last move.
    if (!m_dragOverHandler || !m_board->DrgOver(this, event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_board->DrgDrop(this, event->source());
}

void GroupList::enterEvent(QEnterEvent *event)
{
    QListWidget::enterEvent(event);
    if (objectName() == GroupBoard::NoGroupName)
        m_board->GMouseEnter();
    else
        m_board->MouseEnter();
}

void GroupList::contextMenuEvent(QContextMenuEvent *event)
{
    if (objectName() == GroupBoard::NoGroupName)
        return;
    m_board->showGruppeMenu(this, event->globalPos());
}
