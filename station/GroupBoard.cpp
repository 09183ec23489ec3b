#include "station/GroupBoard.h"

#include "shared/GroupBoardRules.h"
#include "shared/ProgressSteps.h"
#include "shared/sql/StoreError.h"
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
    m_boxes = std::make_unique<BoardBoxes>(*this, m_c.content, BoardBoxes::Look{});
    watchWheel(m_c.scrollBox->viewport());
    m_c.scrollBox->installEventFilter(this);
}

BoardList *GroupBoard::list(int group) const
{
    return m_boxes ? m_boxes->list(group) : nullptr;
}

QLabel *GroupBoard::strip(int group) const
{
    return m_boxes ? m_boxes->strip(group) : nullptr;
}

void GroupBoard::GruppenCreate()
{
    // A menu still open on a box of the board before acts on none of the new boxes.
    m_popup = nullptr;
    // The window's face as it is now, at the boxes' size.
    m_boxes->setLook({boxFont(m_c.content, false), boxFont(m_c.content, true), true});
    m_boxes->create(StationRules::shownGroups(m_groupCount), this);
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
    if (m_boxes->count() < shown)
        return;

    // The bar moves in steps one can see and is painted with the window's next paint: a
    // repaint of its own for every name took most of the time of a board of thousands.
    m_c.progress->setUpdatesEnabled(false);
    const int total = int(rows.size());
    m_c.progress->setRange(0, std::max(1, total));
    m_c.progress->setValue(0);
    int step = 0;
    auto addEntry = [&](BoardList *list, const StationStore::Row &row) {
        list->addItem(BoardList::makeItem(row.name, row.id));
        if (ProgressSteps::shows(++step, total))
            m_c.progress->setValue(step);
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
        BoardList *list = m_boxes->list(g);
        list->clear();
        for (const StationStore::Row *row : members[size_t(g)])
            addEntry(list, *row);
        m_boxes->showCount(g);
    }
    m_c.content->setUpdatesEnabled(true);

    m_c.noGroup->clear();
    for (const StationStore::Row *row : members[0])
        addEntry(m_c.noGroup, *row);
    m_c.heading->setText(
        QStringLiteral("Ohne Gruppe (%1 von %2)").arg(m_c.noGroup->count()).arg(rows.size()));
    m_c.progress->setValue(0);
    m_c.progress->setUpdatesEnabled(true);
}

void GroupBoard::Clear()
{
    m_popup = nullptr;
    if (m_boxes)
        m_boxes->clear();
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
    const QRect used = m_boxes->place(m_c.scrollBox->width());
    // The scrolled content reaches to the last row of boxes and fills the visible area.
    const QSize visible = m_c.scrollBox->viewport()->size();
    const int width = std::max(visible.width(), used.isNull() ? 0 : used.right() + 5);
    const int height = std::max(visible.height(), used.isNull() ? 0 : used.bottom() + 5);
    m_c.content->resize(width, height);
}

bool GroupBoard::DrgOver(const BoardList *target, const QObject *source) const
{
    return source != target && qobject_cast<const BoardList *>(source) != nullptr;
}

void GroupBoard::DrgDrop(BoardList *target, QObject *source)
{
    auto *from = qobject_cast<BoardList *>(source);
    const QListWidgetItem *entry = from && from != target ? from->selectedEntry() : nullptr;
    if (!entry)
        return;
    try {
        // The entry's ID, not its text: two archers may have one name.
        const std::optional<StationStore::Row> row = m_store.row(int(BoardList::archerId(entry)));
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

void GroupBoard::showGruppeMenu(BoardList *list, const QPoint &globalPos)
{
    m_popup = list;
    // Not exec(): a header record may rebuild the boxes while the menu is open.
    m_menu->popup(globalPos);
}

void GroupBoard::Gruppesperren1Click()
{
    const std::optional<int> g =
        m_popup ? StationRules::groupOfListName(m_popup->objectName()) : std::nullopt;
    BoardList *target = g ? list(*g) : nullptr;
    if (!target)
        return;
    target->setLocked(true);
    colourList(target, Silver);
    BoardBoxes::colourStrip(strip(*g), Silver);
}

void GroupBoard::Gruppefreigeben1Click()
{
    const std::optional<int> g =
        m_popup ? StationRules::groupOfListName(m_popup->objectName()) : std::nullopt;
    BoardList *target = g ? list(*g) : nullptr;
    if (!target)
        return;
    target->setLocked(false);
    colourList(target, QApplication::palette().color(QPalette::Base));
    BoardBoxes::colourStrip(strip(*g), GroupBoardRules::fillColour(*g, target->count()).colour);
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

bool GroupBoard::acceptsDrop(const BoardList *target, const QObject *source) const
{
    return DrgOver(target, source);
}

void GroupBoard::dropped(BoardList *target, QObject *source)
{
    DrgDrop(target, source);
}

void GroupBoard::dragStarted()
{
    if (m_boxes)
        m_boxes->dragStarted();
}

void GroupBoard::dragFinished()
{
    if (m_boxes)
        m_boxes->dragFinished();
}

void GroupBoard::entered(BoardList *list)
{
    if (list->objectName() == NoGroupName)
        GMouseEnter();
    else
        MouseEnter();
}

void GroupBoard::contextMenuRequested(BoardList *list, const QPoint &globalPos)
{
    if (list->objectName() != NoGroupName)
        showGruppeMenu(list, globalPos);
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

void GroupBoard::colourList(BoardList *list, const QColor &colour)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, colour);
    list->setPalette(palette);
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
