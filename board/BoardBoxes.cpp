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
    clear();
    for (int g = 1; g <= groups; ++g) {
        auto *strip = new QLabel(QStringLiteral("Gruppe %1").arg(g), m_content);
        strip->setObjectName(QStringLiteral("Strip%1").arg(g));
        strip->setFixedSize(GroupBoardRules::StripWidth, GroupBoardRules::StripHeight);
        strip->setAlignment(Qt::AlignCenter);
        strip->setFont(m_look.stripFont);
        strip->setAutoFillBackground(true);
        if (m_look.framedStrips)
            strip->setFrameShape(QFrame::Box);
        strip->installEventFilter(watcher);

        auto *list = new BoardList(m_handler, QStringLiteral("G%1").arg(g), m_content);
        list->setFixedSize(GroupBoardRules::ListWidth, GroupBoardRules::ListHeight);
        list->setFont(m_look.listFont);
        list->installEventFilter(watcher);
        list->viewport()->installEventFilter(watcher);

        m_strips.push_back(strip);
        m_lists.push_back(list);
        strip->show();
        list->show();
    }
}

void BoardBoxes::clear()
{
    for (BoardList *list : m_lists)
        dispose(list);
    for (QLabel *strip : m_strips)
        dispose(strip);
    m_lists.clear();
    m_strips.clear();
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
    if (--m_dragging > 0)
        return;
    m_dragging = 0;
    for (const QPointer<QWidget> &widget : std::as_const(m_kept))
        if (widget)
            widget->deleteLater();
    m_kept.clear();
}

void BoardBoxes::dispose(QWidget *widget)
{
    if (m_dragging > 0) {
        widget->hide();
        m_kept.append(widget);
    } else {
        delete widget;
    }
}
