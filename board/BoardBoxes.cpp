/*
 * Builds the strip and list of each group on a board, lays them out, colours them and takes them
 * down again. Strips and lists sit in two vectors of equal length, where group g is at index g -
 * 1. Boxes taken down are emptied and kept hidden as spares for the next create(); while a drag
 * runs they go to m_kept instead and are deleted when it ends. The two drag calls must come in
 * pairs, since they are counted.
 */
#include "board/BoardBoxes.h"

#include "shared/GroupBoardRules.h"

#include <QLabel>
#include <algorithm>

BoardBoxes::BoardBoxes(BoardList::Handler &handler, QWidget *content, const Look &look)
    : m_handler(handler), m_content(content), m_look(look)
{
}

BoardBoxes::~BoardBoxes()
{
    // The widgets belong to the content widget; nothing is left waiting for a drag.
    m_dragging = 0;
}

void BoardBoxes::create(int groups, QObject *watcher)
{
    // This has to come first: it turns the old boxes into spares, which are then deleted below if
    // they report to another watcher.
    clear();
    if (watcher != m_watcher) {
        // Spare boxes report to the watcher they were made for.
        dropSpares();
        m_watcher = watcher;
    }
    for (int g = 1; g <= groups; ++g) {
        QLabel *strip = takeStrip();
        strip->setObjectName(QStringLiteral("Strip%1").arg(g));
        strip->setText(QStringLiteral("Gruppe %1").arg(g));
        strip->setFont(m_look.stripFont);
        strip->setFrameShape(m_look.framedStrips ? QFrame::Box : QFrame::NoFrame);

        BoardList *list = takeList();
        list->setObjectName(QStringLiteral("G%1").arg(g));
        list->setFont(m_look.listFont);

        m_strips.push_back(strip);
        m_lists.push_back(list);
        strip->show();
        list->show();
    }
}

void BoardBoxes::clear()
{
    for (BoardList *list : m_lists) {
        // False means that a drag may still need the list; it then keeps its content and is not
        // reused.
        if (retire(list)) {
            list->clear();
            list->setLocked(false);
            m_spareLists.push_back(list);
        }
    }
    for (QLabel *strip : m_strips) {
        if (retire(strip)) {
            strip->clear();
            m_spareStrips.push_back(strip);
        }
    }
    m_lists.clear();
    m_strips.clear();
}

QLabel *BoardBoxes::takeStrip()
{
    // A spare already has its size, alignment and event filter; create() sets the rest anew.
    if (!m_spareStrips.empty()) {
        QLabel *strip = m_spareStrips.back();
        m_spareStrips.pop_back();
        return strip;
    }
    auto *strip = new QLabel(m_content);
    strip->setFixedSize(GroupBoardRules::StripWidth, GroupBoardRules::StripHeight);
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    strip->installEventFilter(m_watcher);
    return strip;
}

BoardList *BoardBoxes::takeList()
{
    if (!m_spareLists.empty()) {
        BoardList *list = m_spareLists.back();
        m_spareLists.pop_back();
        return list;
    }
    auto *list = new BoardList(m_handler, QString(), m_content);
    list->setFixedSize(GroupBoardRules::ListWidth, GroupBoardRules::ListHeight);
    list->installEventFilter(m_watcher);
    // Mouse events of a list view arrive at its viewport, so the filter has to sit there as well.
    list->viewport()->installEventFilter(m_watcher);
    return list;
}

void BoardBoxes::dropSpares()
{
    qDeleteAll(m_spareLists);
    qDeleteAll(m_spareStrips);
    m_spareLists.clear();
    m_spareStrips.clear();
}

BoardList *BoardBoxes::list(int group) const
{
    return group >= 1 && group <= count() ? m_lists[size_t(group - 1)] : nullptr;
}

QLabel *BoardBoxes::strip(int group) const
{
    return group >= 1 && group <= count() ? m_strips[size_t(group - 1)] : nullptr;
}

bool BoardBoxes::isGroupList(const QObject *object) const
{
    return object && std::find(m_lists.begin(), m_lists.end(), object) != m_lists.end();
}

QRect BoardBoxes::place(int width)
{
    const int columns = GroupBoardRules::columnCount(width);
    QRect used;
    for (int i = 0; i < count(); ++i) {
        const GroupBoardRules::BoxGeometry box = GroupBoardRules::boxGeometry(i, columns);
        m_lists[size_t(i)]->move(box.list.topLeft());
        m_strips[size_t(i)]->move(box.strip.topLeft());
        used |= box.list | box.strip;
    }
    return used;
}

void BoardBoxes::showCount(int group)
{
    // A strip exists exactly when its list does, so this test covers list(group) below too.
    QLabel *s = strip(group);
    if (!s)
        return;
    const GroupBoardRules::StripLook look =
        GroupBoardRules::fillColour(group, list(group)->count());
    s->setText(look.text);
    colourStrip(s, look.colour);
}

void BoardBoxes::colourStrip(QLabel *strip, const QColor &colour)
{
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(palette);
}

void BoardBoxes::dragStarted()
{
    ++m_dragging;
}

void BoardBoxes::dragFinished()
{
    // Only the end of the last running drag frees the kept boxes; a surplus call ends at zero, not
    // below.
    if (--m_dragging > 0)
        return;
    m_dragging = 0;
    // Deleted later, because startDrag() of a kept list may still be running when it calls this.
    // The QPointer is null for a widget that went with its parent.
    for (const QPointer<QWidget> &widget : std::as_const(m_kept))
        if (widget)
            widget->deleteLater();
    m_kept.clear();
}

bool BoardBoxes::retire(QWidget *widget)
{
    widget->hide();
    if (m_dragging > 0) {
        m_kept.append(widget);
        return false;
    }
    // Kept hidden and nameless for the next boxes, with nothing of this board left on it: a
    // list widget costs far more to make than to empty, and a manager that connects again
    // brings the same groups.
    widget->setObjectName(QString());
    // Set by colourStrip(); without the reset a reused strip would start in its old fill colour.
    if (widget->testAttribute(Qt::WA_SetPalette))
        widget->setPalette(QPalette());
    return true;
}
