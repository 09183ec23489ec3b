/*
 * Runs the evaluation window: a side panel of commands beside a stack that holds the archers'
 * grid, the team grid and the print preview. showList() composes m_list, showRows() hands it to
 * the model, and UpdatePreview() builds the report pages anew. m_teams decides whether archers or
 * teams supply grid, pages and heading. A correction starts in startCorrection(), is stored by
 * commitCorrection() through the model's edited() signal and closes in endCorrection(), so the
 * commit must come before the end.
 */
#include "manager/evaluation/TAuswertungFRM.h"

#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/core/phone/ScoreCheck.h"
#include "manager/core/results/PointsValidator.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/evaluation/EvaluationModel.h"
#include "manager/evaluation/TeamModel.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/GridLook.h"
#include "manager/ui/Look.h"
#include "manager/ui/MainServices.h"
#include "manager/ui/PagePreview.h"
#include "manager/ui/PrinterSink.h"
#include "manager/ui/Printers.h"
#include "shared/FileNames.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace EvaluationRules;

namespace {

// Kept for the whole run of the program, across openings of the window.
int g_klasseIndex = -1;
// Like g_klasseIndex a position in its box, -1 for no choice. FormDeactivate() saves both and
// fillSelectors() puts them back.
int g_bogenIndex = -1;
// Follows the spin box and presets it when the next window is built.
int g_teamSize = TeamRanking::kDefaultSize;
// Empty until fillPrinters() has picked the default printer.
QString g_printer;
// The last missing logo said in the status bar: it is said once, not at every preview.
QString g_logoProblem;

constexpr int kPanelWidth = 168;

QLabel *separator(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QString(26, QLatin1Char('_')), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *heading(QWidget *parent, const char *name, const QString &text, bool teal)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (teal) {
        // A label does not paint its Window colour by itself; without this the teal would not be
        // seen.
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        label->setFont(Look::arial(13, true));
    }
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TAuswertungFRM::TAuswertungFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Auswertung, services, parent)
{
    setObjectName(QStringLiteral("TAuswertungFRM"));
    m_header = Look::makeHeader(this, title(QStringLiteral("Punkteübersicht"), false));
    // The progress bar lives inside the title bar and takes its full height.
    m_bar = new QProgressBar(m_header);
    m_bar->setObjectName(QStringLiteral("PBar"));
    m_bar->setTextVisible(false);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // The empty stretch and the bar share the header equally, which leaves the left half to the
    // title.
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_bar, 1);
    m_bar->hide();

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFixedWidth(kPanelWidth);
    auto *client = new QStackedWidget(this);
    m_client = client;
    client->setObjectName(QStringLiteral("Client"));
    m_grid = new QTableView(client);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_preview = new Print::PagePreview(client);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_teamGrid = new QTableView(client);
    m_teamGrid->setObjectName(QStringLiteral("MannschaftGrid"));
    // The first widget added becomes the stack's current one, so the window begins with the
    // archers' grid.
    client->addWidget(m_grid);
    client->addWidget(m_teamGrid);
    client->addWidget(m_preview);
    m_preview->hide();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(panel);
    body->addWidget(client, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(body, 1);

    // buildPanel() connects to m_preview and creates m_upDown, so it has to run after the stack is
    // filled and before the tab order is set.
    buildPanel(panel);
    buildGrid();
    // Tab runs down the side panel and on into the list.
    setTabOrder(m_upDown, m_grid);
    setTabOrder(m_grid, m_preview);

    // The window opens on the overview, without touching a place; activation reads it.
    m_list.setup = setupFor(Mode::Overview, session.tournamentName(), dauer(), {}, {});
    // A new window starts without a class or bow: the next Enter ranks every archer, not the
    // class chosen in an earlier window. Only switching away and back keeps the choice.
    g_klasseIndex = -1;
    g_bogenIndex = -1;
}

TAuswertungFRM::~TAuswertungFRM() = default;

void TAuswertungFRM::buildPanel(QWidget *panel)
{
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    QPushButton *b1 = button(panel, "Button1", QStringLiteral("Punkteübersicht"));
    connect(b1, &QPushButton::clicked, this, &TAuswertungFRM::Button1Click);
    v->addWidget(b1);
    v->addWidget(separator(panel, "Label1"));
    v->addWidget(heading(panel, "Label2", QStringLiteral("Auswerten:"), true));
    m_klasse = new QComboBox(panel);
    m_klasse->setObjectName(QStringLiteral("Klasse"));
    m_klasse->setPlaceholderText(QStringLiteral("Schützenklasse"));
    m_bogen = new QComboBox(panel);
    m_bogen->setObjectName(QStringLiteral("Bogen"));
    m_bogen->setPlaceholderText(QStringLiteral("Bogenklasse"));
    // Only a person's choice starts a ranking; restoring a selection does not.
    connect(m_klasse, &QComboBox::activated, this, &TAuswertungFRM::AuswertungChange);
    connect(m_bogen, &QComboBox::activated, this, &TAuswertungFRM::AuswertungChange);
    v->addWidget(m_klasse);
    v->addWidget(m_bogen);
    m_unplausibel = heading(panel, "Unplausibel", {}, false);
    m_unplausibel->setWordWrap(true);
    m_unplausibel->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_unplausibel->hide();
    v->addWidget(m_unplausibel);
    m_abweichung = heading(panel, "Abweichung", {}, false);
    m_abweichung->setWordWrap(true);
    m_abweichung->setStyleSheet(QStringLiteral("color: #A04000;"));
    m_abweichung->hide();
    v->addWidget(m_abweichung);
    m_button2 = button(panel, "Button2", QStringLiteral("Vorschau"));
    connect(m_button2, &QPushButton::clicked, this, &TAuswertungFRM::Button2Click);
    v->addWidget(m_button2);
    v->addWidget(separator(panel, "Label5"));
    v->addWidget(heading(panel, "Label4", QStringLiteral("Drucker"), true));
    m_drucker = new QComboBox(panel);
    m_drucker->setObjectName(QStringLiteral("Drucker"));
    m_drucker->setToolTip(QStringLiteral("Drucker"));
    connect(m_drucker, &QComboBox::activated, this, &TAuswertungFRM::DruckerChange);
    v->addWidget(m_drucker);
    QPushButton *drucken = button(panel, "Drucken", QStringLiteral("Drucken"));
    connect(drucken, &QPushButton::clicked, this, &TAuswertungFRM::DruckenClick);
    Look::addKey(drucken, {Look::kPrintKey}, Look::kPrintKeyName);
    v->addWidget(drucken);
    v->addWidget(separator(panel, "Label7"));
    v->addWidget(heading(panel, "Label6", QStringLiteral("Scheibenschoner:"), true));
    QPushButton *schoner = button(panel, "Scheibenschoner", QStringLiteral("Scheibenschonerliste"));
    connect(schoner, &QPushButton::clicked, this, &TAuswertungFRM::ScheibenschonerClick);
    v->addWidget(schoner);
    v->addWidget(separator(panel, "Label10"));
    v->addWidget(heading(panel, "Label11", QStringLiteral("Mannschaften:"), true));
    m_teamSize = new QSpinBox(panel);
    m_teamSize->setObjectName(QStringLiteral("Mannschaftsgroesse"));
    m_teamSize->setRange(TeamRanking::kMinSize, TeamRanking::kMaxSize);
    // Set before the signal is connected, so building the panel does not read a team list.
    m_teamSize->setValue(g_teamSize);
    m_teamSize->setPrefix(QStringLiteral("je "));
    m_teamSize->setSuffix(QStringLiteral(" Schützen"));
    m_teamSize->setToolTip(QStringLiteral("Wie viele der besten Schützen eines Vereins in einer "
                                          "Bogenklasse eine Mannschaft bilden"));
    connect(m_teamSize, &QSpinBox::valueChanged, this, [this](int size) {
        g_teamSize = size;
        // The size matters to the team list only, which is read again at once if it is showing.
        if (m_teams)
            MannschaftenClick();
    });
    v->addWidget(m_teamSize);
    QPushButton *teams = button(panel, "Mannschaften", QStringLiteral("Mannschaften"));
    connect(teams, &QPushButton::clicked, this, &TAuswertungFRM::MannschaftenClick);
    v->addWidget(teams);
    v->addStretch(1);

    // The page selector at the bottom, shown only with the preview.
    auto *pages = new QHBoxLayout;
    m_label8 = heading(panel, "Label8", QStringLiteral("Seite:"), false);
    m_edit1 = new QLineEdit(QStringLiteral("1"), panel);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setFocusPolicy(Qt::NoFocus); // only shows the page; the arrows beside it turn it
    m_edit1->setFixedWidth(32);
    m_upDown = new QScrollBar(Qt::Horizontal, panel);
    m_upDown->setObjectName(QStringLiteral("UpDown1"));
    m_upDown->setRange(1, 1);
    m_upDown->setPageStep(1);
    m_upDown->setFixedWidth(36);
    m_upDown->setFocusPolicy(Qt::TabFocus); // reached by Tab, the arrow keys turn the page
    connect(m_upDown, &QScrollBar::valueChanged, this, &TAuswertungFRM::UpDown1Changed);
    // Page Up and Page Down in the preview turn the page as well; the selector follows.
    connect(m_preview, &Print::PagePreview::pageChanged, this, [this](int number) {
        // Without the block, setValue() would run UpDown1Changed() and set the page in the preview
        // a second time. The page field is therefore filled here.
        QSignalBlocker block(m_upDown);
        m_upDown->setValue(number);
        m_edit1->setText(QString::number(number));
    });
    m_label9 = heading(panel, "Label9", QStringLiteral("von 1"), false);
    pages->addWidget(m_label8);
    pages->addWidget(m_edit1);
    pages->addWidget(m_upDown);
    pages->addWidget(m_label9);
    pages->addStretch(1);
    v->addLayout(pages);
    for (QWidget *w : {static_cast<QWidget *>(m_label8), static_cast<QWidget *>(m_edit1),
                       static_cast<QWidget *>(m_upDown), static_cast<QWidget *>(m_label9)})
        w->hide();
}

void TAuswertungFRM::buildGrid()
{
    m_model = new EvaluationModel(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens a cell. startCorrection() opens its editor directly, which needs no
    // trigger.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->verticalHeader()->setVisible(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < EvaluationModel::ColumnCount; ++c) {
        const int width = EvaluationModel::width(c);
        // Hides Verein and Wertung, whose width is 0. The model still supplies their values.
        m_grid->setColumnHidden(c, width == 0);
        if (width > 0)
            m_grid->setColumnWidth(c, width);
    }
    // showRows() shows it again for lists whose setup asks for places.
    m_grid->setColumnHidden(EvaluationModel::PlatzColumn, true);
    GridLook::apply(m_grid, services(), [this](int row) {
        const Archer *a = m_model->archerAt(row);
        return a ? GridLook::statusText(a->name, a->id) : QString();
    });
    connect(m_model, &EvaluationModel::edited, this, &TAuswertungFRM::correctionTyped);
    // A correction that moves to another archer is posted there, as leaving a record posts it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // Applies only when the row being corrected is the one left. enterPressed() and
                // the arrow keys end the correction before they move, so nothing is posted twice.
                if (m_editing.isValid() && m_editing.row() == previous.row()) {
                    commitCorrection();
                    endCorrection();
                }
            });

    m_teamModel = new TeamModel(this);
    m_teamGrid->setModel(m_teamModel);
    m_teamGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_teamGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_teamGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_teamGrid->verticalHeader()->setDefaultSectionSize(20);
    m_teamGrid->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < TeamModel::ColumnCount; ++c)
        if (TeamModel::width(c) > 0)
            m_teamGrid->setColumnWidth(c, TeamModel::width(c));
    GridLook::apply(m_teamGrid, services(), [](int) { return QString(); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_kills = m_popup->addAction(QStringLiteral("Killtreffer bearbeiten"));
    m_kills->setObjectName(QStringLiteral("Killsbearbeiten1"));
    m_p1 = m_popup->addAction(QStringLiteral("Punkte Tag 1 bearbeiten"));
    m_p1->setObjectName(QStringLiteral("P1"));
    m_p2 = m_popup->addAction(QStringLiteral("Punkte Tag 2 bearbeiten"));
    m_p2->setObjectName(QStringLiteral("P2"));
    connect(m_kills, &QAction::triggered, this,
            [this] { startCorrection(EvaluationModel::KillColumn); });
    connect(m_p1, &QAction::triggered, this,
            [this] { startCorrection(EvaluationModel::Punkte1Column); });
    connect(m_p2, &QAction::triggered, this,
            [this] { startCorrection(EvaluationModel::Punkte2Column); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Has to run before each opening, since the menu texts name the current archer.
        PopupMenu1Popup();
        m_popup->popup(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        PopupMenu1Popup();
        m_popup->popup(QCursor::pos());
    });
    // The menu key and Shift+F10 open the same menu below the current archer.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_grid);
    // Limits the key to the grid's own focus, so it does nothing while a cell editor is being
    // typed in.
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, &TAuswertungFRM::popupAtCurrentRow);
    // Lets eventFilter() see the grid's keys before the view handles them.
    m_grid->installEventFilter(this);
}

TournamentFile *TAuswertungFRM::tournament() const
{
    return session().tournament();
}

int TAuswertungFRM::dauer() const
{
    // Falls back to one day without a tournament or when its settings cannot be read. No message
    // is shown here, because callers use this only to arrange the window.
    try {
        return tournament() ? tournament()->settings().dauer : 1;
    } catch (const StoreError &) {
        return 1;
    }
}

Selector TAuswertungFRM::selector(QComboBox *box) const
{
    // The index is -1 and the text empty while nothing is chosen.
    return {box->currentIndex(), box->currentText()};
}

bool TAuswertungFRM::isPreviewShown() const
{
    // Asked of the stack, not of the widget: the answer holds while the window itself is hidden.
    return m_client->currentWidget() == m_preview;
}

void TAuswertungFRM::FormActivate()
{
    if (!tournament())
        return;
    fillPrinters();
    // Set at each activation, because the length of the tournament may have been changed elsewhere
    // in the meantime.
    m_grid->setColumnHidden(EvaluationModel::Punkte2Column, !showsDayTwo(dauer()));
    // Comes before any list is built, since a ranking takes class and bow from these boxes.
    fillSelectors();
    if (m_teams) {
        MannschaftenClick();
        return;
    }
    // A ranking is numbered again over its view; the other lists only show the file anew, so
    // that places are never numbered along names or the weakest results.
    if (mode() == Mode::Ranking) {
        UpdateRecords();
        return;
    }
    try {
        // If the read fails, m_list keeps its former rows and showRows() shows those again.
        m_list = ResultList::read(*tournament(), mode());
    } catch (const StoreError &e) {
        services().showError(this, e.message());
    }
    showRows();
}

void TAuswertungFRM::FormDeactivate()
{
    g_klasseIndex = m_klasse->currentIndex();
    g_bogenIndex = m_bogen->currentIndex();
}

void TAuswertungFRM::FormClose()
{
    // Button2Click() toggles, so it may be called only while the preview is open; otherwise
    // closing the window would open it.
    if (isPreviewShown())
        Button2Click();
}

void TAuswertungFRM::fillPrinters()
{
    const QStringList names = Print::Printers::names();
    // A remembered printer that is no longer installed gives way to the default one.
    if (g_printer.isEmpty() || !names.contains(g_printer))
        g_printer = Print::Printers::defaultName();
    QSignalBlocker block(m_drucker);
    m_drucker->clear();
    m_drucker->addItems(names);
    m_drucker->setCurrentIndex(names.indexOf(g_printer));
}

void TAuswertungFRM::DruckerChange()
{
    g_printer = m_drucker->currentText();
}

void TAuswertungFRM::fillSelectors()
{
    TournamentSettings settings;
    // If the settings cannot be read, both boxes keep the entries they had.
    try {
        settings = tournament()->settings();
    } catch (const StoreError &e) {
        services().showError(this, e.message());
        return;
    }
    const auto fill = [](QComboBox *box, const QStringList &entries, int index) {
        QSignalBlocker block(box);
        box->clear();
        box->addItems(selectorItems(entries));
        // A remembered position past the end of the new entries means no choice: index 5 in a box
        // of 4 entries becomes -1.
        box->setCurrentIndex(index < box->count() ? index : -1);
    };
    fill(m_bogen, settings.bogen, g_bogenIndex);
    fill(m_klasse, settings.klassen, g_klasseIndex);
}

// Answers false without a tournament or after a StoreError. In both cases m_list keeps its former
// content, since compose() is assigned only when it succeeds.
bool TAuswertungFRM::showList(Mode mode)
{
    if (!tournament())
        return false;
    m_teams = false;
    // An open preview stays in front, and the list is exchanged behind it.
    if (!isPreviewShown())
        m_client->setCurrentWidget(m_grid);
    // The Schoner list does without the progress bar, and its grid stays visible while it is read.
    const bool walks = mode != Mode::Schoner;
    if (walks) {
        m_grid->hide();
        m_bar->setValue(1);
        m_bar->show();
    }
    // Repaints in steps of total / 50: 500 archers repaint at every tenth one. For fewer than 50
    // the division gives 0, and qMax() raises it to 1 so that the remainder can be taken. The last
    // call always paints, so the bar ends full.
    const auto progress = [this](int done, int total) {
        m_bar->setMaximum(total);
        // Painted now: the walk does not return to the event loop before it ends.
        if (done == total || done % qMax(1, total / 50) == 0) {
            m_bar->setValue(done);
            m_bar->repaint();
        }
    };
    bool ok = true;
    try {
        m_list = ResultList::compose(*tournament(), mode, selector(m_klasse), selector(m_bogen),
                                     progress);
    } catch (const StoreError &e) {
        ok = false;
        services().showError(this, e.message());
    }
    m_bar->hide();
    // Shown behind the preview's back, the grid would lie over it. When the preview closes, the
    // stack shows the grid itself.
    if (!isPreviewShown())
        m_grid->show();
    showRows();
    noteImplausible(m_list.rows);
    return ok;
}

void TAuswertungFRM::showRows()
{
    // Has to come first: the model's reset clears the current cell, which is set to the first row
    // below.
    m_model->setArchers(m_list.rows);
    m_grid->setColumnHidden(EvaluationModel::PlatzColumn, !m_list.setup.platzColumn);
    if (m_list.setup.platzColumn)
        m_grid->setColumnWidth(EvaluationModel::PlatzColumn, EvaluationModel::width(0));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, EvaluationModel::NameColumn));
    GridLook::showCurrent(m_grid);
    updateTitle();
}

void TAuswertungFRM::updateTitle()
{
    // Depends on m_teams, m_list and the stack's current page, so it has to be called after any of
    // them changes.
    m_header->setText(
        title(m_teams ? QStringLiteral("Mannschaften") : m_list.setup.titleText, isPreviewShown()));
}

QWidget *TAuswertungFRM::listView() const
{
    // The page the stack returns to when the preview closes.
    return m_teams ? static_cast<QWidget *>(m_teamGrid) : m_grid;
}

void TAuswertungFRM::MannschaftenClick()
{
    if (!tournament())
        return;
    // Setting the index from code does not emit activated(), so clearing the boxes starts no
    // ranking.
    m_klasse->setCurrentIndex(-1);
    m_bogen->setCurrentIndex(-1);
    m_teams = true;
    if (!isPreviewShown())
        m_client->setCurrentWidget(m_teamGrid);
    try {
        // Read completely before setList() takes it. After an error the report keeps its former
        // teams, and those are shown below.
        m_teamReport.setList(TeamList::read(*tournament(), m_teamSize->value()));
    } catch (const StoreError &e) {
        services().showError(this, e.message());
    }
    // Grid and printout get their teams from the same report, so both show the same ones.
    m_teamModel->setTeams(m_teamReport.list().teams);
    // This note belongs to a list of archers and would be out of place beside teams.
    m_unplausibel->hide();
    updateTitle();
    UpdatePreview();
}

QList<Print::Page> TAuswertungFRM::reportPages() const
{
    return m_teams ? m_teamReport.pages() : m_report.pages();
}

QString TAuswertungFRM::reportHeading() const
{
    return m_teams ? m_teamReport.list().heading : m_list.setup.heading;
}

void TAuswertungFRM::noteImplausible(const QList<Archer> &rows)
{
    // The two checks catch their errors separately, so one that fails does not keep the other's
    // note from being shown.
    QStringList names;
    try {
        if (tournament())
            for (const Archer &a : EvaluationStore::implausible(*tournament(), rows))
                names << a.name;
    } catch (const StoreError &e) {
        services().showError(this, e.message());
    }
    const QString note = implausibleNote(names);
    m_unplausibel->setText(note);
    // The tooltip gives the names one to a line.
    m_unplausibel->setToolTip(names.join(QLatin1Char('\n')));
    // An empty note hides the label, so a result from an earlier list does not stay.
    m_unplausibel->setVisible(!note.isEmpty());
    // Before a ranking or a print: archers whose phone and card totals still disagree.
    QString differences;
    try {
        if (tournament())
            differences = ScoreCheck::openNote(int(ScoreCheck::openByArcher(*tournament()).size()));
    } catch (const StoreError &e) {
        services().showError(this, e.message());
    }
    m_abweichung->setText(differences);
    m_abweichung->setVisible(!differences.isEmpty());
    QStringList notes;
    for (const QString &n : {note, differences})
        if (!n.isEmpty())
            notes << n;
    // Without a note the status bar keeps whatever text it has.
    if (!notes.isEmpty())
        services().showStatusText(notes.join(QLatin1Char(' ')));
}

void TAuswertungFRM::UpdateRecords()
{
    showList(Mode::Ranking);
}

void TAuswertungFRM::Button1Click()
{
    // Cleared before showList(), which reads both boxes.
    m_klasse->setCurrentIndex(-1);
    m_bogen->setCurrentIndex(-1);
    showList(Mode::Overview);
    UpdatePreview();
}

void TAuswertungFRM::AuswertungChange()
{
    // Turns an open preview back to page 1 through the signal. UpdatePreview() blocks that signal
    // when it resets the selector.
    m_upDown->setValue(1);
    showList(Mode::Ranking);
    UpdatePreview();
}

void TAuswertungFRM::ScheibenschonerClick()
{
    m_klasse->setCurrentIndex(-1);
    m_bogen->setCurrentIndex(-1);
    showList(Mode::Schoner);
    UpdatePreview();
}

// Gives both reports the current look and fresh rows. Answers false when the file cannot be read:
// printing then stops, while the preview goes on with what the reports already hold.
bool TAuswertungFRM::prepareReport()
{
    // The report reads the rows when it is made: a correction saved since the last mode change
    // is previewed and printed.
    QString problem;
    const PrintLook look = PrintLookStore::load(&problem);
    // Set on both reports, so switching between archers and teams does not change the look.
    m_report.setLook(look);
    m_teamReport.setLook(look);
    if (!problem.isEmpty() && problem != g_logoProblem)
        services().showStatusText(problem);
    // Cleared again once the look loads without a problem, so a later failure is announced anew.
    g_logoProblem = problem;
    try {
        // The team report is read again only while it is showing.
        if (m_teams && tournament())
            m_teamReport.setList(TeamList::read(*tournament(), m_teamSize->value()));
        // asStored() needs a file; without a tournament the rows in memory are used.
        m_report.setList(tournament() ? m_list.asStored(*tournament()) : m_list);
    } catch (const StoreError &e) {
        services().showError(this, e.message());
        return false;
    }
    return true;
}

void TAuswertungFRM::UpdatePreview()
{
    prepareReport();
    m_preview->setPages(reportPages());
    // Even a report without pages counts as one, which keeps the selector's range valid and the
    // text at "von 1".
    const int count = qMax(1, m_preview->pageCount());
    m_label9->setText(QStringLiteral("von %1").arg(count));
    // Otherwise changing range or value could call UpDown1Changed() in the middle of the update.
    // The page field is set by hand for that reason.
    QSignalBlocker block(m_upDown);
    m_upDown->setRange(1, count);
    m_upDown->setValue(1);
    m_edit1->setText(QStringLiteral("1"));
    // Behind a list there is nothing to draw; the pages are set all the same.
    if (isPreviewShown())
        m_preview->render();
}

void TAuswertungFRM::UpDown1Changed(int position)
{
    m_edit1->setText(QString::number(position));
    // Page numbers count from 1 in the selector and are passed on unchanged.
    m_preview->setPageNumber(position);
}

void TAuswertungFRM::Button2Click()
{
    // Runs before the switch, so the pages are up to date when the preview appears. It also runs
    // when the preview is being closed.
    UpdatePreview();
    // Taken before the stack changes, because isPreviewShown() asks the stack. The lines below all
    // rely on the new state.
    const bool show = !isPreviewShown();
    for (QWidget *w : {static_cast<QWidget *>(m_label8), static_cast<QWidget *>(m_edit1),
                       static_cast<QWidget *>(m_upDown), static_cast<QWidget *>(m_label9)})
        w->setVisible(show);
    m_button2->setText(show ? QStringLiteral("Vorschau schließen") : QStringLiteral("Vorschau"));
    m_client->setCurrentWidget(show ? static_cast<QWidget *>(m_preview) : listView());
    updateTitle();
}

void TAuswertungFRM::DruckenClick()
{
    // Reads the rows once more, so a correction made since the last list is printed. After an
    // error nothing is printed.
    if (!prepareReport())
        return;
    // The note informs but does not stop the print. It is made from the rows just read, not from
    // those in the grid.
    if (!m_teams)
        noteImplausible(m_report.list().rows);
    const QString heading = reportHeading();
    const QString printer = g_printer.isEmpty() ? Print::Printers::defaultName() : g_printer;
    std::unique_ptr<Print::PrintSink> sink;
    // A PDF needs a file name first, proposed from the report's heading in the last PDF folder.
    if (Print::Printers::isPdf(printer)) {
        const TournamentFile *file = session().tournament();
        const QString path = Dialogs::saveOutputFileName(
            this, QStringLiteral("PDF-Datei speichern"),
            QDir(session().dialogFolder(DialogFolders::Kind::Pdf))
                .filePath(FileNames::fitted(heading, QStringLiteral("Ergebnisliste")) +
                          QStringLiteral(".pdf")),
            QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"),
            file ? file->path() : QString());
        // No name was chosen: nothing is written and the remembered folder stays.
        if (path.isEmpty())
            return;
        session().fileChosen(DialogFolders::Kind::Pdf, path);
        sink = std::make_unique<Print::PdfSink>(path, heading);
    } else {
        sink = std::make_unique<Print::PrinterSink>(printer, heading);
    }
    QString error;
    // finish() runs only after the pages went through. Whichever step fails leaves its reason in
    // `error`.
    if (!sink->printJob(reportPages(), 1, &error) || !sink->finish(&error))
        services().showError(this, error);
}

void TAuswertungFRM::PopupMenu1Popup()
{
    // Without a current cell the row is -1 and archerAt() gives null; the names stay empty and the
    // items are disabled below.
    const Archer *a = m_model->archerAt(m_grid->currentIndex().row());
    const QString name = a ? a->name : QString();
    m_kills->setText(QStringLiteral("Killtreffer von %1 bearbeiten").arg(name));
    m_p1->setText(QStringLiteral("Punkte Tag 1 von %1 bearbeiten").arg(name));
    m_p2->setText(QStringLiteral("Punkte Tag 2 von %1 bearbeiten").arg(name));
    // A day the tournament does not have cannot be corrected.
    m_p2->setVisible(showsDayTwo(dauer()));
    for (QAction *item : {m_kills, m_p1, m_p2})
        item->setEnabled(a != nullptr);
}

void TAuswertungFRM::popupAtCurrentRow()
{
    // The key does nothing during a correction, so the menu cannot start a second one over it.
    if (m_editing.isValid())
        return;
    PopupMenu1Popup();
    const QRect cell = m_grid->visualRect(m_grid->currentIndex());
    // Without a current cell the menu opens in the upper left corner of the list.
    const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
    m_popup->popup(m_grid->viewport()->mapToGlobal(at));
}

void TAuswertungFRM::startCorrection(int column)
{
    const int row = m_grid->currentIndex().row();
    // Without a current archer there is nothing to correct.
    if (row < 0)
        return;
    // m_editing holds one cell only, so a correction that is still open is closed first.
    endCorrection();
    // The model's setData() refuses any other column, so this must be set before a value is
    // committed.
    m_model->setEditableColumn(column);
    // Marks the single cell instead of the row; endCorrection() goes back to whole rows.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    const QModelIndex cell = m_model->index(row, column);
    m_grid->setCurrentIndex(cell);
    // The editor stays open until Enter, Escape or another archer ends the correction; Enter and
    // Escape are taken here before the delegate would commit or close on its own.
    m_editing = cell;
    m_grid->openPersistentEditor(cell);
    if (QWidget *editor = m_grid->indexWidget(cell)) {
        // Only a whole number gets in, as in the results desk's cells.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new PointsValidator(column == EvaluationModel::KillColumn
                                                       ? ResultsRules::kTargetDigits
                                                       : ResultsRules::kDayDigits,
                                                   line));
        // Qt asks the filter installed last first, so this one sees the keys before the delegate's
        // own filter does.
        editor->installEventFilter(this);
        editor->setFocus();
    }
}

void TAuswertungFRM::commitCorrection()
{
    if (!m_editing.isValid())
        return;
    // The delegate passes the editor's text to the model's setData(), which emits edited();
    // correctionTyped() then stores it. All of this is done when the call returns, so the editor
    // may be closed right after.
    if (QWidget *editor = m_grid->indexWidget(m_editing))
        m_grid->itemDelegateForIndex(m_editing)->setModelData(editor, m_model, m_editing);
}

// Closes the editor and puts the grid back to row selection, without committing the value itself.
// It may be called with no correction open, as startCorrection() does.
void TAuswertungFRM::endCorrection()
{
    if (m_editing.isValid())
        m_grid->closePersistentEditor(m_editing);
    m_editing = QPersistentModelIndex();
    // From here on the model takes no input and all cells are read-only again.
    m_model->setEditableColumn(-1);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Changing the behaviour does not extend the existing selection, so the row is selected anew.
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_grid->selectRow(current.row());
    m_grid->setFocus();
}

void TAuswertungFRM::correctionTyped(ArcherId id, int column, const QString &text)
{
    std::optional<qint64> value;
    // Blank text leaves `value` empty, which clears the stored value; " 12 " is read as 12.
    if (!text.trimmed().isEmpty()) {
        bool ok = false;
        value = text.trimmed().toLongLong(&ok);
        if (!ok)
            return; // not a number: the cell keeps its value
    }
    // Whatever is neither Kill nor Punkte1 is taken for Punkte2. startCorrection() is only ever
    // given these three columns.
    const EvaluationStore::Correction which =
        column == EvaluationModel::KillColumn      ? EvaluationStore::Correction::Kill
        : column == EvaluationModel::Punkte1Column ? EvaluationStore::Correction::Punkte1
                                                   : EvaluationStore::Correction::Punkte2;
    try {
        // The row shows what correct() read back from the file. Its place and position stay until
        // the next ranking. After an error the model is not touched and the old value remains.
        m_model->updateArcher(EvaluationStore::correct(*tournament(), id, which, value));
    } catch (const StoreError &e) {
        services().showError(this, e.message());
    }
}

void TAuswertungFRM::enterPressed()
{
    // Does nothing when no correction is open, so Enter on the plain grid goes straight to the
    // ranking. An open one has to be in the file before AuswertungChange() reads the rows from
    // there.
    commitCorrection();
    endCorrection();
    const int next = m_grid->currentIndex().row() + 1;
    // The last row has no next one.
    if (next < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(next, EvaluationModel::NameColumn));
    AuswertungChange();
}

bool TAuswertungFRM::eventFilter(QObject *watched, QEvent *event)
{
    // The editor is looked up for each event, because every correction has its own.
    if (m_editing.isValid() && watched == m_grid->indexWidget(m_editing) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed();
            // Answering true keeps the key from the editor and the delegate, which would otherwise
            // handle it a second time.
            return true;
        }
        // Closes without commitCorrection(), so Escape does not post the typed text here.
        if (key == Qt::Key_Escape) {
            endCorrection();
            return true;
        }
        // Up and Down leave the correction for the archer above or below, which posts it.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Worked out before endCorrection() clears m_editing. On the first or last row the
            // target lies outside the list: the value is still posted and the current archer
            // stays.
            const int row = m_editing.row() + (key == Qt::Key_Down ? 1 : -1);
            commitCorrection();
            endCorrection();
            if (row >= 0 && row < m_model->rowCount())
                m_grid->setCurrentIndex(m_model->index(row, EvaluationModel::NameColumn));
            return true;
        }
    }
    if (watched == m_grid) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Key_Return is the main key, Key_Enter the one on the number pad.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                enterPressed();
                return true;
            }
            if (key->key() == Qt::Key_Menu) {
                popupAtCurrentRow();
                return true;
            }
        } else if (event->type() == QEvent::Enter) {
            // An open correction keeps the focus (and its selected text) wherever the pointer
            // goes: the menu that opened it closes with the pointer over the grid.
            if (!m_editing.isValid() && !m_grid->hasFocus() &&
                m_grid->currentIndex().column() != EvaluationModel::KillColumn)
                m_grid->setFocus();
        }
    }
    // Events not taken above, from these or other watched objects, go on to the base class.
    return ChildWindow::eventFilter(watched, event);
}
