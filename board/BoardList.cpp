/*
 * Lets the user drag archers between the lists of a board without moving an entry itself.
 * startDrag() packs the ID of the selected entry and runs the drag; the drag and drop events of
 * the target list ask the handler through accepts(), and dropEvent() hands a taken drop over to
 * it. The lock set by setLocked() closes both directions.
 */
#include "board/BoardList.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>

BoardList::BoardList(Handler &handler, const QString &name, QWidget *parent)
    : QListWidget(parent), m_handler(handler)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSortingEnabled(false);
    setUniformItemSizes(true);
}

QListWidgetItem *BoardList::makeItem(const QString &name, qint64 id)
{
    auto *item = new QListWidgetItem(name);
    item->setData(IdRole, id);
    return item;
}

qint64 BoardList::archerId(const QListWidgetItem *item)
{
    return item ? item->data(IdRole).toLongLong() : -1;
}

QListWidgetItem *BoardList::selectedEntry() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void BoardList::setLocked(bool locked)
{
    // accepts() tests this flag first, so a locked list refuses drops without asking the handler.
    m_dragOverHandler = !locked;
    setDragEnabled(!locked);
}

bool BoardList::accepts(const QObject *source) const
{
    return m_dragOverHandler && m_handler.acceptsDrop(this, source);
}

void BoardList::startDrag(Qt::DropActions)
{
    const QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    auto *mime = new QMimeData;
    // The ID travels as decimal text: 1234 becomes the four characters 1234.
    mime->setData(MimeType, QByteArray::number(archerId(item)));
    mime->setText(item->text());

    // The name under the mouse while it moves.
    const QFontMetrics metrics(font());
    // 8 pixels wider and 4 higher than the text, which the centred drawing turns into a margin of
    // 4 at each side and 2 above and below.
    QPixmap pixmap(metrics.horizontalAdvance(item->text()) + 8, metrics.height() + 4);
    pixmap.fill(palette().color(QPalette::Highlight));
    {
        QPainter p(&pixmap);
        p.setFont(font());
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(pixmap.rect(), Qt::AlignCenter, item->text());
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // A negative hot spot puts the picture 8 pixels to the right of and below the pointer.
    drag->setHotSpot(QPoint(-8, -8));

    // No entry is moved or removed here: the board does that once the drop is stored. It keeps
    // every list alive until the drag has ended, as this one is still on the stack.
    m_handler.dragStarted();
    // This returns after the drop. The board may have removed the entry by then, so item is not
    // used from here on.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    m_handler.dragFinished();
}

void BoardList::dragEnterEvent(QDragEnterEvent *event)
{
    if (accepts(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BoardList::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BoardList::dropEvent(QDropEvent *event)
{
    if (!accepts(event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The base class, which edits the items itself, is left out: the handler decides what changes.
    m_handler.dropped(this, event->source());
}

void BoardList::enterEvent(QEnterEvent *event)
{
    QListWidget::enterEvent(event);
    m_handler.entered(this);
}

void BoardList::contextMenuEvent(QContextMenuEvent *event)
{
    m_handler.contextMenuRequested(this, event->globalPos());
}
