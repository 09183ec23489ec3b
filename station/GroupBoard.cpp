#include "station/GroupBoard.h"

#include "shared/GroupBoardRules.h"
#include "shared/sql/StoreError.h"
#include "station/GroupList.h"
#include "station/StationStore.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
constexpr int BoxFontPoints = 12;

// The window's face at the boxes' size.
QFont boxFont(const QWidget *board, bool bold)
{
    QFont font = board->font();
    font.setPointSize(BoxFontPoints);
    font.setBold(bold);
    return font;
}

} // namespace

GroupBoard::GroupBoard(StationStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("GruppeMenu"));
    QAction *lock = m_menu->addAction(QStringLiteral("Gruppe sperren"));
    lock->setObjectName(QStringLiteral("Gruppesperren1"));
    connect(lock, &QAction::triggered, this, &GroupBoard::Gruppesperren1Click);
    QAction *unlock = m_menu->addAction(QStringLiteral("Gruppe freigeben"));
    unlock->setObjectName(QStringLiteral("Gruppefreigeben1"));
    connect(unlock, &QAction::triggered, this, &GroupBoard::Gruppefreigeben1Click);
}

GroupBoard::~GroupBoard()
{
    delete m_menu;
}

void GroupBoard::setControls(const Controls &controls)
{
    m_c = controls;
    watchWheel(m_c.scrollBox->viewport());
    m_c.scrollBox->installEventFilter(this);
}

GroupList *GroupBoard::list(int group) const
{
    return group >= 1 && group <= StationRules::Slots ? m_lists[group - 1] : nullptr;
}

QLabel *GroupBoard::strip(int group) const
{
    return group >= 1 && group <= StationRules::Slots ? m_strips[group - 1] : nullptr;
}

void GroupBoard::GruppenCreate()
{
    freeSlots();
    const int shown = StationRules::shownGroups(m_groupCount);
    for (int g = 1; g <= shown; ++g) {
        auto *strip = new QLabel(QStringLiteral("Gruppe %1").arg(g), m_c.content);
        strip->setObjectName(QStringLiteral("Strip%1").arg(g));
        strip->setFixedSize(GroupBoardRules::StripWidth, GroupBoardRules::StripHeight);
        strip->setAlignment(Qt::AlignCenter);
        strip->setFont(boxFont(m_c.content, true));
        strip->setAutoFillBackground(true);
        strip->setFrameShape(QFrame::Box);
        watchWheel(strip);

        auto *list = new GroupList(this, QStringLiteral("G%1").arg(g), m_c.content);
        list->setFixedSize(GroupBoardRules::ListWidth, GroupBoardRules::ListHeight);
        list->setFont(boxFont(m_c.content, false));
        watchWheel(list->viewport());

        m_strips[g - 1] = strip;
        m_lists[g - 1] = list;
        strip->show();
        list->show();
    }
    if (m_c.note) {
        const QString note = StationRules::slotNote(m_groupCount);
        m_c.note->setText(note);
        m_c.note->setVisible(!note.isEmpty());
    }
    layoutBoxes();
    UpdateGruppen();
}

void GroupBoard::UpdateGruppen()
{
    const QList<StationStore::Row> rows = m_store.rows();
    const int shown = StationRules::shownGroups(m_groupCount);
    // Boxes removed while a group count is set: nothing of the board changes until the next
    // header record builds them again.
    for (int g = 1; g <= shown; ++g) {
        if (!m_lists[g - 1])
            return;
    }

    m_c.progress->setRange(0, std::max<int>(1, int(rows.size())));
    m_c.progress->setValue(0);
    int step = 0;
    auto addEntry = [&](GroupList *list, const StationStore::Row &row) {
        auto *item = new QListWidgetItem(row.name);
        item->setData(Qt::UserRole, row.id);
        list->addItem(item);
        m_c.progress->setValue(++step);
    };

    // One pass over the table, in table order, sorts every name into its list.
    std::vector<QList<const StationStore::Row *>> members(size_t(shown) + 1);
    for (const StationStore::Row &row : rows) {
        if (!row.gruppe)
            members[0].append(&row);
        else if (*row.gruppe >= 1 && *row.gruppe <= shown)
            members[size_t(*row.gruppe)].append(&row);
    }

    m_c.content->setUpdatesEnabled(false);
    for (int g = 1; g <= shown; ++g) {
        GroupList *list = m_lists[g - 1];
        list->clear();
        for (const StationStore::Row *row : members[size_t(g)])
            addEntry(list, *row);
        const GroupBoardRules::StripLook look = GroupBoardRules::fillColour(g, list->count());
        m_strips[g - 1]->setText(look.text);
        colourStrip(m_strips[g - 1], look.colour);
    }
    m_c.content->setUpdatesEnabled(true);

    m_c.noGroup->clear();
    for (const StationStore::Row *row : members[0])
        addEntry(m_c.noGroup, *row);
    m_c.heading->setText(
        QStringLiteral("Ohne Gruppe (%1 von %2)").arg(m_c.noGroup->count()).arg(rows.size()));
    m_c.progress->setValue(0);
}

void GroupBoard::Clear()
{
    freeSlots();
    m_c.noGroup->clear();
    m_c.heading->clear();
    if (m_c.note)
        m_c.note->hide();
    layoutBoxes();
}

void GroupBoard::layoutBoxes()
{
    if (!m_c.scrollBox)
        return;
    const int columns = GroupBoardRules::columnCount(m_c.scrollBox->width());
    QRect used;
    for (int i = 0; i < StationRules::Slots && m_lists[i]; ++i) {
        const GroupBoardRules::BoxGeometry box = GroupBoardRules::boxGeometry(i, columns);
        m_lists[i]->move(box.list.topLeft());
        m_strips[i]->move(box.strip.topLeft());
        used |= box.list;
    }
    // The scrolled content reaches to the last row of boxes and fills the visible area.
    const QSize visible = m_c.scrollBox->viewport()->size();
    const int width = std::max(visible.width(), used.isNull() ? 0 : used.right() + 5);
    const int height = std::max(visible.height(), used.isNull() ? 0 : used.bottom() + 5);
    m_c.content->resize(width, height);
}

bool GroupBoard::DrgOver(GroupList *target, QObject *source) const
{
    return source != target && qobject_cast<GroupList *>(source) != nullptr;
}

void GroupBoard::DrgDrop(GroupList *target, QObject *source)
{
    auto *from = qobject_cast<GroupList *>(source);
    const QListWidgetItem *entry = from && from != target ? from->selectedEntry() : nullptr;
    if (!entry)
        return;
    try {
        // The entry's ID, not its text: two archers may have one name.
        const std::optional<StationStore::Row> row = m_store.row(GroupList::archerId(entry));
        if (row) {
            const std::optional<int> gruppe = StationRules::groupOfListName(target->objectName());
            const StationRecord record = StationRecord::group(row->id, row->name, gruppe);
            m_store.setGruppe(row->id, gruppe);
            if (m_send)
                m_send(record);
        }
        UpdateGruppen();
    } catch (const StoreError &e) {
        report(e.message());
    }
}

void GroupBoard::showGruppeMenu(GroupList *list, const QPoint &globalPos)
{
    m_popup = list;
    // Not exec(): a header record may rebuild the boxes while the menu is open.
    m_menu->popup(globalPos);
}

void GroupBoard::Gruppesperren1Click()
{
    const std::optional<int> g =
        m_popup ? StationRules::groupOfListName(m_popup->objectName()) : std::nullopt;
    GroupList *target = g ? list(*g) : nullptr;
    if (!target)
        return;
    target->setDragOverHandler(false);
    target->setDragEnabled(false);
    colourList(target, Silver);
    colourStrip(strip(*g), Silver);
}

void GroupBoard::Gruppefreigeben1Click()
{
    const std::optional<int> g =
        m_popup ? StationRules::groupOfListName(m_popup->objectName()) : std::nullopt;
    GroupList *target = g ? list(*g) : nullptr;
    if (!target)
        return;
    target->setDragEnabled(true);
    target->setDragOverHandler(true);
    colourList(target, QApplication::palette().color(QPalette::Base));
    colourStrip(strip(*g), GroupBoardRules::fillColour(*g, target->count()).colour);
}

void GroupBoard::MouseEnter()
{
    m_c.scrollBox->setFocus(Qt::MouseFocusReason);
}

void GroupBoard::GMouseEnter()
{
    m_c.noGroup->setFocus(Qt::MouseFocusReason);
}

void GroupBoard::ScrollBox1MouseWheelDown()
{
    QScrollBar *bar = m_c.scrollBox->verticalScrollBar();
    bar->setValue(bar->value() + GroupBoardRules::WheelStep);
}

void GroupBoard::ScrollBox1MouseWheelUp()
{
    QScrollBar *bar = m_c.scrollBox->verticalScrollBar();
    bar->setValue(bar->value() - GroupBoardRules::WheelStep);
}

void GroupBoard::dragStarted()
{
    ++m_dragging;
}

void GroupBoard::dragFinished()
{
    if (--m_dragging > 0)
        return;
    for (const QPointer<QWidget> &widget : std::as_const(m_kept)) {
        if (widget)
            widget->deleteLater();
    }
    m_kept.clear();
}

bool GroupBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // The wheel scrolls the board over the boxes too, as the scroll area holds the focus.
        const int rows = m_wheel.add(static_cast<QWheelEvent *>(event)->angleDelta().y());
        for (int i = 0; i < rows; ++i)
            ScrollBox1MouseWheelDown();
        for (int i = 0; i > rows; --i)
            ScrollBox1MouseWheelUp();
        return true;
    }
    if (event->type() == QEvent::Enter)
        MouseEnter();
    // The viewport takes its new size after ScrollBox1 has taken its own.
    if (event->type() == QEvent::Resize && watched == m_c.scrollBox->viewport())
        layoutBoxes();
    return QObject::eventFilter(watched, event);
}

void GroupBoard::freeSlots()
{
    for (int i = 0; i < StationRules::Slots; ++i) {
        dispose(m_lists[i]);
        dispose(m_strips[i]);
        m_lists[i] = nullptr;
        m_strips[i] = nullptr;
    }
}

void GroupBoard::dispose(QWidget *widget)
{
    if (!widget)
        return;
    if (m_dragging > 0) {
        widget->hide();
        m_kept.append(widget);
    } else {
        delete widget;
    }
}

void GroupBoard::colourList(GroupList *list, const QColor &colour)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, colour);
    list->setPalette(palette);
}

void GroupBoard::colourStrip(QLabel *strip, const QColor &colour)
{
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(palette);
}

void GroupBoard::watchWheel(QWidget *widget)
{
    widget->installEventFilter(this);
}

void GroupBoard::report(const QString &message)
{
    if (m_error)
        m_error(message);
}
