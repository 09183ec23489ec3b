/*
 * Runs the registration desk: a grid of archers above an entry panel that adds an archer or, while
 * m_editId is set, changes an existing one. Saving and deleting write to the tournament first and
 * only then tell the station, the model and the boxes, so a StoreError leaves the entry as it was.
 * FormShow prepares the boxes, and FormActivate loads the archers and refreshes the lists. Keys
 * for the entry controls pass through eventFilter, where the scanner sees them before the control
 * does; what nobody takes ends in keyPressEvent.
 */
#include "manager/registration/TAnmeldungFRM.h"

#include "manager/core/registration/RegistrationStore.h"
#include "manager/core/registration/StationSender.h"
#include "manager/registration/ArcherTableModel.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/GridLook.h"
#include "manager/ui/Look.h"
#include "manager/ui/MainServices.h"
#include "manager/ui/ScannerInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace RegistrationRules;

namespace {
using Look::arial;

constexpr int kGridWidths[ArcherTableModel::ColumnCount] = {250, 250, 100, 100, 70};
constexpr int kBoxTop = 30;
constexpr int kBoxHeight = 24;
constexpr int kTag1Top = 24;
constexpr int kTag2Top = 40;
constexpr int kButtonTop = 60;

// Qt tells the main Return key and the keypad's Enter apart; the desk treats them alike.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// German alphabetical order without regard to case, as the lists everywhere show.
void sortGerman(QStringList &items)
{
    // Entries that compare equal but are spelt differently keep the sequence they came in.
    std::stable_sort(items.begin(), items.end(), [](const QString &a, const QString &b) {
        return ArcherOrders::compareNames(a, b) < 0;
    });
}

} // namespace

TAnmeldungFRM::TAnmeldungFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Anmeldung, services, parent)
{
    setFont(arial(13));
    // The window owns this sender. m_sender only points to the one in use, which setStationSender
    // can replace.
    m_linkSender = std::make_unique<LinkSender>(session.link());
    m_sender = m_linkSender.get();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = Look::makeHeader(this, headerText(0));
    layout->addWidget(m_header);

    buildGrid();
    layout->addWidget(m_grid, 1);
    buildEntryPanel();
    layout->addWidget(m_panel);

    // The archers are loaded once the window is activated.
    applyDayBoxes(defaultDayBoxes(dauer()));
    applyLayout();
}

TAnmeldungFRM::~TAnmeldungFRM() = default;

// Created at the first call, so the application object must exist by then; it becomes the owner of
// the scanner.
ScannerInput &TAnmeldungFRM::scanner()
{
    // One for every desk the program opens: a scan begun in one desk ends in the next.
    static ScannerInput *input = new ScannerInput(QCoreApplication::instance());
    return *input;
}

void TAnmeldungFRM::buildGrid()
{
    m_model = new ArcherTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    // A row without an archer gives an empty status text.
    GridLook::apply(m_grid, services(), [this](int row) {
        const Archer *a = m_model->archerAt(row);
        return a ? GridLook::statusText(a->name, a->id) : QString();
    });
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    // The view must not sort by itself; a click on a title goes to DBGrid1TitleClick, which loads
    // the archers in the new order.
    m_grid->setSortingEnabled(false);
    // Tab moves on to the next control instead of the next cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Starting widths only: applyLayout sets the name and club columns again at every resize.
    for (int c = 0; c < ArcherTableModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, kGridWidths[c]);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->installEventFilter(this);

    connect(m_grid, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TAnmeldungFRM::DBGrid1TitleClick);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_bearbeiten = m_popup->addAction(QStringLiteral("Teilnehmer bearbeiten"));
    m_bearbeiten->setObjectName(QStringLiteral("Bearbeiten1"));
    m_lschen = m_popup->addAction(QStringLiteral("Teilnehmer löschen"));
    m_lschen->setObjectName(QStringLiteral("Lschen1"));
    connect(m_bearbeiten, &QAction::triggered, this, &TAnmeldungFRM::DBGrid1DblClick);
    connect(m_lschen, &QAction::triggered, this, &TAnmeldungFRM::LoeschenClick);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!currentArcher())
            return;
        // Puts the current archer's name into the menu entries before the menu opens.
        PopupMenu1Popup();
        // The position of this signal counts from the viewport, not from the grid with its header.
        m_popup->exec(m_grid->viewport()->mapToGlobal(pos));
    });
}

void TAnmeldungFRM::buildEntryPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    m_panel->setFixedHeight(99);
    // A plain child widget does not paint its background by itself; without this the palette
    // colour set below would not show.
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB)); // the work-space colour
    m_panel->setPalette(pal);

    const char *labels[] = {
        "Name:", "Verein:", "Schützenklasse:", "Bogenklasse:", "Angemeldet für:"};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(QString::fromUtf8(labels[i]), m_panel);
        m_labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }

    // Builds a line edit with completion and hands the list behind it back through `items`. The
    // box owns that list; fillSuggestions and addSuggestion change it later without touching the
    // completer.
    auto suggestBox = [this](const char *name, const QString &placeholder,
                             QStringListModel *&items) {
        auto *box = new QLineEdit(m_panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setPlaceholderText(placeholder);
        items = new QStringListModel(box);
        // Typed text is completed in the box itself from the known entries.
        auto *completer = new QCompleter(items, box);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        box->setCompleter(completer);
        // Installed after the completer so the scanner and the keys of the desk come first.
        box->installEventFilter(this);
        return box;
    };
    m_name = suggestBox("Name", QStringLiteral("Nach / Vorname"), m_nameItems);
    m_verein = suggestBox("Verein", QStringLiteral("Verein"), m_vereinItems);

    auto pickBox = [this](const char *name, const QString &placeholder) {
        auto *box = new QComboBox(m_panel);
        box->setObjectName(QString::fromLatin1(name));
        // A box that is not editable shows its placeholder while the index is -1, which is how the
        // desk represents "nothing chosen".
        box->setEditable(false);
        box->setPlaceholderText(placeholder);
        box->installEventFilter(this);
        return box;
    };
    m_klasse = pickBox("Klasse", QStringLiteral("Klasse"));
    m_bogen = pickBox("Bogen", QStringLiteral("Bogen"));

    auto dayBox = [this](const char *name, const QString &text) {
        auto *box = new QCheckBox(text, m_panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        box->installEventFilter(this);
        return box;
    };
    m_tag1 = dayBox("Tag1", QStringLiteral("Tag 1"));
    m_tag2 = dayBox("Tag2", QStringLiteral("Tag 2"));

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, m_panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(true); // Enter on a focused button presses that button
        b->installEventFilter(this);
        return b;
    };
    m_abbrechen = button("Abbrechen", QStringLiteral("Abbrechen"));
    m_loeschen = button("Loeschen", QStringLiteral("Löschen"));
    m_speichern = button("Speichern", QStringLiteral("Speichern"));
    // Both buttons belong to edit mode: DBGrid1DblClick shows them and toNewEntryMode hides them
    // again.
    m_abbrechen->hide();
    m_loeschen->hide();
    connect(m_abbrechen, &QPushButton::clicked, this, &TAnmeldungFRM::AbbrechenClick);
    connect(m_loeschen, &QPushButton::clicked, this, &TAnmeldungFRM::LoeschenClick);
    connect(m_speichern, &QPushButton::clicked, this, &TAnmeldungFRM::SpeichernClick);

    // Tab follows this chain; hidden or disabled controls are passed over.
    setTabOrder(m_name, m_verein);
    setTabOrder(m_verein, m_klasse);
    setTabOrder(m_klasse, m_bogen);
    setTabOrder(m_bogen, m_tag1);
    setTabOrder(m_tag1, m_tag2);
    setTabOrder(m_tag2, m_abbrechen);
    setTabOrder(m_abbrechen, m_loeschen);
    setTabOrder(m_loeschen, m_speichern);
}

// ---- layout -----------------------------------------------------------------------------------

void TAnmeldungFRM::resizeEvent(QResizeEvent *event)
{
    ChildWindow::resizeEvent(event);
    applyLayout();
}

// Places the panel's controls by hand, as the panel has no layout of its own. It depends on the
// window's width and on the number of days, so it runs after a change of either.
void TAnmeldungFRM::applyLayout()
{
    const Layout l = layoutFor(width());
    // In a very narrow window a computed width could fall below zero; qMax keeps it at 0.
    m_grid->setColumnWidth(ArcherTableModel::NameColumn, qMax(0, l.nameColumn));
    m_grid->setColumnWidth(ArcherTableModel::VereinColumn, qMax(0, l.vereinColumn));

    const int labelTop = 6, labelHeight = 17;
    m_name->setGeometry(l.nameLeft, kBoxTop, qMax(0, l.nameWidth), kBoxHeight);
    m_verein->setGeometry(l.vereinLeft, kBoxTop, qMax(0, l.vereinWidth), kBoxHeight);
    m_klasse->setGeometry(l.klasseLeft, kBoxTop, kBoxWidth, kBoxHeight);
    m_bogen->setGeometry(l.bogenLeft, kBoxTop, kBoxWidth, kBoxHeight);
    // Each label stands above its control and is as wide as the room up to the next one.
    const int labelLefts[] = {l.nameLeft, l.vereinLeft, l.klasseLeft, l.bogenLeft, l.tagLeft};
    // With the name box at 10 and the club box at 210 the first label is 197 wide, which leaves a
    // gap of 3.
    const int labelWidths[] = {l.vereinLeft - l.nameLeft - 3, l.klasseLeft - l.vereinLeft - 3,
                               kBoxWidth, kBoxWidth, kBoxWidth + 20};
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setGeometry(labelLefts[i], labelTop, qMax(0, labelWidths[i]), labelHeight);

    const bool oneDay = isOneDay(dauer());
    // A single day box stands at 33, nearly centred beside the 24 high boxes; with two days the
    // boxes stand at 24 and 40. Tag 2 is placed in either case, and applyDayBoxes decides whether
    // it shows.
    m_tag1->setGeometry(l.tagLeft, oneDay ? kBoxTop + 3 : kTag1Top, kBoxWidth, 17);
    m_tag2->setGeometry(l.tagLeft, kTag2Top, kBoxWidth, 17);
    m_abbrechen->setGeometry(l.abbrechenLeft, kButtonTop, kBoxWidth, 25);
    m_loeschen->setGeometry(l.loeschenLeft, kButtonTop, kBoxWidth, 25);
    m_speichern->setGeometry(l.speichernLeft, kButtonTop, kBoxWidth, 25);
}

// ---- data -------------------------------------------------------------------------------------

TournamentFile *TAnmeldungFRM::tournament() const
{
    return session().tournament();
}

// Falls back to two days when no tournament is open or its settings cannot be read, so the layout
// has a value to work with in either case.
int TAnmeldungFRM::dauer() const
{
    if (!tournament())
        return 2;
    try {
        return tournament()->settings().dauer;
    } catch (const StoreError &) {
        return 2; // the error is reported by whatever reads the settings next
    }
}

// The pointer leads into the model's list. Callers that go on to change or reload the model copy
// the archer or his id first.
const Archer *TAnmeldungFRM::currentArcher() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->archerAt(current.row()) : nullptr;
}

// Loads all archers again in the model's present order. The selection goes to `selectId` or,
// without one, to the archer selected before; if he is gone, the old row number is used.
void TAnmeldungFRM::reloadArchers(std::optional<ArcherId> selectId)
{
    if (!tournament())
        return;
    // Row and id are read before setArchers, because the model reset clears the current index.
    int row = m_grid->currentIndex().row();
    if (!selectId)
        if (const Archer *a = currentArcher())
            selectId = a->id;
    try {
        // The archers are read completely before the model is touched, so after an error the old
        // rows stay in the grid.
        m_model->setArchers(tournament()->archers(m_model->order()), m_model->order());
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    if (selectId && m_model->rowOf(*selectId) >= 0)
        row = m_model->rowOf(*selectId);
    // The list may have become shorter: old row 7 with five archers left becomes row 4. Without an
    // earlier selection -1 becomes 0, the first archer.
    selectRow(qBound(0, row, m_model->rowCount() - 1));
    updateHeader();
}

// A row outside the list leaves the selection alone and only refreshes what is shown about the
// current archer. Callers use this to pass on -1 from rowOf or from an empty grid.
void TAnmeldungFRM::selectRow(int row)
{
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, ArcherTableModel::NameColumn);
        // Sets the current index and the selected row together; currentArcher reads the former,
        // the user sees the latter.
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        m_grid->scrollTo(index);
    }
    // Also when the row stayed: its archer may be another one now, or none is left to name.
    GridLook::showCurrent(m_grid);
}

void TAnmeldungFRM::updateHeader()
{
    // The number of loaded rows stands in when there is no tournament or the count cannot be read.
    int count = m_model->rowCount();
    try {
        if (tournament())
            count = tournament()->archerCount();
    } catch (const StoreError &e) {
        showError(e.message());
    }
    m_header->setText(headerText(count));
}

// Rebuilds both suggestion lists from the pool in the configuration. After an error the lists are
// still set, with whatever was read before it.
void TAnmeldungFRM::fillSuggestions()
{
    QStringList names, clubs;
    try {
        names = session().config().poolNames();
        clubs = session().config().poolClubs();
    } catch (const StoreError &e) {
        showError(e.message());
    }
    names.removeDuplicates();
    clubs.erase(std::remove_if(clubs.begin(), clubs.end(),
                               [](const QString &c) { return c.trimmed().isEmpty(); }),
                clubs.end());
    // addSuggestion searches these lists by halves with the same comparison, so they must be
    // sorted by it.
    sortGerman(names);
    sortGerman(clubs);
    m_nameItems->setStringList(names);
    m_vereinItems->setStringList(clubs);
}

// Adds one entry at its sorted place, which spares reading the whole pool again after each save.
// Empty text is ignored.
void TAnmeldungFRM::addSuggestion(QStringListModel *model, const QString &text)
{
    if (text.isEmpty())
        return;
    QStringList items = model->stringList();
    const auto pos =
        std::lower_bound(items.begin(), items.end(), text, [](const QString &a, const QString &b) {
            return ArcherOrders::compareNames(a, b) < 0;
        });
    // Several entries can compare equal and still differ, for example in upper and lower case.
    // Only the identical text counts as already present, so the whole run of equals is checked.
    for (auto it = pos; it != items.end() && ArcherOrders::compareNames(*it, text) == 0; ++it)
        if (*it == text)
            return;
    const int row = int(pos - items.begin());
    model->insertRows(row, 1);
    model->setData(model->index(row), text);
}

QStringList TAnmeldungFRM::nameSuggestions() const
{
    return m_nameItems->stringList();
}

QStringList TAnmeldungFRM::vereinSuggestions() const
{
    return m_vereinItems->stringList();
}

// Refills class and bow from the tournament's settings. Without a tournament, or when reading
// fails, the lists come from default settings.
void TAnmeldungFRM::fillLists(bool keepSelection)
{
    TournamentSettings s;
    if (tournament()) {
        try {
            s = tournament()->settings();
        } catch (const StoreError &e) {
            showError(e.message());
        }
    }
    for (QComboBox *box : {m_bogen, m_klasse}) {
        // The text is remembered, not the index, since the same index may name another entry in
        // the new list.
        const QString chosen =
            keepSelection && box->currentIndex() >= 0 ? box->currentText() : QString();
        box->clear();
        box->addItems(box == m_bogen ? s.bogen : s.klassen);
        // findText gives -1 for an entry that is no longer offered, which leaves the box empty.
        box->setCurrentIndex(chosen.isEmpty() ? -1 : box->findText(chosen));
    }
}

// A hidden Tag 2 keeps its tick, and SpeichernClick reads it all the same, so both ticks are set
// here even for a single day.
void TAnmeldungFRM::applyDayBoxes(const DayBoxes &boxes)
{
    m_tag1->setChecked(boxes.tag1);
    m_tag2->setChecked(boxes.tag2);
    m_tag1->setEnabled(!boxes.oneDay);
    m_tag2->setVisible(!boxes.oneDay);
    // The place of Tag 1 depends on whether Tag 2 is shown beneath it.
    applyLayout();
}

// The given sender stays the property of the caller and must live as long as it is set here. Null
// returns to the window's own link sender.
void TAnmeldungFRM::setStationSender(StationSender *sender)
{
    m_sender = sender ? sender : m_linkSender.get();
}

// ---- show, activate, close --------------------------------------------------------------------

void TAnmeldungFRM::FormShow()
{
    fillSuggestions();
    // Without keepSelection this also clears the class and bow chosen earlier.
    fillLists();
    applyDayBoxes(defaultDayBoxes(dauer()));
    m_name->setFocus();
}

void TAnmeldungFRM::FormActivate()
{
    reloadArchers(std::nullopt);
    // A class and bow already chosen stay chosen when the desk comes back from a message box
    // (a refused save keeps the boxes' contents).
    fillLists(true);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    // Measured after the font change above, so the row height fits the font the grid has then.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
}

// ---- modes ------------------------------------------------------------------------------------

void TAnmeldungFRM::toNewEntryMode()
{
    // An empty m_editId makes the next save add an archer. Class and bow keep their choice for the
    // next entry; the day boxes are set by the callers, which know when the tournament's default
    // applies.
    m_editId.reset();
    m_speichern->setText(QStringLiteral("Speichern"));
    m_abbrechen->hide();
    m_loeschen->hide();
    m_name->clear();
    m_verein->clear();
    m_grid->setEnabled(true);
}

// Takes the current archer into the entry panel for editing, both on a double click and from the
// menu. An archer without a name is not opened.
void TAnmeldungFRM::DBGrid1DblClick()
{
    const Archer *current = currentArcher();
    if (!current || current->name.isEmpty())
        return;
    // A copy, because the pointer ends with the next reload of the model, and the calls below can
    // show an error box that leads to one.
    const Archer a = *current;
    m_editId = a.id;
    m_speichern->setText(QStringLiteral("Übernehmen"));
    m_loeschen->show();
    m_abbrechen->show();
    m_name->setText(a.name);
    m_verein->setText(a.verein);
    // While the grid is locked its current archer stays the one being edited, and LoeschenClick
    // relies on that.
    m_grid->setEnabled(false);
    fillSuggestions();
    // The lists have to be filled before an index in them can be chosen.
    fillLists();
    m_bogen->setCurrentIndex(indexFromLast(comboItems(m_bogen), a.bogen, true));
    m_klasse->setCurrentIndex(indexFromLast(comboItems(m_klasse), a.klasse, true));
    applyDayBoxes(dayBoxesFor(dauer(), a.anwTage));
    m_name->setFocus();
}

void TAnmeldungFRM::AbbrechenClick()
{
    if (!isEditMode())
        return;
    toNewEntryMode();
    updateHeader();
    applyDayBoxes(defaultDayBoxes(dauer()));
    m_name->setFocus();
}

// Checks the entry, stores it and prepares the desk for the next archer. Every early return leaves
// boxes and mode untouched, so the user can correct the entry and save again.
void TAnmeldungFRM::SpeichernClick()
{
    Entry entry;
    entry.name = m_name->text();
    entry.verein = m_verein->text();
    // With nothing chosen the field stays unset, which is different from an empty text.
    if (m_klasse->currentIndex() >= 0)
        entry.klasse = m_klasse->currentText();
    if (m_bogen->currentIndex() >= 0)
        entry.bogen = m_bogen->currentText();
    entry.tag1 = m_tag1->isChecked();
    entry.tag2 = m_tag2->isChecked();
    // The save below reads class, bow and attendance code without testing them, so
    // validationMessage has to refuse an entry that lacks one of these.
    if (const std::optional<QString> message = validationMessage(entry)) {
        Dialogs::error(this, QStringLiteral("Fehler"), *message);
        return;
    }
    if (!tournament())
        return;

    RegistrationStore::Saved saved;
    try {
        // m_editId decides between the two uses: empty adds an archer, set changes the one with
        // that id.
        saved = RegistrationStore::save(*tournament(), session().config(),
                                        {entry.name, entry.verein, *entry.klasse, *entry.bogen,
                                         *attendanceCode(entry.tag1, entry.tag2)},
                                        m_editId);
    } catch (const StoreError &e) {
        // Nothing was written; the boxes keep their contents for another try.
        showError(e.message());
        return;
    }

    // Sent only after the save has succeeded, and from the saved record, which carries the id a
    // new archer has just received.
    if (m_sender->isConnected())
        m_sender->sendArcher(saved.archer.id, saved.archer.name, saved.archer.gruppeOrZero());
    addSuggestion(m_nameItems, saved.archer.name);
    // A club of blanks only is turned into an empty text, which addSuggestion ignores.
    addSuggestion(m_vereinItems, entry.verein.trimmed().isEmpty() ? QString() : entry.verein);

    toNewEntryMode();
    // place also takes a changed archer out of his old row, so the row it returns is the one to
    // select.
    selectRow(m_model->place(saved.archer));
    updateHeader();
    applyDayBoxes(defaultDayBoxes(dauer()));
    m_name->setFocus();
    // The archer himself is stored in this case; only the pool was left alone, so a status text is
    // enough.
    if (saved.poolSkipped)
        services().showStatusText(
            QStringLiteral("Gespeichert; die Liste bekannter Schützen bleibt unverändert, weil "
                           "„%1“ nicht beschrieben werden kann.")
                .arg(session().config().db().path()));
}

// Serves the button in edit mode and the menu entry alike, and takes the archer from the grid, not
// from m_editId.
void TAnmeldungFRM::LoeschenClick()
{
    const Archer *current = currentArcher();
    if (!tournament() || !current)
        return;
    // Copied before the question, since the list can be reloaded while the box is open.
    const Archer a = *current;
    if (Dialogs::question(this, QStringLiteral("Löschen"),
                          QStringLiteral("Teilnehmer %1 wirklich löschen?").arg(a.name)) !=
        QMessageBox::Yes)
        return;
    try {
        tournament()->deleteArcher(a.id);
    } catch (const StoreError &e) {
        // The archer and his per-target rows are still all there.
        showError(e.message());
        return;
    }
    if (m_sender->isConnected())
        m_sender->sendDelete(a.id);

    // Remembered before the removal, which moves the current index.
    const int row = m_grid->currentIndex().row();
    toNewEntryMode();
    m_model->removeArcher(a.id);
    // The next archer moves up into the same row. After deleting row 9 of ten archers, row 8 is
    // selected; after the last archer the value is -1 and nothing is selected.
    selectRow(qMin(row, m_model->rowCount() - 1));
    updateHeader();
    applyDayBoxes(defaultDayBoxes(dauer()));
    fillSuggestions();
    // Unlike a save, a deletion also clears the class and bow boxes.
    fillLists();
    m_name->setFocus();
}

// ---- grid -------------------------------------------------------------------------------------

void TAnmeldungFRM::DBGrid1TitleClick(int column)
{
    // A column without an order of its own is ignored.
    const std::optional<ArcherOrder> order = ArcherTableModel::orderForColumn(column);
    if (!order || !tournament())
        return;
    const Archer *current = currentArcher();
    // The id is kept because setArchers replaces the list that `current` points into.
    const std::optional<ArcherId> id =
        current ? std::optional<ArcherId>(current->id) : std::nullopt;
    try {
        // The model remembers the order, so later reloads and place keep to it.
        m_model->setArchers(tournament()->archers(*order), *order);
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // The same archer stays selected in his new row; if none was selected, the first row is taken.
    selectRow(id ? m_model->rowOf(*id) : 0);
}

void TAnmeldungFRM::PopupMenu1Popup()
{
    const Archer *a = currentArcher();
    const QString name = a ? a->name : QString();
    m_bearbeiten->setText(name + QStringLiteral(" bearbeiten"));
    m_lschen->setText(name + QStringLiteral(" löschen"));
}

bool TAnmeldungFRM::jumpToLetter(const QString &letter)
{
    // Searches the loaded list, not the tournament, so a hit also has a row in the grid.
    const std::optional<ArcherId> id = nearestNameArcher(m_model->archers(), letter);
    if (!id)
        return false;
    selectRow(m_model->rowOf(*id));
    return true;
}

// ---- keys and focus ---------------------------------------------------------------------------

void TAnmeldungFRM::NameExit(QLineEdit *box)
{
    // Runs when the name or club box loses the focus: first the capitals of the box just left are
    // put right, then the pool is asked for the name.
    if (box == m_verein)
        m_verein->setText(capitalizeFirst(m_verein->text()));
    else
        m_name->setText(capitalizeName(m_name->text()));
    if (m_name->text().isEmpty())
        return;
    std::optional<PoolEntry> known;
    try {
        known = RegistrationStore::lookupPool(session().config(), m_name->text());
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    if (!known)
        return;
    // Only leaving the name box fills in the club. Leaving the club box must not replace what was
    // just typed there, though class and bow are filled in both cases.
    if (box == m_name)
        m_verein->setText(known->verein);
    // A class or bow this tournament does not offer leaves the box empty, so the next save
    // asks for it.
    m_bogen->setCurrentIndex(indexFromLast(comboItems(m_bogen), known->bogen, false));
    m_klasse->setCurrentIndex(indexFromLast(comboItems(m_klasse), known->klasse, false));
}

// Returns true when the key is used up and must not reach the control.
bool TAnmeldungFRM::handleEntryKey(QObject *watched, QKeyEvent *key)
{
    // The scanner comes first, so a key it claims does not end up as text in a box.
    if (scanner().feed(key->key(), key->text()))
        return true;
    if (watched != m_name && watched != m_verein)
        return false;
    // Empties both boxes and goes back to the name, but does not leave edit mode. As the key is
    // used up here, keyPressEvent does not cancel the edit as well.
    if (key->key() == Qt::Key_Escape) {
        m_name->clear();
        m_verein->clear();
        m_name->setFocus();
        return true;
    }
    if (isEnter(key->key())) {
        SpeichernClick();
        // Passing Enter on would let the line edit hand it up to keyPressEvent, which would save a
        // second time.
        return true;
    }
    return false;
}

bool TAnmeldungFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The letter moves the selection even if no archer fits; it is used up either way.
            if (isJumpLetter(key->text())) {
                jumpToLetter(key->text());
                return true;
            }
            // Other typed characters do nothing in the grid; navigation keys work as usual.
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return ChildWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Escape and Enter belong to the name boxes, not to any shortcut of the main window.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((watched == m_name || watched == m_verein) &&
            (key->key() == Qt::Key_Escape || isEnter(key->key()))) {
            // An accepted override makes Qt send the key as an ordinary KeyPress, which
            // handleEntryKey then receives.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (handleEntryKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusOut: {
        // A message box or menu taking the focus for a moment is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The event is not used up, so the box still handles losing the focus itself after
        // NameExit.
        if ((watched == m_name || watched == m_verein) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            NameExit(static_cast<QLineEdit *>(watched));
        break;
    }
    default:
        break;
    }
    return ChildWindow::eventFilter(watched, event);
}

// Receives the keys that the focused control has not used, for example Enter in the class or bow
// box.
void TAnmeldungFRM::keyPressEvent(QKeyEvent *event)
{
    // In the grid Enter does not save, since the focus there is on a listed archer and not on the
    // entry.
    if (isEnter(event->key()) && !m_grid->hasFocus()) {
        SpeichernClick();
        return;
    }
    // The cancel button is visible only in edit mode, so outside it Escape goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && m_abbrechen->isVisible()) {
        AbbrechenClick();
        return;
    }
    ChildWindow::keyPressEvent(event);
}
