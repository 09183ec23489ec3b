/*
 * Runs the main window: it puts the function windows into the work area and keeps menus, buttons
 * and captions in step with the session. The constructor builds actions, menus, tool bar and panel
 * in that order, because later steps use the actions of earlier ones, and then connects the
 * session. From there the session's signals drive turnierOpened, turnierClosed and
 * applyFunctionButtons, while user commands go to the session or to ShowChildWindow. The caption
 * of m_turnierNeu is also state: ShowEinstellungen compares it to choose the flag for
 * loadSettingsWindow.
 */
#include "manager/main/TMainForm.h"

#include "manager/main/LiveControl.h"
#include "manager/main/PrintLookDialog.h"
#include "manager/main/SpreadsheetMenu.h"
#include "manager/main/TLiveFRM.h"

#include "manager/groups/TGruppenFRM.h"
#include "manager/link/StationLink.h"
#include "manager/main/ChildWindows.h"
#include "manager/main/FunctionButtons.h"
#include "manager/main/OnlineUpdate.h"
#include "manager/main/TAboutBox.h"
#include "manager/results/TErgebnisFRM.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/ChildWindow.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/Led.h"
#include "manager/ui/Look.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Look::arial;
using Look::setHint;

const QString kNeuesTurnier = QStringLiteral("Neues Turnier");
// ShowEinstellungen compares its caption with this exact text, so the button must be given this
// constant and not a variant of it.
const QString kTurniereinstellungen = QStringLiteral("Turniereinstellungen");
const QString kHintNew = QStringLiteral("Neues Turnier|Neues Turnier erstellen");
const QString kHintSettings = QStringLiteral("Einstellungen|Turniereinstellungen ändern");
// "Neues Turnier" / "Turniereinstellungen"; F3 to F7 go to the function buttons below it.
const QString kTurnierNeuKey = QStringLiteral("F2");

// The spare settings window is built this long after it was last needed: after the paint.
constexpr int kSpareDelayMs = 50;

// Panel rows below the function buttons: the separator, the network light, "Beenden".
constexpr int kLightTop = 359;
// The network label starts at 359 and is 16 high, so 359 + 16 = 375 is the first position below
// it.
constexpr int kEndeLeastTop = 375;

} // namespace

TMainForm::TMainForm(Session &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Korvane"));
    setFont(arial(13));
    setMinimumSize(800, 489);
    resize(932, 589);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
    setPalette(pal);

    buildActions();
    buildMenus();
    buildToolBar();
    buildPanel();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    m_about = new TAboutBox(this);
    connectSession();
    // The signals connected above tell only of later changes, so the state the session is in now
    // is shown by calling the matching handler directly.
    if (m_session.isOpen())
        turnierOpened();
    else
        turnierClosed();
}

TMainForm::~TMainForm()
{
    // The session outlives this window: nothing of it may call back into a half-destroyed one.
    m_session.disconnect(this);
    m_session.link().disconnect(this);
    // The windows are closed in the normal way first; whatever object still exists is then
    // deleted. This happens here because they were given this form as *this, and its members are
    // gone by the time Qt deletes child widgets.
    closeChildWindows();
    for (const QPointer<ChildWindow> &w : m_children)
        delete w.data();
    // The spare was created without a parent widget, so Qt's deletion of children would not reach
    // it.
    m_spareSettings.reset();
}

void TMainForm::connectSession()
{
    connect(&m_session, &Session::aboutToClose, this, &TMainForm::closeChildWindows);
    connect(&m_session, &Session::tournamentOpened, this, &TMainForm::turnierOpened);
    connect(&m_session, &Session::tournamentClosed, this, &TMainForm::turnierClosed);
    connect(&m_session, &Session::changed, this, &TMainForm::applyFunctionButtons);
    connect(&m_session, &Session::settingsSaved, this, &TMainForm::applyFunctionButtons);
    connect(&m_session, &Session::backupFailed, this, &TMainForm::showStatusText);
    connect(&m_session, &Session::transferRunningChanged, this, &TMainForm::applyFunctionButtons);
    connect(&m_session, &Session::storeFailed, this,
            [this](const QString &text) { showError(this, text); });

    StationLink &link = m_session.link();
    connect(&link, &StationLink::lightChanged, m_led,
            [this](StationLink::Light light) { m_led->setColor(Led::colourOf(light)); });
    connect(&link, &StationLink::progressChanged, m_fortschritt, [this](int value, int maximum) {
        // Painted with the window's next paint rather than at once, as setValue would.
        m_fortschritt->setUpdatesEnabled(false);
        // The range goes first, because QProgressBar ignores a value outside its current range:
        // with the initial 0 to 100, a value of 150 out of 200 would be dropped. A maximum of 0
        // turns the bar into a busy indicator.
        m_fortschritt->setRange(0, maximum);
        m_fortschritt->setValue(value);
        m_fortschritt->setUpdatesEnabled(true);
    });
    connect(&link, &StationLink::networkMenuChanged, this, &TMainForm::applyNetworkMenu);
    // The light and the menu may have changed before the connections were made, so both are
    // brought up to date once by hand.
    m_led->setColor(Led::colourOf(link.light()));
    applyNetworkMenu();
}

void TMainForm::buildActions()
{
    m_fileNew = new QAction(kNeuesTurnier, this);
    m_fileNew->setObjectName(QStringLiteral("FileNew1"));
    m_fileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_fileNew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    setHint(m_fileNew, kHintNew);
    // The caption is read when the action fires, not here: m_turnierNeu is created later, in
    // buildPanel, and its text changes when a tournament opens or closes.
    connect(m_fileNew, &QAction::triggered, this,
            [this] { ShowEinstellungen(m_turnierNeu->text()); });
    addAction(m_fileNew);

    m_fileOpen = new QAction(QStringLiteral("Turnier ö&ffnen"), this);
    m_fileOpen->setObjectName(QStringLiteral("FileOpen1"));
    m_fileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_fileOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    setHint(m_fileOpen, QStringLiteral("Öffnen|Turnier öffnen"));
    connect(m_fileOpen, &QAction::triggered, this, &TMainForm::FileOpen1Execute);
    addAction(m_fileOpen);

    m_fileExit = new QAction(QStringLiteral("&Beenden"), this);
    m_fileExit->setObjectName(QStringLiteral("FileExit1"));
    setHint(m_fileExit, QStringLiteral("Beenden|Programm beenden"));
    connect(m_fileExit, &QAction::triggered, this, [this] {
        SchliessenBTNClick();
        close();
    });
}

void TMainForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *datei = bar->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("File1"));
    datei->setStatusTip(QStringLiteral("Dateibefehle"));
    datei->addAction(m_fileNew);
    m_fileOpenItem = datei->addAction(m_fileOpen->text());
    m_fileOpenItem->setObjectName(QStringLiteral("FileOpenItem"));
    // The key is set here so that the menu displays it. If both actions answered to it in the same
    // window, Qt would treat the shortcut as ambiguous and trigger neither, hence the narrower
    // context below.
    m_fileOpenItem->setShortcut(m_fileOpen->shortcut());
    m_fileOpenItem->setShortcutContext(Qt::WidgetShortcut); // the shortcut belongs to FileOpen1
    setHint(m_fileOpenItem, QStringLiteral("Öffnen|Turnier öffnen"));
    connect(m_fileOpenItem, &QAction::triggered, m_fileOpen, &QAction::trigger);
    m_fileCloseItem = datei->addAction(QStringLiteral("Turnier &Schließen"));
    m_fileCloseItem->setObjectName(QStringLiteral("FileCloseItem"));
    setHint(m_fileCloseItem, QStringLiteral("Turnier Schließen|Aktuelles Turnier schließen"));
    connect(m_fileCloseItem, &QAction::triggered, this, &TMainForm::SchliessenBTNClick);
    datei->addSeparator();
    m_spreadsheets = new SpreadsheetMenu(m_session, *this, this, datei);
    datei->addSeparator();
    QAction *druckbild = datei->addAction(QStringLiteral("&Druckbild..."));
    druckbild->setObjectName(QStringLiteral("DruckbildItem"));
    setHint(druckbild, QStringLiteral("Druckbild|Vereinslogo und Fußzeile der Ausdrucke"));
    connect(druckbild, &QAction::triggered, this, [this] {
        PrintLookDialog dialog(this);
        dialog.exec();
    });
    datei->addSeparator();
    datei->addAction(m_fileExit);

    QMenu *bearbeiten = bar->addMenu(QStringLiteral("&Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("Edit1"));
    bearbeiten->setStatusTip(QStringLiteral("Anweisungen zur Bearbeitung"));
    struct EditDef {
        const char *name, *caption, *hint;
        QKeySequence::StandardKey key;
        QStyle::StandardPixmap icon;
    };
    // The order is fixed by editAction, which receives the index: 0 cuts, 1 copies and 2 pastes. A
    // new entry needs a branch there and a higher loop limit below.
    const EditDef edits[] = {
        {"EditCut1", "&Ausschneiden",
         "Ausschneiden|Markiertes Objekt in die Zwischenablage verschieben", QKeySequence::Cut,
         QStyle::SP_DialogDiscardButton},
        {"EditCopy1", "&Kopieren", "Kopieren|Markiertes Objekt in die Zwischenablage kopieren",
         QKeySequence::Copy, QStyle::SP_FileDialogDetailedView},
        {"EditPaste1", "&Einfügen", "Einfügen|Inhalt der Zwischenablage einfügen",
         QKeySequence::Paste, QStyle::SP_DialogApplyButton}};
    for (int i = 0; i < 3; ++i) {
        QAction *a = bearbeiten->addAction(QString::fromUtf8(edits[i].caption));
        a->setObjectName(QString::fromLatin1(edits[i].name));
        a->setShortcut(edits[i].key);
        // Edit fields handle their own shortcuts; the menu entry works on the focused one.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setIcon(style()->standardIcon(edits[i].icon));
        setHint(a, QString::fromUtf8(edits[i].hint));
        connect(a, &QAction::triggered, this, [this, i] { editAction(i); });
        m_editActions << a;
    }
    bearbeiten->addSeparator();
    m_gruppenBilden = bearbeiten->addAction(QStringLiteral("&Gruppen bilden…"));
    m_gruppenBilden->setObjectName(QStringLiteral("GruppenBilden1"));
    setHint(m_gruppenBilden, QStringLiteral("Gruppen bilden|Die Gruppen nach Regeln bilden"));
    // On the group board, where the groups it forms show at once.
    connect(m_gruppenBilden, &QAction::triggered, this, [this] {
        // An open board is used as it is, since ShowChildWindow would close it first and build
        // another. The slot is read again afterwards because ShowChildWindow fills it; if no board
        // is there, nothing more happens.
        if (!childWindow(ChildKind::Gruppen))
            ShowChildWindow(ChildKind::Gruppen);
        if (auto *board = qobject_cast<TGruppenFRM *>(childWindow(ChildKind::Gruppen)))
            board->GruppenBildenClick();
    });

    QMenu *fenster = bar->addMenu(QStringLiteral("&Fenster"));
    fenster->setObjectName(QStringLiteral("Window1"));
    fenster->setStatusTip(QStringLiteral("Fensterbezogene Anweisungen"));
    const char *windowActions[][2] = {{"WindowCascade1", "Ü&berlappend"},
                                      {"WindowTileHorizontal1", "Hori&zontal anordnen"},
                                      {"WindowTileVertical1", "&Vertikal anordnen"},
                                      {"WindowMinimizeAll1", "&Alle verkleinern"},
                                      {"WindowArrangeAll1", "Alle an&ordnen"}};
    for (const auto &w : windowActions) {
        QAction *a = fenster->addAction(QString::fromUtf8(w[1]));
        a->setObjectName(QString::fromLatin1(w[0]));
        a->setToolTip(a->text().remove(QLatin1Char('&')));
        a->setVisible(false);
        m_windowActions << a;
    }
    fenster->menuAction()->setVisible(false);

    m_netzwerk = bar->addMenu(QStringLiteral("Netzwerk"));
    m_netzwerk->setObjectName(QStringLiteral("Netzwerk1"));
    m_neuVerbinden = m_netzwerk->addAction(QStringLiteral("Neu verbinden"));
    m_neuVerbinden->setObjectName(QStringLiteral("NeuSzarten1"));
    connect(m_neuVerbinden, &QAction::triggered, &m_session.link(), &StationLink::NeuStarten1Click);
    // Owned by the main window, so it lives on when the TLiveFRM dialog, a local variable in the
    // handler below, is gone.
    m_live = new LiveControl(m_session, this);
    // Points from the groups' phones show in the results desk at once.
    connect(m_live, &LiveControl::pointsArrived, this, [this](const QList<ArcherId> &archers) {
        // Looked up at each arrival, because the results window comes and goes. With an empty slot
        // the cast gives null and the points are not passed on to a window.
        if (auto *results = qobject_cast<TErgebnisFRM *>(childWindow(ChildKind::Ergebnis)))
            results->pointsArrived(archers);
    });
    m_liveErgebnisse = m_netzwerk->addAction(QStringLiteral("Live-Ergebnisse im Netz…"));
    m_liveErgebnisse->setObjectName(QStringLiteral("LiveErgebnisse1"));
    connect(m_liveErgebnisse, &QAction::triggered, this, [this] {
        TLiveFRM dialog(*m_live, this);
        dialog.exec();
    });

    QMenu *hilfe = bar->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("Help1"));
    hilfe->setStatusTip(QStringLiteral("Hilfethemen"));
    QAction *about = hilfe->addAction(QStringLiteral("&Info..."));
    about->setObjectName(QStringLiteral("HelpAbout1"));
    about->setToolTip(QStringLiteral("Info"));
    connect(about, &QAction::triggered, this, [this] { m_about->exec(); });
    hilfe->addSeparator();
    QAction *updates = hilfe->addAction(QStringLiteral("Nach Updates suchen..."));
    updates->setObjectName(QStringLiteral("NachUpdatessuchen1"));

    m_updateMenu = bar->addMenu(QStringLiteral("Update vorhanden"));
    m_updateMenu->setObjectName(QStringLiteral("Updatevorhanden1"));
    QAction *start = m_updateMenu->addAction(QStringLiteral("Update starten"));
    start->setObjectName(QStringLiteral("Updatestarten1"));

    // The online update keeps the menu's visibility and answers both items.
    m_update = new OnlineUpdate(this, m_updateMenu);
    connect(updates, &QAction::triggered, m_update, &OnlineUpdate::NachUpdatessuchen1Click);
    connect(start, &QAction::triggered, m_update, &OnlineUpdate::Updatestarten1Click);
}

void TMainForm::buildToolBar()
{
    QToolBar *tb = addToolBar(QStringLiteral("ToolBar2"));
    tb->setObjectName(QStringLiteral("ToolBar2"));
    tb->setFixedHeight(30);
    tb->setMovable(false);
    tb->setIconSize(QSize(16, 16));
    // Copies icon, tool tip and status tip once; later changes to the action do not reach the
    // button. That is why turnierOpened and turnierClosed set the hint of m_toolNew themselves,
    // and applyFunctionButtons switches m_toolOpen separately.
    auto toolButton = [&](const char *name, QAction *action) {
        auto *b = new QToolButton(tb);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(action->icon());
        b->setToolTip(action->toolTip());
        b->setStatusTip(action->statusTip());
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        tb->addWidget(b);
        return b;
    };
    m_toolNew = toolButton("ToolButton9", m_fileNew);
    m_toolOpen = toolButton("ToolButton1", m_fileOpen);
    tb->addSeparator();
    tb->addActions(m_editActions);
    tb->addSeparator();
    // Cascade and the two tilings; minimising and arranging all stay in the menu.
    tb->addActions(m_windowActions.mid(0, 3));
}

void TMainForm::buildPanel()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_fortschritt = new QProgressBar(central);
    m_fortschritt->setObjectName(QStringLiteral("Fortschritt"));
    m_fortschritt->setFixedHeight(3);
    m_fortschritt->setTextVisible(false);
    m_fortschritt->setRange(0, 100);
    m_fortschritt->setValue(0);
    outer->addWidget(m_fortschritt);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);

    m_panel = new QWidget(central);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFixedWidth(182);
    m_panel->setFont(arial(16));
    row->addWidget(m_panel);

    m_childArea = new QWidget(central);
    m_childArea->setObjectName(QStringLiteral("ChildArea"));
    auto *childLayout = new QVBoxLayout(m_childArea);
    childLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_childArea, 1);
    setCentralWidget(central);

    // Places a button at a fixed spot in the panel, which has no layout. Buttons are 35 high and
    // the callers step y by 41, as in 6, 47, 88, which leaves gaps of 6 pixels.
    auto makeButton = [this](const char *name, const QString &text, int y) {
        auto *b = new QPushButton(text, m_panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(5, y, 164, 35);
        // Tab reaches the button but a click does not focus it, so clicking leaves the focus in
        // the field where the user was typing.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_turnierNeu = makeButton("TurnierNeuBTN", kNeuesTurnier, 6);
    connect(m_turnierNeu, &QPushButton::clicked, m_fileNew, &QAction::trigger);
    Look::addKey(m_turnierNeu, {QKeySequence(Qt::Key_F2)}, kTurnierNeuKey);
    m_oeffnen = makeButton("OeffnenBTN", m_fileOpen->text(), 47);
    setHint(m_oeffnen, QStringLiteral("Öffnen|Turnier öffnen"));
    connect(m_oeffnen, &QPushButton::clicked, m_fileOpen, &QAction::trigger);
    m_schliessen = makeButton("SchliessenBTN", QStringLiteral("Turnier &Schließen"), 88);
    setHint(m_schliessen, QStringLiteral("Turnier Schließen|Aktuelles Turnier schließen"));
    connect(m_schliessen, &QPushButton::clicked, this, &TMainForm::SchliessenBTNClick);

    auto makeLine = [this](const char *name, int y) {
        auto *l = new QLabel(QStringLiteral("_______________________"), m_panel);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(5, y, 172, 17);
    };
    makeLine("Label1", 120);

    struct Fn {
        QPushButton **member;
        const char *name, *text;
        int y;
        ChildKind kind;
        Qt::Key key;
    };
    // Each row names the field that receives the button, so the loop both creates the widget and
    // stores it. applyFunctionButtons uses these fields without a null check, so each of them must
    // be filled here.
    const Fn fns[] = {
        {&m_anmeldung, "AnmeldungBTN", "Anmeldung", 150, ChildKind::Anmeldung, Qt::Key_F3},
        {&m_gruppen, "GruppenBTN", "Gruppeneinteilung", 191, ChildKind::Gruppen, Qt::Key_F4},
        {&m_karten, "KartenBTN", "Schießkarten", 232, ChildKind::Karten, Qt::Key_F5},
        {&m_ergebnis, "ErgebnisBTN", "Ergebnisse", 273, ChildKind::Ergebnis, Qt::Key_F6},
        {&m_auswertung, "AuswertungBTN", "Auswertung", 314, ChildKind::Auswertung, Qt::Key_F7}};
    for (const Fn &fn : fns) {
        *fn.member = makeButton(fn.name, QString::fromUtf8(fn.text), fn.y);
        // Copied into a local so that the handler can capture it by value; the table itself is
        // gone when buildPanel returns.
        const ChildKind kind = fn.kind;
        connect(*fn.member, &QPushButton::clicked, this, [this, kind] { ShowChildWindow(kind); });
        const QKeySequence key(fn.key);
        Look::addKey(*fn.member, {key}, key.toString(QKeySequence::PortableText));
    }
    makeLine("Label2", 344);

    auto *label3 = new QLabel(QStringLiteral("Netzwerkstatus:"), m_panel);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setFont(arial(13));
    label3->setGeometry(8, kLightTop, 110, 16);
    m_led = new Led(m_panel);
    m_led->setObjectName(QStringLiteral("Led"));
    m_led->move(122, kLightTop + 1);
    m_led->setToolTip(QStringLiteral("Netzwerkstatus\nRot: Keine Verbindung\nGelb: "
                                     "Verbindungsversuch\nGrün: Verbindung hergestellt"));

    // The top of 400 holds only until placeEndeButton runs, at the first show and at each resize.
    m_ende = makeButton("EndeBTN", m_fileExit->text(), 400);
    setHint(m_ende, QStringLiteral("Beenden|Programm beenden"));
    connect(m_ende, &QPushButton::clicked, m_fileExit, &QAction::trigger);
}

// Works on the line edit that has the focus. Any other focused widget, or none at all, makes the
// command do nothing. The number is the position in the edits table of buildMenus.
void TMainForm::editAction(int which)
{
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!edit)
        return;
    if (which == 0)
        edit->cut();
    else if (which == 1)
        edit->copy();
    else
        edit->paste();
}

// ---- child windows ----------------------------------------------------------------------------

ChildWindow *TMainForm::childWindow(ChildKind kind) const
{
    return m_children[size_t(kind)];
}

// Returns the first filled slot in the order of ChildKind, or null when no function window is
// open.
ChildWindow *TMainForm::currentChild() const
{
    for (const QPointer<ChildWindow> &w : m_children)
        if (w)
            return w;
    return nullptr;
}

// Goes by index because closing a window can run the closed handler from ShowChildWindow, which
// clears slots while this loop is under way. Empty slots are skipped, so calling it with nothing
// open does no harm.
void TMainForm::closeChildWindows()
{
    for (int i = int(m_children.size()) - 1; i >= 0; --i)
        if (ChildWindow *w = m_children[size_t(i)])
            w->close();
}

// Puts a window of the given kind into the work area. Open windows are asked to close first, one
// of the same kind included, so a call normally ends with a newly made window. If the slot is
// still filled after that, the window in it is raised and no second one is created.
void TMainForm::ShowChildWindow(ChildKind kind)
{
    closeChildWindows();
    if (ChildWindow *existing = childWindow(kind)) {
        existing->raise();
        return;
    }
    ChildWindow *w = nullptr;
    // Settings windows are taken from the spare when there is one, which saves building it while
    // the user waits, and the next spare is scheduled at once. Without a spare, one is created
    // here like any other kind.
    if (kind == ChildKind::Einstellungen && m_spareSettings) {
        w = m_spareSettings.release(); // the work area's layout takes it in below
        prepareSpareSettings();
    } else {
        w = createChildWindow(m_session, *this, m_childArea, kind);
    }
    m_children[size_t(kind)] = w;
    // A QPointer clears itself only when the object is deleted. Clearing the slot on closed makes
    // childWindow report the window as gone right away, even if the object lives a little longer.
    connect(w, &ChildWindow::closed, this, [this](ChildWindow *closed) {
        for (auto &ref : m_children)
            if (ref == closed)
                ref = nullptr;
    });
    // Adding it to the layout makes the window a child of m_childArea. The spare, released above
    // and without a parent, gets its owner here.
    m_childArea->layout()->addWidget(w);
    w->show();
    w->setFocus();
}

void TMainForm::prepareSpareSettings()
{
    // Built once the window has been painted and the program waits; a window that is closing
    // builds none.
    QTimer::singleShot(kSpareDelayMs, this, [this] {
        // Checked when the timer fires, not when it is set: two calls within 50 ms queue two
        // timers, and the second one finds the spare already built.
        if (m_closed || m_spareSettings)
            return;
        m_spareSettings.reset(
            createChildWindow(m_session, *this, nullptr, ChildKind::Einstellungen));
    });
}

// Opens the settings window under the given caption. The caption also decides the flag for
// loadSettingsWindow: true for "Turniereinstellungen", false for "Neues Turnier". If no window
// ends up in the slot, nothing is loaded.
void TMainForm::ShowEinstellungen(const QString &caption)
{
    ShowChildWindow(ChildKind::Einstellungen);
    if (ChildWindow *w = childWindow(ChildKind::Einstellungen)) {
        w->setCaption(caption);
        loadSettingsWindow(w, caption == kTurniereinstellungen);
    }
}

// ---- services for the function windows --------------------------------------------------------

void TMainForm::showStatusText(const QString &text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void TMainForm::showError(QWidget *parent, const QString &text)
{
    // With a null parent the box is placed on the main window.
    Dialogs::error(parent ? parent : this, QStringLiteral("Korvane"), text);
}

// ---- tournament lifecycle ---------------------------------------------------------------------

void TMainForm::setNewCaption(const QString &caption)
{
    // Menu action and panel button change together. The button's text is the one read back later
    // and handed to ShowEinstellungen.
    m_fileNew->setText(caption);
    m_turnierNeu->setText(caption);
}

void TMainForm::turnierOpened()
{
    setNewCaption(kTurniereinstellungen);
    // The panel button's hint also names its key F2; the tool bar button gets the plain hint.
    setHint(m_turnierNeu, Look::withKey(kHintSettings, kTurnierNeuKey));
    setHint(m_toolNew, kHintSettings);
    setWindowTitle(QStringLiteral("Korvane - ") + m_session.tournamentName());
    applyFunctionButtons();
    applyNetworkMenu();
}

void TMainForm::turnierClosed()
{
    setNewCaption(kNeuesTurnier);
    setHint(m_turnierNeu, Look::withKey(kHintNew, kTurnierNeuKey));
    setHint(m_toolNew, kHintNew);
    setWindowTitle(QStringLiteral("Korvane"));
    applyFunctionButtons();
    applyNetworkMenu();
}

void TMainForm::applyFunctionButtons()
{
    using namespace FunctionButtons;
    const int archers = m_session.archerCount();
    // The decision comes from three facts: whether a tournament is open, how many archers it has
    // and whether a transfer is running. The buttons and menu entries below read their flag from
    // this one result, so a command cannot be on in one place and off in another.
    const Buttons on = enabled({m_session.isOpen(), archers, m_session.isTransferRunning()});
    const std::pair<Button, QPushButton *> buttons[] = {
        {TurnierNeu, m_turnierNeu}, {Oeffnen, m_oeffnen},      {Schliessen, m_schliessen},
        {Anmeldung, m_anmeldung},   {Gruppen, m_gruppen},      {Karten, m_karten},
        {Ergebnis, m_ergebnis},     {Auswertung, m_auswertung}};
    for (const auto &[button, widget] : buttons)
        widget->setEnabled(on.testFlag(button));
    m_fileCloseItem->setEnabled(on.testFlag(Schliessen));
    m_fileOpenItem->setEnabled(on.testFlag(Oeffnen));
    m_toolOpen->setEnabled(on.testFlag(Oeffnen));
    m_spreadsheets->setEnabled(on.testFlag(Anmeldung), on.testFlag(Ergebnis));
    m_gruppenBilden->setEnabled(on.testFlag(Gruppen));
    // Windows that need archers close when the last one is gone.
    if (m_session.isOpen() && archers == 0)
        for (ChildKind kind : {ChildKind::Gruppen, ChildKind::Ergebnis, ChildKind::Auswertung})
            if (ChildWindow *w = childWindow(kind))
                w->close();
}

void TMainForm::applyNetworkMenu()
{
    // "Neu verbinden" follows the station search, which leaves it off for minutes while no
    // station answers; the live results belong to the open tournament and are there with it.
    const bool station = m_session.link().isNetworkMenuEnabled();
    const bool open = m_session.isOpen();
    m_neuVerbinden->setEnabled(station);
    m_liveErgebnisse->setEnabled(open);
    // The menu stays usable as long as one of its two entries is: with an open tournament but no
    // station, the live results can still be reached. The menu and its entry in the menu bar are
    // both set.
    m_netzwerk->setEnabled(station || open);
    m_netzwerk->menuAction()->setEnabled(station || open);
}

void TMainForm::SchliessenBTNClick()
{
    m_session.close();
}

void TMainForm::FileOpen1Execute()
{
    // The current tournament is closed before a path is chosen, so cancelling the file dialog does
    // not bring it back.
    SchliessenBTNClick();
    QString path = m_pendingFile;
    if (path.isEmpty())
        path =
            Dialogs::openFileName(this, QStringLiteral("Turnier öffnen"), m_session.folders().data,
                                  QStringLiteral("Korvane Dateien (*.tm3);;Alle Dateien (*)"));
    // Cleared before the open is tried, so a start file that fails is not tried again and the next
    // call asks the user for a path.
    m_pendingFile.clear();
    if (path.isEmpty())
        return;
    try {
        m_session.open(path);
    } catch (const StoreError &e) {
        showError(this, e.message());
        return;
    }
    // Relies on turnierOpened having run during open(): it sets the caption to
    // "Turniereinstellungen", which makes ShowEinstellungen pass true to loadSettingsWindow.
    ShowEinstellungen(m_turnierNeu->text());
}

// ---- window events ----------------------------------------------------------------------------

void TMainForm::restoreSize()
{
    ConfigDb &config = m_session.config();
    if (!config.isOpen())
        return;
    try {
        const int points = config.fontSize();
        if (points > 0) {
            QFont f = font();
            f.setPointSize(points);
            setFont(f);
        }
        const WindowGeometry g = config.geometry(QStringLiteral("Main"));
        // Without a stored width the whole stored geometry is ignored, the maximised state
        // included, and the window keeps the constructor's 932 by 589.
        if (!g.width)
            return;
        // A missing height leaves the present height, so a stored width of 1000 alone gives 1000
        // by 589.
        resize(*g.width, g.height.value_or(height()));
        // 2 is the value closeEvent stores for a maximised window. A stored 1, minimised, is not
        // restored, so the program comes up at normal size.
        if (g.state == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
    } catch (const StoreError &e) {
        showError(this, e.message());
    }
}

void TMainForm::reportReadOnlyConfig()
{
    const ConfigDb &config = m_session.config();
    if (!config.isOpen() || config.isWritable())
        return;
    // Told once: the program works on, but keeps no sizes and no new pool names.
    const QString text = QStringLiteral("Die Konfigurationsdatei „%1“ kann nicht beschrieben "
                                        "werden: %2. Fenstergrößen und neue Namen für die "
                                        "Liste bekannter Schützen werden nicht gespeichert.")
                             .arg(config.path(), config.writeProblem());
    // The status text has no time limit, so it stays readable after the box has been closed, until
    // another message replaces it.
    showStatusText(text);
    Dialogs::warning(this, QStringLiteral("Korvane"), text);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShown)
        return;
    // Set before the steps below, so a show event that arrives while they run, for instance during
    // a message box, does not start them again.
    m_firstShown = true;
    m_update->startupCheck(); // asynchronous: neither the start nor the first paint waits
    prepareSpareSettings();
    restoreSize();
    reportReadOnlyConfig();
    placeEndeButton();
    if (!m_pendingFile.isEmpty()) {
        if (QFileInfo(m_pendingFile).isFile()) {
            // Opened once the window is on screen, so an error box has a window to stand on.
            QTimer::singleShot(0, this, [this] {
                // FileOpen1Execute may have used up the pending path before this timer fires.
                // Without the second check it would find the path empty and put up the file dialog
                // unasked.
                if (!m_pendingFile.isEmpty())
                    FileOpen1Execute();
            });
        } else {
            // A path that is no existing file is dropped, otherwise the user's first "Turnier
            // öffnen" would try it instead of asking.
            m_pendingFile.clear();
        }
    }
}

// Keeps the button 150 pixels above the lower end of the window's height. At 589 the top is 439;
// at the least height of 489 it would be 339, so the limit of 375 applies. The null check covers a
// call made before buildPanel has created the button.
void TMainForm::placeEndeButton()
{
    if (!m_ende)
        return;
    // The top follows the window's height, but never climbs onto the network light at the
    // least window size.
    m_ende->move(5, qMax(height() - 150, kEndeLeastTop));
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeEndeButton();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // Set before the tournament is closed, so a second close event skips this block and a
        // waiting spare timer builds no more settings windows.
        m_closed = true;
        SchliessenBTNClick();
        ConfigDb &config = m_session.config();
        // A configuration that cannot be written was reported once at start.
        if (config.isOpen() && config.isWritable()) {
            try {
                // 0 is normal, 1 minimised and 2 maximised; restoreSize reads the same numbers.
                int state = 0;
                if (isMaximized())
                    state = 2;
                else if (isMinimized())
                    state = 1;
                config.saveGeometry(QStringLiteral("Main"), state, width(), height());
                config.setFontSize(10);
            } catch (const StoreError &e) {
                showError(this, e.message());
            }
        }
        // Comes after the tournament has been closed and the geometry saved, since saving needs
        // the open configuration. A StoreError above is shown and caught, so this and the link's
        // closing are still reached.
        config.close();
        m_session.link().closeConnection();
    }
    event->accept();
}

// Passes gain and loss of activation on through isActiveWindow(). With no function window open,
// currentChild returns null and only the base class sees the event.
void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The child window hears of every activation: after a modal dialog, when the program gets
    // the focus back, and when it loses it.
    if (event->type() == QEvent::ActivationChange)
        if (ChildWindow *child = currentChild())
            child->setActive(isActiveWindow());
}
