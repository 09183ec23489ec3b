/*
 * Runs the board on which archers are dragged between the list of those without a group and one
 * box per group. The tournament file is the source: UpdateGruppen rebuilds all lists from it,
 * while moveArcher saves a single change first and then moves just that name. Forming by rules and
 * its undo write through the store, tell the station what changed and then rebuild. createBoxes
 * sets m_groups and m_boxes and must run before the lists are filled. Much of the mouse, wheel and
 * focus behaviour sits in eventFilter, which sees the events of the child widgets.
 */
#include "manager/groups/TGruppenFRM.h"

#include "board/BoardBoxes.h"
#include "manager/core/groups/GroupFormingStore.h"
#include "manager/core/groups/GroupFormingText.h"
#include "manager/core/groups/GroupPlacement.h"
#include "manager/groups/GroupFormingDialog.h"
#include "manager/link/StationLink.h"
#include "manager/session/Session.h"
#include "manager/store/ArcherOrder.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Look.h"
#include "manager/ui/MainServices.h"
#include "shared/GroupBoardRules.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

using namespace GroupBoardRules;

namespace {

QFont arialPoints(int points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// A label paints its Window colour only with autoFillBackground on, so the caller has to switch
// that on as well.
void setColours(QWidget *w, const QColor &background, const QColor &text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

// Rows of a fixed height, whatever the font.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height is replaced; the width still follows the text.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

} // namespace

TGruppenFRM::TGruppenFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Gruppen, services, parent)
{
    setFont(Look::arial(13));
    buildControls();
    createBoxes();
    // With this as the context the connection ends with the window. A hidden board skips the
    // rebuild; FormActivate makes up for it.
    connect(&session.link(), &StationLink::groupsChanged, this, [this] {
        if (isVisible())
            UpdateGruppen();
    });
    UpdateGruppen();
}

TGruppenFRM::~TGruppenFRM()
{
    // The boxes go with their content widget; nothing may be kept for a drag any more.
    m_boxes.reset();
}

// ---- controls ---------------------------------------------------------------------------------

void TGruppenFRM::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = Look::makeHeader(this, QStringLiteral("Gruppeneinteilung"));
    root->addWidget(Panel1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addLayout(body, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(202);
    auto *left = new QVBoxLayout(Panel2);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    Label43 = new QLabel(QStringLiteral("Ohne Gruppe:"), Panel2);
    Label43->setObjectName(QStringLiteral("Label43"));
    Label43->setFixedHeight(20);
    Label43->setAlignment(Qt::AlignCenter);
    Label43->setAutoFillBackground(true);
    Label43->setFont(Look::arial(16));
    setColours(Label43, QColor(0xA6, 0xCA, 0xF0), Qt::black);
    left->addWidget(Label43);

    // The list's name stands for "no group": moveArcher turns the object name of the target list
    // back into a group through GroupPlacement::listGroup.
    G = new BoardList(*this, GroupPlacement::listName(std::nullopt), Panel2);
    G->setFont(Look::arial(16));
    G->setItemDelegate(new RowHeightDelegate(18, G));
    QPalette pal = G->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    G->setPalette(pal);
    G->installEventFilter(this);
    left->addWidget(G, 1);
    GruppenBildenBTN = new QPushButton(QStringLiteral("Gruppen bilden…"), Panel2);
    GruppenBildenBTN->setObjectName(QStringLiteral("GruppenBildenBTN"));
    Look::setHint(GruppenBildenBTN,
                  QStringLiteral("Gruppen bilden|Die Gruppen nach Regeln bilden (Größe, Vereine, "
                                 "Bogenklassen, Familien)"));
    connect(GruppenBildenBTN, &QPushButton::clicked, this, &TGruppenFRM::GruppenBildenClick);
    left->addWidget(GruppenBildenBTN);
    RueckgaengigBTN = new QPushButton(QStringLiteral("Rückgängig"), Panel2);
    RueckgaengigBTN->setObjectName(QStringLiteral("RueckgaengigBTN"));
    Look::setHint(RueckgaengigBTN,
                  QStringLiteral("Rückgängig|Die Gruppen wie vor dem letzten „Gruppen bilden“"));
    connect(RueckgaengigBTN, &QPushButton::clicked, this, &TGruppenFRM::RueckgaengigClick);
    left->addWidget(RueckgaengigBTN);
    body->addWidget(Panel2);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->verticalScrollBar()->setSingleStep(144);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // FormResize sets the content's size itself from the extent of the boxes, so the scroll area
    // must not stretch it.
    ScrollBox1->setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ScrollBox1Content"));
    ScrollBox1->setWidget(m_content);
    // Both are watched because their events differ in use: Enter and Resize matter on the scroll
    // area itself, while the wheel over the free space reaches the viewport.
    ScrollBox1->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    body->addWidget(ScrollBox1, 1);
}

void TGruppenFRM::createBoxes()
{
    // The number of groups is read once; the settings that change it live in another window,
    // and opening that one closes this board.
    int groups = 0;
    if (TournamentFile *file = session().tournament()) {
        try {
            groups = file->settings().anzZiele;
        } catch (const StoreError &e) {
            showError(e.message());
        }
    }
    // Without a tournament, or when its settings cannot be read, this stays 0 and the board shows
    // only the left list. More targets than MaxGroups give MaxGroups boxes.
    m_groups = std::clamp(groups, 0, MaxGroups);
    m_boxes = std::make_unique<BoardBoxes>(
        *this, m_content, BoardBoxes::Look{arialPoints(12), arialPoints(12, true), false});
    m_boxes->create(m_groups, this);
    FormResize();
    ScrollBox1->verticalScrollBar()->setValue(0);
    ScrollBox1->horizontalScrollBar()->setValue(0);
}

bool TGruppenFRM::isGroupList(const QObject *object) const
{
    // m_boxes is null until createBoxes has run and again once the destructor has reset it, but
    // the event filter is installed earlier, so events may ask before there are boxes.
    return m_boxes && m_boxes->isGroupList(object);
}

// Groups count from 1 to m_groups, and the boxes must exist.
QListWidget *TGruppenFRM::groupList(int group) const
{
    return m_boxes->list(group);
}

bool TGruppenFRM::isBoardList(const QObject *object) const
{
    return object && (object == G || isGroupList(object));
}

// ---- lifecycle --------------------------------------------------------------------------------

void TGruppenFRM::FormShow()
{
    // The window always fills the work area; the boxes follow the width it got.
    FormResize();
}

void TGruppenFRM::FormActivate()
{
    UpdateGruppen();
}

// ---- content ----------------------------------------------------------------------------------

void TGruppenFRM::UpdateGruppen()
{
    // The archers are read before any list is cleared, so a store error leaves the board as it
    // was. Without a tournament the lists are simply emptied.
    QList<GroupPlacement::BoardArcher> archers;
    if (TournamentFile *file = session().tournament()) {
        try {
            archers = GroupPlacement::boardArchers(*file);
        } catch (const StoreError &e) {
            showError(e.message());
            return;
        }
    }

    G->clear();
    for (int i = 0; i < m_groups; ++i)
        groupList(i + 1)->clear();

    // The pointers lead into archers, which must not change until the names are added below.
    QList<const GroupPlacement::BoardArcher *> withoutGroup;
    for (const GroupPlacement::BoardArcher &a : archers) {
        // Archers for whom no box exists end up in the left list along with those who have no
        // group. Within a box the names keep the order in which boardArchers gives them.
        if (const std::optional<int> g = GroupPlacement::placedGroup(a.gruppe, m_groups))
            groupList(*g)->addItem(BoardList::makeItem(a.name, a.id));
        else
            withoutGroup << &a;
    }
    // Sorted once here rather than name by name; equal names keep their storage order.
    std::stable_sort(withoutGroup.begin(), withoutGroup.end(), [](const auto *a, const auto *b) {
        return ArcherOrders::compareNames(a->name, b->name) < 0;
    });
    for (const GroupPlacement::BoardArcher *a : withoutGroup)
        G->addItem(BoardList::makeItem(a->name, a->id));

    // The counts are taken from the lists, so these must be complete first; boardRebuilt likewise
    // comes last, when listeners find the finished board.
    updateCounts();
    updateUndo();
    emit boardRebuilt();
}

void TGruppenFRM::addName(QListWidget *list, QListWidgetItem *item)
{
    if (list != G) {
        list->addItem(item);
        return;
    }
    // "Ohne Gruppe" keeps German alphabetical order; a name goes after its equals.
    int low = 0;
    // Binary search for the first name greater than the new one. With Adam, Berg, Berg, Zorn and a
    // new Berg, mid 2 moves low to 3, mid 3 moves high to 3, and the name goes in at 3, behind
    // both equals. This needs the list sorted by the same comparison, as UpdateGruppen leaves it.
    int high = G->count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (ArcherOrders::compareNames(G->item(mid)->text(), item->text()) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    G->insertItem(low, item);
}

void TGruppenFRM::updateCounts()
{
    // The total covers the whole board: 5 names on the left and boxes of 4, 4 and 3 make 16.
    int total = G->count();
    for (int g = 1; g <= m_groups; ++g) {
        total += groupList(g)->count();
        m_boxes->showCount(g);
    }
    Label43->setText(GroupPlacement::noGroupCaption(G->count(), total));
}

void TGruppenFRM::updateUndo()
{
    // The groups to go back to are kept in the session and not in this window, so the button
    // follows the session's state.
    RueckgaengigBTN->setEnabled(!session().groupUndo().isEmpty());
}

// ---- forming groups by rules ------------------------------------------------------------------

void TGruppenFRM::GruppenBildenClick()
{
    TournamentFile *file = session().tournament();
    if (!file)
        return;
    GroupForming::Course course;
    QList<GroupForming::Entrant> entrants;
    try {
        // The dialog gets its own copies for the preview. Only its options are used afterwards;
        // formGroups lets the store form and write the groups from the file.
        course = GroupFormingStore::course(*file);
        entrants = GroupFormingStore::entrants(*file);
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // Each opening starts from the default options, not from those accepted last.
    GroupFormingDialog dialog(course, entrants, GroupForming::Options{}, this);
    if (dialog.exec() == QDialog::Accepted)
        formGroups(dialog.options());
}

// Returns true only when the groups were formed and written. No tournament, a store error or rules
// that cannot be met give false, the last two with a message.
bool TGruppenFRM::formGroups(const GroupForming::Options &options)
{
    TournamentFile *file = session().tournament();
    if (!file)
        return false;
    GroupFormingStore::Written written;
    try {
        written = GroupFormingStore::formAndWrite(*file, options);
    } catch (const StoreError &e) {
        showError(e.message());
        return false;
    }
    // Rules that yield no groups are reported in the result and not as an exception, so they need
    // a check of their own.
    if (!written.result.ok()) {
        showError(written.result.error);
        return false;
    }
    // Forming that changed nothing leaves the step back as it was.
    if (!written.before.isEmpty())
        session().groupUndo().keep(written.before);
    sendToStation(written.changed);
    UpdateGruppen();
    services().showStatusText(QStringLiteral("Gruppen gebildet: %1. %2.")
                                  .arg(GroupFormingText::sizes(written.result),
                                       GroupFormingText::quality(written.result.quality, options)));
    return true;
}

void TGruppenFRM::RueckgaengigClick()
{
    TournamentFile *file = session().tournament();
    GroupUndo &undo = session().groupUndo();
    if (!file || undo.isEmpty())
        return;
    QList<Archer> changed;
    try {
        changed = GroupFormingStore::restore(*file, undo.before());
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // Cleared only after restore has succeeded, so that a store error leaves the step available
    // for another try. It comes before UpdateGruppen, which disables the button through
    // updateUndo.
    undo.clear();
    sendToStation(changed);
    UpdateGruppen();
    services().showStatusText(QStringLiteral("Gruppen wie vor dem Bilden."));
}

// Without a connection the changes are not sent and not remembered here for later.
void TGruppenFRM::sendToStation(const QList<Archer> &archers)
{
    StationLink &link = session().link();
    if (!archers.isEmpty() && link.isConnected())
        link.sendArchers(archers);
}

// ---- drag and drop ----------------------------------------------------------------------------

bool TGruppenFRM::acceptsDrop(const BoardList *target, const QObject *source) const
{
    // Mind the order: BoardList passes the target first, the G methods take the source first.
    return GDragOver(source, target);
}

void TGruppenFRM::dropped(BoardList *target, QObject *source)
{
    GDragDrop(source, target);
}

void TGruppenFRM::dragStarted()
{
    m_boxes->dragStarted();
}

void TGruppenFRM::dragFinished()
{
    m_boxes->dragFinished();
}

// A drop needs two different lists of this board, so dropping a name on its own list does nothing.
// A null object is no board list.
bool TGruppenFRM::GDragOver(const QObject *source, const QObject *target) const
{
    return source != target && isBoardList(source) && isBoardList(target);
}

void TGruppenFRM::GDragDrop(QObject *source, QObject *target)
{
    // The check also makes the casts below valid, since isBoardList accepts only list widgets.
    if (!GDragOver(source, target))
        return;
    auto *from = static_cast<QListWidget *>(source);
    const QList<QListWidgetItem *> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    moveArcher(from, from->row(selected.first()), static_cast<QListWidget *>(target));
}

// Saves first, then tells the station, then moves the name. A store error returns before the lists
// are touched, so board and file do not drift apart.
bool TGruppenFRM::moveArcher(QListWidget *source, int row, QListWidget *target)
{
    if (!GDragOver(source, target) || row < 0 || row >= source->count())
        return false;
    // The ID, not the name, tells which archer was dragged: two archers may share a name.
    const ArcherId id = BoardList::archerId(source->item(row));
    const std::optional<int> group = GroupPlacement::listGroup(target->objectName());
    try {
        TournamentFile *file = session().tournament();
        // An archer deleted meanwhile only moves in the lists; the next rebuild drops him.
        if (const std::optional<Archer> archer = file ? file->archer(id) : std::nullopt) {
            // An empty group means "no group" in the file; the station is sent 0 for it.
            file->setGruppe(id, group);
            StationLink &link = session().link();
            if (link.isConnected())
                link.sendArcher(id, archer->name, group.value_or(0));
        }
    } catch (const StoreError &e) {
        // Nothing was saved: the name stays where the table has it.
        showError(e.message());
        return false;
    }
    // takeItem hands over the item itself, so its ID moves along with the name. A copy of the text
    // alone would lose track of the archer.
    addName(target, source->takeItem(row));
    // No neighbour inherits the selection: the next drag starts from what the user presses.
    source->clearSelection();
    source->setCurrentItem(nullptr);
    updateCounts();
    return true;
}

// ---- mouse, focus and layout ------------------------------------------------------------------

void TGruppenFRM::GMouseEnter()
{
    G->setFocus(Qt::MouseFocusReason);
}

void TGruppenFRM::ScrollBox1MouseEnter()
{
    // With the focus on the scroll area the wheel moves the board, not a single list.
    ScrollBox1->setFocus(Qt::MouseFocusReason);
}

void TGruppenFRM::ScrollBox1MouseWheel(int delta)
{
    // A purely sideways wheel movement has a vertical delta of 0 and must not discard the rest
    // collected so far.
    if (delta == 0)
        return;
    // One row of boxes per notch (120); finer wheels add up to a notch first.
    if ((delta > 0) != (m_wheelRest > 0))
        m_wheelRest = 0;
    // Three turns of 50 add up to 150: one step up, and 30 stays as the rest. A following -40
    // changes direction, so the 30 is dropped and the rest becomes -40. A negative delta moves the
    // board down, and -240 makes two steps.
    m_wheelRest += delta;
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    for (; m_wheelRest <= -120; m_wheelRest += 120)
        bar->setValue(bar->value() + WheelStep);
    for (; m_wheelRest >= 120; m_wheelRest -= 120)
        bar->setValue(bar->value() - WheelStep);
}

void TGruppenFRM::GruppeExit(QListWidget *list)
{
    list->clearSelection();
    list->setCurrentItem(nullptr);
}

void TGruppenFRM::FormResize()
{
    // The scroll area can be resized before the boxes exist.
    if (!m_boxes)
        return;
    const QRect extent = m_boxes->place(ScrollBox1->width());
    // The same margin right and below as the first box has left and above.
    const int margin = extent.isEmpty() ? 0 : extent.left();
    // QRect::right is the last pixel inside, hence the + 1. Boxes from 8 to 607 need 608 pixels,
    // and the margin of 8 makes the content 616 wide.
    m_content->resize(extent.right() + 1 + margin, extent.bottom() + 1 + margin);
}

bool TGruppenFRM::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Entering the viewport is left out, as the scroll area around it gets an Enter of its
        // own. Over the left list the focus goes to that list, so its wheel scrolls its own names.
        if (watched == G)
            GMouseEnter();
        else if (watched != ScrollBox1->viewport())
            ScrollBox1MouseEnter(); // the scroll area, a group list or a strip
        break;
    case QEvent::FocusOut: {
        // Switching to another program or a popup is no leaving of the list.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (isGroupList(watched) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            GruppeExit(static_cast<QListWidget *>(watched));
        break;
    }
    case QEvent::Wheel:
        // Over the boxes the wheel always moves the board, also over a list with a scroll bar.
        if (watched != G) {
            // Returning true ends the event here. Otherwise a list under the mouse would scroll
            // along with the board.
            ScrollBox1MouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true;
        }
        break;
    case QEvent::Resize:
        // Only the scroll area's own size counts, as the boxes are placed by its width. Resizes of
        // other watched widgets must not start the layout again.
        if (watched == ScrollBox1)
            FormResize();
        break;
    default:
        break;
    }
    return ChildWindow::eventFilter(watched, event);
}
