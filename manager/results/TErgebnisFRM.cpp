/*
 * Runs the results window, where archers are listed by view, group and order and their day totals
 * are typed in. Activation reads the settings, rebuilds the group list and calls reload, which
 * fills the model and puts the cursor on an archer. Key presses reach handleKey first, which picks
 * out scans, Enter and jump letters and leaves the rest to the cell. A typed total goes through
 * the model's saver into the store, after which the archer's phone and card marks are refreshed.
 * The flags m_reloading, m_returning and m_rebuildingGroups hold handlers back while the window
 * itself changes rows, cursor or list.
 */
#include "manager/results/TErgebnisFRM.h"

#include "manager/core/registration/RegistrationRules.h"
#include "manager/core/results/DayTotals.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/results/PlausibilityGate.h"
#include "manager/results/PointsCellDelegate.h"
#include "manager/results/PointsGrid.h"
#include "manager/results/ResultsTableModel.h"
#include "manager/results/TRechnerFRM.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/GridLook.h"
#include "manager/ui/Look.h"
#include "manager/ui/MainServices.h"
#include "manager/ui/ScannerInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace ResultsRules;

namespace {

// The index of the group list at the last deactivation; it outlives the window.
int g_savedGroupIndex = -1;

// Starting widths indexed by column number, one for each of the ColumnCount columns. resizeEvent
// sets the name and Verein columns anew.
constexpr int kWidths[ColumnCount] = {180, 180, 70, 60, 50, 55, 55, 55, 55};
// The control width of 168 plus the panel layout's margin of 1 on either side.
constexpr int kPanelWidth = 170;
constexpr int kControlWidth = 168;
constexpr int kButtonHeight = 45;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isDayColumn(int column)
{
    return column == Tag1Column || column == Tag2Column;
}

// A button of the left panel whose caption wraps onto a second line. It takes no focus, so the
// keyboard stays in the grid.
QPushButton *panelButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(kControlWidth, kButtonHeight);
    // The button itself has no text, as the caption sits in a child label, so assistive tools need
    // the name set here.
    button->setAccessibleName(caption);
    button->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(caption, button);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // The label covers most of the button; mouse events have to pass through it to reach the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    return button;
}

QLabel *tealLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(Look::arial(13, true));
    label->setFixedWidth(kControlWidth);
    // A label does not fill its background by default, and the teal Window colour would not show.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

} // namespace

TErgebnisFRM::TErgebnisFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Ergebnis, services, parent)
{
    setFont(Look::arial(13));
    m_header = Look::makeHeader(this, m_view.headerText());
    // Clicks on the header, and on the panel below, come to eventFilter, which sends the focus
    // back to the grid.
    m_header->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    m_panel->setFixedWidth(kPanelWidth);
    m_panel->installEventFilter(this);
    QPushButton *alle = panelButton(m_panel, "Button1", QStringLiteral("Alle"));
    Look::setHint(alle, QStringLiteral("Alle Schützen"));
    QPushButton *inGruppen =
        panelButton(m_panel, "Button2", QStringLiteral("Alle in Gruppen eingeteilte Schützen"));
    QPushButton *ohnePunkte =
        panelButton(m_panel, "Button3", QStringLiteral("Nur Schützen ohne Punkte"));
    m_abweichung = panelButton(m_panel, "AbweichungBTN", QStringLiteral("Abweichung klären"));
    Look::setHint(m_abweichung, QStringLiteral("Handy und Karte weichen ab: einen Wert wählen"));
    // Stays hidden until updateDifferences or updateDifferencesOf finds a disagreement.
    m_abweichung->hide();
    QLabel *label = tealLabel(m_panel, QStringLiteral("Gruppe:"));
    m_gruppen = new QComboBox(m_panel);
    m_gruppen->setObjectName(QStringLiteral("Gruppen"));
    m_gruppen->setFixedWidth(kControlWidth);
    // Shown while the index is -1, so a list with no group chosen reads "Alle".
    m_gruppen->setPlaceholderText(QStringLiteral("Alle"));
    m_gruppen->setFocusPolicy(Qt::NoFocus);
    Look::setHint(m_gruppen, QStringLiteral("Gruppenauswahl"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(2);
    for (QWidget *w : std::initializer_list<QWidget *>{
             alle, inGruppen, ohnePunkte, label, m_gruppen, static_cast<QWidget *>(m_abweichung)})
        panelLayout->addWidget(w);
    panelLayout->addStretch(1);

    m_model = new ResultsTableModel(this);
    m_grid = new PointsGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    GridLook::apply(m_grid, services, [this](int row) { return statusOfRow(row); });
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, kWidths[c]);
    // The column stays in the model, so column numbers remain valid; only its display is switched
    // off.
    m_grid->setColumnHidden(KillColumn, true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // One delegate serves both day columns, so the calculator signal has to be connected only
    // once.
    auto *delegate = new PointsCellDelegate(kDayDigits, true, m_grid);
    m_grid->setItemDelegateForColumn(Tag1Column, delegate);
    m_grid->setItemDelegateForColumn(Tag2Column, delegate);
    m_grid->setKeyHandler([this](QKeyEvent *key) { return handleKey(key); });

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_panel);
    body->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(body, 1);

    // A typed day total is the paper card's: kept as such, with the phones' values beside it.
    m_model->setSaver([this](const ResultRow &row, int column) {
        const bool day2 = column == Tag2Column;
        // A StoreError thrown here passes through the lambda into the model's setData, which turns
        // it into saveFailed.
        const ResultRow stored = DayTotals::typeCardTotal(
            *tournament(), row.archer.id, day2 ? 2 : 1, day2 ? row.punkte2 : row.punkte1);
        // Runs before the model has put the new row in place; the model's dataChanged then
        // refreshes the status bar once more.
        updateDifferencesOf(row.archer.id);
        return stored;
    });
    connect(m_model, &ResultsTableModel::saveFailed, this, &TErgebnisFRM::showError);
    // An implausible total is asked about first; "Nein" gives it back to its cell.
    m_model->setAsk([this](const QString &why, int value) {
        return PlausibilityGate::askUser(this, why, value);
    });
    connect(m_model, &ResultsTableModel::refused, this,
            [this](ArcherId id, int column, const QString &text) {
                // Noted at once, because handleKey looks at m_refused right after its commit. The
                // return to the cell waits for the event loop, since the signal comes while the
                // editor's value is still being committed.
                m_refused = Refused{id, column, text};
                QTimer::singleShot(0, this, &TErgebnisFRM::returnToRefused);
            });
    // A stored value may be implausible: the status bar says why.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this] { GridLook::showCurrent(m_grid); });
    connect(delegate, &PointsCellDelegate::calculatorRequested, this,
            &TErgebnisFRM::Punkterechner1Click);
    // Has to come after setModel, which gives the view a new selection model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TErgebnisFRM::currentMoved);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TErgebnisFRM::DBGrid1TitleClick);
    connect(alle, &QPushButton::clicked, this, &TErgebnisFRM::Button1Click);
    connect(inGruppen, &QPushButton::clicked, this, &TErgebnisFRM::Button2Click);
    connect(ohnePunkte, &QPushButton::clicked, this, &TErgebnisFRM::Button3Click);
    connect(m_abweichung, &QPushButton::clicked, this, &TErgebnisFRM::AbweichungClick);
    connect(m_gruppen, &QComboBox::activated, this, &TErgebnisFRM::GruppenChange);
    // The scanner outlives this window; Qt drops the connection when the window is destroyed.
    connect(&scanner(), &ScannerInput::scanned, this, &TErgebnisFRM::finishScan);
}

TErgebnisFRM::~TErgebnisFRM() = default;

TournamentFile *TErgebnisFRM::tournament() const
{
    return session().tournament();
}

TRechnerFRM &TErgebnisFRM::calculator(QWidget *mainWindow)
{
    // The QPointer turns null when the main window deletes the dialog, and the next call builds a
    // new one. Otherwise one dialog is reused for each archer.
    static QPointer<TRechnerFRM> dialog;
    if (!dialog)
        dialog = new TRechnerFRM(mainWindow);
    return *dialog;
}

ScannerInput &TErgebnisFRM::scanner()
{
    // Lives as long as the program, so a scan begun survives the window.
    static ScannerInput *input =
        new ScannerInput(QCoreApplication::instance(), QStringLiteral("$/"));
    return *input;
}

std::optional<ArcherId> TErgebnisFRM::currentId() const
{
    // Without a current cell the row is -1, rowAt gives null and the result is empty.
    const ResultRow *r = m_model->rowAt(m_grid->currentIndex().row());
    return r ? std::optional(r->archer.id) : std::nullopt;
}

// ---- activation -------------------------------------------------------------------------------

void TErgebnisFRM::FormActivate()
{
    if (!tournament())
        return;
    try {
        // If the settings cannot be read, m_dauer and m_anzZiele keep their earlier values and the
        // activation goes on with them.
        const TournamentSettings s = tournament()->settings();
        m_dauer = s.dauer;
        m_anzZiele = s.anzZiele;
    } catch (const StoreError &e) {
        showError(e.message());
    }
    m_model->setAnzZiele(m_anzZiele);
    // Has to be done before reload: landingColumn asks whether "Tag 2" is hidden when it places
    // the cursor.
    m_grid->setColumnHidden(Tag2Column, m_dauer == 1);
    rebuildGroups();
    // Coming back from a message box or the calculator keeps the archer the user was on.
    reload(currentId());
}

void TErgebnisFRM::FormDeactivate()
{
    // Kept as a position in the list, not as a group number; rebuildGroups applies it to the new
    // entries.
    g_savedGroupIndex = m_gruppen->currentIndex();
}

void TErgebnisFRM::FormClose()
{
    // A value still in its cell is stored before the window goes.
    m_grid->commitCurrentEditor();
    services().showStatusText({});
}

void TErgebnisFRM::rebuildGroups()
{
    QStringList entries;
    try {
        entries = groupEntries(ResultsStore::groups(*tournament()));
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // Selecting the saved entry does not filter.
    m_rebuildingGroups = true;
    m_gruppen->clear();
    m_gruppen->addItems(entries);
    // A position past the end selects nothing: with 3 entries a saved 3 fails the test 3 < 3 and
    // becomes -1, while a saved 2 is taken.
    m_gruppen->setCurrentIndex(g_savedGroupIndex < entries.size() ? g_savedGroupIndex : -1);
    m_rebuildingGroups = false;
}

// ---- rows -------------------------------------------------------------------------------------

void TErgebnisFRM::reload(std::optional<ArcherId> keepId)
{
    // m_reloading turns away a nested reload, and pointsArrived as well, until the rows and the
    // cursor are settled.
    if (m_reloading || !tournament())
        return;
    m_reloading = true;
    // Must come before the rows are fetched: the value in the editor is stored first and so is
    // already contained in what is read.
    m_grid->closeCurrentEditor();
    QList<ResultRow> rows;
    try {
        rows = ResultsStore::rows(*tournament(), m_view.condition(m_dauer), m_model->order());
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // After a failed read `rows` is empty, so the grid is cleared instead of showing rows of the
    // former view. The order is passed back unchanged, so a sorting chosen by a header click
    // survives the reload.
    m_model->setRows(std::move(rows), m_model->order());
    // Comes before selectArcher, because landingColumn needs to know which days still wait for the
    // card.
    updateDifferences();
    // The view of archers without points stays in sight even when nobody is left in it.
    m_grid->setHidden(m_model->rowCount() == 0 && m_view.kind != ResultsView::Kind::OhnePunkte);
    const int row = keepId ? m_model->rowOf(*keepId) : -1;
    // An archer who is no longer listed, or none to keep, puts the cursor on the first row.
    selectArcher(row < 0 ? 0 : row);
    m_reloading = false;
}

void TErgebnisFRM::selectArcher(int row)
{
    // An empty list ends here even for row 0; only the status bar is brought up to date.
    if (row < 0 || row >= m_model->rowCount()) {
        GridLook::showCurrent(m_grid);
        return;
    }
    // The archer's days choose the column. With an unknown attendance code the cursor keeps its
    // present column, and without a current cell it goes to "Tag 1".
    const int column = landingColumn(row).value_or(
        m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : Tag1Column);
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_grid->scrollTo(m_grid->currentIndex());
    focusGrid();
    GridLook::showCurrent(m_grid);
}

void TErgebnisFRM::focusGrid()
{
    // With the grid hidden or empty there is no cell to type into, so the focus stays where it is.
    if (!m_grid->isHidden() && m_model->rowCount() > 0)
        m_grid->focusCurrentCell();
}

void TErgebnisFRM::currentMoved(const QModelIndex &current, const QModelIndex &)
{
    const ResultRow *r = m_model->rowAt(current.row());
    if (!r)
        return;
    // Only a move to another archer picks the cell by his days; a move within the row (Tab) or
    // the same archer in a new order keeps the column.
    if (m_cursorId == r->archer.id)
        return;
    // Set before the cursor is moved below: that move calls this method again, and the comparison
    // above then ends the inner call.
    m_cursorId = r->archer.id;
    setCaption(QString::number(r->archer.anwTage));
    // Must come before a landing column is chosen, as it updates the day cells the model falls
    // back on for an unknown attendance code.
    m_model->cursorMovedTo(current.row());
    // returnToRefused needs the cursor in the cell the value came from, so the choice by days is
    // left out.
    if (m_returning)
        return;
    if (const std::optional<int> column = landingColumn(current.row()))
        if (current.column() != *column)
            m_grid->setCurrentIndex(m_model->index(current.row(), *column));
}

std::optional<int> TErgebnisFRM::landingColumn(int row) const
{
    const ResultRow *r = m_model->rowAt(row);
    if (!r)
        return std::nullopt;
    // Days whose phone values wait for the card take part in the choice, so the result can change
    // when the status does.
    const std::optional<DayCells> cells =
        dayCellsFor(r->archer.anwTage, r->punkte1, m_model->awaitingCard(row));
    if (!cells)
        return std::nullopt;
    // In a one-day tournament "Tag 2" is hidden: the cursor never lands in it.
    if (cells->selectedColumn == Tag2Column && m_grid->isColumnHidden(Tag2Column))
        return Tag1Column;
    return cells->selectedColumn;
}

QString TErgebnisFRM::statusOfRow(int row) const
{
    const ResultRow *r = m_model->rowAt(row);
    if (!r)
        return {};
    QString text = GridLook::statusText(r->archer.name, r->archer.id);
    // Each difference is added, but only one implausibility: if both days are implausible, the
    // loop below returns with the reason for "Tag 1".
    for (const ScoreCheck::Difference &d : m_model->differences(row))
        text += QStringLiteral(" – ") + d.text();
    for (int column : {Tag1Column, Tag2Column})
        if (const std::optional<QString> why = m_model->implausibility(m_model->index(row, column)))
            return text + QStringLiteral(" – ") + *why;
    return text;
}

// ---- views ------------------------------------------------------------------------------------

void TErgebnisFRM::showView(const ResultsView &view)
{
    m_view = view;
    m_header->setText(view.headerText());
    // No archer is kept, so a change of view starts at its first row.
    reload(std::nullopt);
}

void TErgebnisFRM::Button1Click()
{
    // Setting the index in code does not emit activated, so GruppenChange is not called and the
    // view is loaded once.
    m_gruppen->setCurrentIndex(-1);
    showView(ResultsView::alle());
}

void TErgebnisFRM::Button2Click()
{
    m_gruppen->setCurrentIndex(-1);
    showView(ResultsView::inGruppen());
}

void TErgebnisFRM::Button3Click()
{
    showView(ResultsView::ohnePunkte());
}

void TErgebnisFRM::GruppenChange(int index)
{
    if (m_rebuildingGroups)
        return;
    // The group is read from the entry's text; an entry that yields no group leaves the view
    // unchanged.
    if (const std::optional<int> group = groupOfEntry(m_gruppen->itemText(index)))
        showView(ResultsView::ofGruppe(*group));
}

void TErgebnisFRM::DBGrid1TitleClick(int column)
{
    // A click on a column without an order of its own changes nothing, and the open editor stays
    // as it is.
    const std::optional<ArcherOrder> order = sortOrderForColumn(column);
    if (!order)
        return;
    // Commits the typed value first, so the copy of the rows taken below already contains it.
    m_grid->closeCurrentEditor();
    const std::optional<ArcherId> keep = currentId();
    QList<ResultRow> rows = m_model->rows();
    // Sorts the rows in memory without asking the store. Rows that compare equal keep their
    // previous relative order.
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow &a, const ResultRow &b) {
        return ArcherOrders::less(a.archer, b.archer, *order);
    });
    m_model->setRows(std::move(rows), *order);
    if (m_model->rowCount() == 0)
        return;
    // The archer is found again by id, since his row number changed with the sorting; -1 becomes
    // the first row.
    const int row = keep ? qMax(m_model->rowOf(*keep), 0) : 0;
    // "Tag 2" becomes the selected column; where it is hidden, "Tag 1".
    const int selected = m_grid->isColumnHidden(Tag2Column) ? Tag1Column : Tag2Column;
    m_grid->setCurrentIndex(m_model->index(row, selected));
    m_grid->scrollTo(m_grid->currentIndex());
    focusGrid();
    GridLook::showCurrent(m_grid);
}

// ---- keys -------------------------------------------------------------------------------------

bool TErgebnisFRM::handleKey(QKeyEvent *key)
{
    // A scanner types "$" (or "/"), the number and Enter: nothing of it reaches a cell.
    if (scanner().feed(key->key(), key->text()))
        return true;
    if (isEnter(key->key())) {
        const QModelIndex current = m_grid->currentIndex();
        // Ctrl+Enter presses the cell's ellipsis button, as in the grid of old.
        if (key->modifiers() & Qt::ControlModifier) {
            // The calculator opens only for a day cell that takes input. On other cells Ctrl+Enter
            // is still used up and does not move the cursor.
            if (isDayColumn(current.column()) && (m_model->flags(current) & Qt::ItemIsEditable))
                Punkterechner1Click(current);
            return true;
        }
        // A value refused before is settled by this commit; refused now, it stays in its cell.
        m_refused.reset();
        // The commit runs through the model's setData before it returns, so a refusal has already
        // filled m_refused when it is tested next.
        m_grid->commitCurrentEditor();
        if (m_refused)
            return true;
        // With 3 rows, Enter in row 1 goes on to row 2, as 2 < 3. In row 2 the test 3 < 3 fails
        // and goToRow(2) opens the editor in the same row.
        const int row = m_grid->currentIndex().row();
        if (row + 1 < m_model->rowCount())
            selectArcher(row + 1);
        else
            m_grid->goToRow(row); // no row is ever added below the last
        return true;
    }
    if (RegistrationRules::isJumpLetter(key->text())) {
        // The typed value is stored before the cursor leaves its row.
        m_grid->commitCurrentEditor();
        // Only the listed archers are candidates, so a letter never leads out of the current view.
        // When none is found the cursor stays, but the letter is used up all the same.
        QList<Archer> archers;
        archers.reserve(m_model->rowCount());
        for (const ResultRow &r : m_model->rows())
            archers << r.archer;
        if (const std::optional<ArcherId> id =
                RegistrationRules::nearestNameArcher(archers, key->text().toUpper()))
            selectArcher(m_model->rowOf(*id));
        return true;
    }
    // Digits and other editing keys get this far and go on to the cell editor or the grid.
    return false;
}

void TErgebnisFRM::finishScan(const QString &code)
{
    // The window may have gone while the scan ran; another desk's scan is not ours.
    if (!isVisible() || m_grid->isHidden())
        return;
    // Stores the open value before the cursor moves or a warning takes the focus.
    m_grid->commitCurrentEditor();
    const std::optional<ArcherId> id = scannedId(code);
    const int row = id ? m_model->rowOf(*id) : -1;
    // A code that yields no id and an archer outside the current view end in the same warning.
    if (row < 0) {
        Dialogs::warning(this, QStringLiteral("Warnung"),
                         QStringLiteral("Schütze nicht gefunden!"));
        focusGrid();
        return;
    }
    selectArcher(row);
    // Sets the column once more for a one-day tournament, also when selectArcher kept another
    // column because the attendance code is unknown.
    if (m_dauer == 1)
        m_grid->setCurrentIndex(m_model->index(row, Tag1Column));
}

void TErgebnisFRM::returnToRefused()
{
    // A later Enter clears m_refused before its commit, so a timer still pending from an earlier
    // refusal finds nothing to do.
    if (!m_refused)
        return;
    const Refused refused = *m_refused;
    // Cleared before the cursor moves, so that a new refusal noted during the move is not wiped
    // out.
    m_refused.reset();
    const int row = m_model->rowOf(refused.id);
    // If the archer is no longer listed or the grid is hidden, the refused text is dropped.
    if (row >= 0 && !m_grid->isHidden()) {
        // Back to the very cell, whatever cell the archer's days would choose.
        m_returning = true;
        m_grid->returnToCell(m_model->index(row, refused.column), refused.text);
        m_returning = false;
        GridLook::showCurrent(m_grid);
    }
    // Done even when the cell could not be reached, so the gate does not go on holding the refused
    // value.
    m_model->releaseRefused();
}

// ---- calculator -------------------------------------------------------------------------------

void TErgebnisFRM::Punkterechner1Click(const QModelIndex &index)
{
    const ResultRow *r = m_model->rowAt(index.row());
    if (!r || !tournament())
        return;
    // What the cell holds is stored before the calculator takes over.
    m_grid->commitCurrentEditor();
    // From here on the archer is followed by id, because the window may reload its rows when it
    // becomes active again after the dialog.
    const ArcherId id = r->archer.id;
    TRechnerFRM &rechner = calculator(window());
    rechner.setWindowTitle(QStringLiteral("Punkte ") + r->archer.name);
    try {
        // The clicked column decides the day the calculator opens on. If loading fails, the dialog
        // is not shown and the row stays as it is.
        rechner.load(*tournament(), id, m_anzZiele, index.column() == Tag2Column ? 2 : 1);
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // Blocks until the dialog is closed; takenOver and takenDays are read only after that.
    rechner.exec();
    QStringList replaced;
    try {
        // The six fields go into the row in one write; after "Abbrechen" the row stays as it is.
        // Only the days taken from the card change; the others keep their totals.
        if (rechner.takenOver())
            m_model->replaceRow(
                DayTotals::takeOverCard(*tournament(), id, rechner.takenDays(), &replaced));
    } catch (const StoreError &e) {
        showError(e.message());
    }
    if (const std::optional<ResultRow> stored = ResultsStore::row(*tournament(), id))
        m_model->replaceRow(*stored);
    updateDifferencesOf(id);
    // Looked up anew, since a reload during the dialog may have moved the archer or taken him out
    // of the list.
    const int row = m_model->rowOf(id);
    if (row >= 0)
        selectArcher(row);
    // A typed total the calculator's values took the place of is not replaced silently.
    if (!replaced.isEmpty())
        services().showStatusText(statusOfRow(row) + QStringLiteral(" – ") +
                                  replaced.join(QStringLiteral(", ")));
}

// ---- phone and card ----------------------------------------------------------------------------

void TErgebnisFRM::updateDifferences()
{
    QHash<ArcherId, ScoreCheck::ArcherStatus> status;
    try {
        if (tournament())
            status = ScoreCheck::statusByArcher(*tournament());
    } catch (const StoreError &) {
        // The marks only help; the grid stays usable without them.
    }
    // After a StoreError the status is empty, so old marks are removed instead of staying on as if
    // they were current.
    m_model->setStatus(std::move(status));
    m_abweichung->setVisible(m_model->hasDifferences());
    // setStatus sends no signal when nothing changed or no row is listed, so the status bar is
    // refreshed here in each case.
    GridLook::showCurrent(m_grid);
}

void TErgebnisFRM::updateDifferencesOf(ArcherId id)
{
    try {
        // If this read fails, the archer's former marks stay, unlike in updateDifferences, which
        // clears the marks of all archers.
        if (tournament())
            m_model->setStatusOf(id, ScoreCheck::statusOf(*tournament(), id));
    } catch (const StoreError &) {
        // As above: the marks only help.
    }
    m_abweichung->setVisible(m_model->hasDifferences());
    GridLook::showCurrent(m_grid);
}

void TErgebnisFRM::pointsArrived(const QList<ArcherId> &ids)
{
    if (!tournament() || m_reloading)
        return;
    for (const ArcherId id : ids) {
        // Points for archers outside the view have no row to refresh; the others are replaced
        // singly, without a reload, so the cursor stays on its archer.
        if (m_model->rowOf(id) < 0)
            continue;
        try {
            if (const std::optional<ResultRow> stored = ResultsStore::row(*tournament(), id))
                m_model->replaceRow(*stored);
        } catch (const StoreError &) {
            // Shown with the next reload; the grid stays as it is meanwhile.
            continue;
        }
        updateDifferencesOf(id);
    }
}

void TErgebnisFRM::AbweichungClick()
{
    const int row = m_grid->currentIndex().row();
    const QList<ScoreCheck::Difference> differences = m_model->differences(row);
    if (differences.isEmpty()) {
        // The button shows as soon as one archer has a difference, so the archer under the cursor
        // may well have none.
        services().showStatusText(QStringLiteral("Bei diesem Schützen stimmen Handy und Karte "
                                                 "überein."));
        return;
    }
    try {
        for (const ScoreCheck::Difference &d : differences) {
            // Each button names what it keeps; the card's total is the default.
            const int chosen = Dialogs::choice(this, QStringLiteral("Abweichung"),
                                               QStringLiteral("%1, Tag %2: %3.\nWelcher Wert gilt?")
                                                   .arg(m_model->rowAt(row)->archer.name)
                                                   .arg(d.day)
                                                   .arg(d.text()),
                                               {QStringLiteral("Handy: %1 übernehmen").arg(d.phone),
                                                QStringLiteral("Karte: %1 behalten").arg(d.card)},
                                               1);
            // A negative result means no button was chosen: this day and those after it stay
            // unsettled, while days settled earlier in the loop remain so.
            if (chosen < 0)
                break;
            // With phone 250 and card 248, the first button (0) settles the day on 250 and the
            // second (1) on 248.
            ScoreCheck::settle(*tournament(), d.archer, d.day, chosen == 0 ? d.phone : d.card);
        }
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // The list is not empty here, and its entries all come from the same row, so the first one
    // names the archer.
    const ArcherId id = differences.first().archer;
    if (const std::optional<ResultRow> stored = ResultsStore::row(*tournament(), id))
        m_model->replaceRow(*stored);
    updateDifferencesOf(id);
}

// ---- layout and focus -------------------------------------------------------------------------

void TErgebnisFRM::resizeEvent(QResizeEvent *event)
{
    ChildWindow::resizeEvent(event);
    // Only the name and Verein columns follow the window's width. A negative result for a narrow
    // window is raised to 0, as a column width cannot be negative.
    const Layout l = layoutFor(width());
    m_grid->setColumnWidth(NameColumn, qMax(l.nameColumn, 0));
    m_grid->setColumnWidth(VereinColumn, qMax(l.vereinColumn, 0));
}

void TErgebnisFRM::focusInEvent(QFocusEvent *event)
{
    ChildWindow::focusInEvent(event);
    // The window itself takes no typing, so the focus it receives is passed on to the current
    // cell.
    focusGrid();
}

void TErgebnisFRM::mousePressEvent(QMouseEvent *event)
{
    ChildWindow::mousePressEvent(event);
    focusGrid();
}

bool TErgebnisFRM::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the header or the left panel puts the focus into the grid.
    if (event->type() == QEvent::MouseButtonPress)
        focusGrid();
    // The filter only watches the click; whether the event is held back is left to the base class.
    return ChildWindow::eventFilter(watched, event);
}
