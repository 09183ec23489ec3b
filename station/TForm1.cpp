/*
 * Builds the station window and carries received records through the store to the screen.
 * ReceiveRecords() writes each batch to m_store and only notes in two flags what must be drawn;
 * drawPending() ends the burst and draws once, when the server reports drained or the board has
 * lagged too long. Connection changes go through clearBoard() and m_display, whose look
 * applyLook() copies to the widgets. The store must be open before the server starts, and the
 * server's signals are cut off before it is stopped.
 */
#include "station/TForm1.h"

#include "board/BoardList.h"
#include "shared/ReceivingRules.h"
#include "shared/sql/StoreError.h"
#include "station/GroupBoard.h"
#include "station/Shape.h"
#include "station/StationServer.h"
#include "station/StationStore.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace {

constexpr int Panel1Width = 213;
constexpr int Panel2Height = 25;
constexpr int NoGroupItemHeight = 19;
// Used for the bar's fixed height and again in the window's first height, so both follow one
// value.
constexpr int StatusBarHeight = 19;
constexpr int StatusTextWidth = 213;
constexpr int NetworkPanelWidth = 130;
constexpr int ProgressPanelWidth = 50;
const QColor Teal(0x00, 0x80, 0x80);
const QColor MediumGrey(0x80, 0x80, 0x80);
// How long the board may lag behind a burst of records that does not end.
constexpr qint64 LongestUndrawnMs = 500;

// The size is in pixels, not points, so the text keeps its proportion to the panels, whose sizes
// are fixed in pixels too.
QFont tahoma(int pixels)
{
    QFont font;
    // Where Tahoma is missing, a face of similar width rather than the wide default.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixels);
    return font;
}

// A status bar panel whose controls the program places itself when the panel changes size.
class DrawnPanel : public QFrame {
public:
    using Placer = std::function<void(const QRect &)>;
    DrawnPanel(Placer placer, QWidget *parent) : QFrame(parent), m_placer(std::move(placer)) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // contentsRect() leaves out the frame, so the placed controls do not cover the panel's
        // border.
        m_placer(contentsRect());
    }

private:
    Placer m_placer;
};

// Every entry of the no-group list is one fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height is replaced; the width still follows the entry's own text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), NoGroupItemHeight};
    }
};

} // namespace

// Wires store, board, controls and server together in an order the parts depend on. Afterwards
// m_ready tells whether the working copy was opened and the server started without an error.
TForm1::TForm1(const StationConfig &config, QWidget *parent)
    : QMainWindow(parent), m_store(std::make_unique<StationStore>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(StationRules::Title);
    setFont(tahoma(16));
    // Made before the controls, because the no-group list takes a reference to the board. The
    // board gets its controls later, at the end of buildStatusBar().
    m_board = new GroupBoard(*m_store, this);
    buildControls();
    buildMenus();
    buildStatusBar();
    // The 428 pixels are the area between the bars. With a menu bar 22 pixels high the window
    // becomes 428 + 22 + 19 = 469 pixels high.
    resize(800, 428 + menuBar()->sizeHint().height() + StatusBarHeight);

    m_ready = m_store->open(config.templatePath);
    // Made even when the store did not open, since server() and the destructor dereference it.
    // Only start() depends on m_ready.
    m_server = new StationServer(config, this);
    connect(m_server, &StationServer::connectionAccepted, this, &TForm1::connectionAccepted);
    connect(m_server, &StationServer::connectionClosed, this, &TForm1::connectionClosed);
    connect(m_server, &StationServer::managerFailed, this, &TForm1::managerFailed);
    connect(m_server, &StationServer::recordsReceived, this, &TForm1::ReceiveRecords);
    connect(m_server, &StationServer::drained, this, &TForm1::drawPending);
    m_board->setSender([this](const StationRecord &r) { return m_server->sendOverLink(r); });
    m_board->setErrorReporter([this](const QString &text) { showError(text); });
    if (m_ready) {
        m_server->start();
        // A station that cannot serve its ports would only confuse: the manager would find a
        // station that never answers.
        m_startError = m_server->startError();
        if (!m_startError.isEmpty()) {
            m_server->stop();
            m_ready = false;
        }
    }
    applyLook();
}

TForm1::~TForm1()
{
    // Without the disconnect, connections closed by stop() could call slots of a window that is
    // being destroyed. The board is emptied here because m_store is destroyed before Qt deletes
    // the window's child objects.
    m_server->disconnect(this);
    m_server->stop();
    m_board->Clear();
}

void TForm1::buildControls()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_panel1 = new QFrame(central);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedWidth(Panel1Width);
    auto *column = new QVBoxLayout(m_panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_panel2 = new QLabel(m_panel1);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedHeight(Panel2Height);
    m_panel2->setAlignment(Qt::AlignCenter);
    m_panel2->setFont(tahoma(15));
    m_panel2->setFrameShape(QFrame::StyledPanel);
    m_g = new BoardList(*m_board, GroupBoard::NoGroupName, m_panel1);
    m_g->setItemDelegate(new FixedHeightDelegate(m_g));
    // Lets the view measure one entry and reuse the result, which suits a delegate that gives
    // every entry the same height.
    m_g->setUniformItemSizes(true);
    // The waiting frame is placed by the width of G, known once the panel is laid out.
    m_g->installEventFilter(this);
    column->addWidget(m_panel2);
    column->addWidget(m_g, 1);
    row->addWidget(m_panel1);

    m_scrollBox = new QScrollArea(central);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // The content widget keeps the size it is given instead of being stretched to the view, so the
    // area scrolls when the content is larger.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setFocusPolicy(Qt::WheelFocus);
    // Needs no parent here: setWidget() below makes the scroll area its owner.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ScrollBox1Content"));
    m_scrollBox->setWidget(m_content);
    row->addWidget(m_scrollBox, 1);
    setCentralWidget(central);

    // Siblings made later are drawn on top, so the order Shape3, Shape2, Label2 puts the text in
    // front of both rectangles.
    m_shape3 = new Shape(Shape::Kind::Rectangle, m_content);
    m_shape3->setObjectName(QStringLiteral("Shape3"));
    m_shape3->setBrushColor(palette().color(QPalette::Button));
    m_shape3->setPen(MediumGrey, 5);
    m_shape2 = new Shape(Shape::Kind::Rectangle, m_content);
    m_shape2->setObjectName(QStringLiteral("Shape2"));
    m_shape2->setBrushColor(palette().color(QPalette::Button));
    m_shape2->setPen(Teal, 1);
    for (Shape *shape : {m_shape3, m_shape2})
        shape->resize(StationRules::FrameWidth, StationRules::FrameHeight);
    m_label2 = new QLabel(QStringLiteral("Warte auf Serververbindung..."), m_content);
    m_label2->setObjectName(QStringLiteral("Label2"));
    // No layout manages the content widget, so the label has to be sized to its text by hand.
    m_label2->adjustSize();
}

void TForm1::buildMenus()
{
    QMenu *programm = menuBar()->addMenu(QStringLiteral("Programm"));
    programm->setObjectName(QStringLiteral("Programm1"));
    QAction *beenden = programm->addAction(QStringLiteral("Beenden"));
    beenden->setObjectName(QStringLiteral("Beenden1"));
    connect(beenden, &QAction::triggered, this, &TForm1::Beenden1Click);

    QMenu *ansicht = menuBar()->addMenu(QStringLiteral("Ansicht"));
    ansicht->setObjectName(QStringLiteral("Ansicht1"));
    QAction *aktualisieren = ansicht->addAction(QStringLiteral("Aktualisieren"));
    aktualisieren->setObjectName(QStringLiteral("Aktualisieren1"));
    connect(aktualisieren, &QAction::triggered, this, &TForm1::Aktualisieren1Click);

    // A blank, always disabled: it sets "Netzwerk" apart.
    QAction *spacer = menuBar()->addAction(QStringLiteral(" "));
    spacer->setObjectName(QStringLiteral("Leer1"));
    spacer->setEnabled(false);

    QMenu *netzwerk = menuBar()->addMenu(QStringLiteral("Netzwerk"));
    netzwerk->setObjectName(QStringLiteral("Netzwerk1"));
    QAction *neustarten = netzwerk->addAction(QStringLiteral("Neu starten"));
    neustarten->setObjectName(QStringLiteral("Neustarten1"));
    connect(neustarten, &QAction::triggered, this, &TForm1::Neustarten1Click);
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(StatusBarHeight);
    bar->setSizeGripEnabled(false);

    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("StatusPanel0"));
    m_statusText->setFixedWidth(StatusTextWidth);
    m_statusText->setFont(tahoma(13));
    bar->addWidget(m_statusText);

    // The placer uses m_label1 and m_shape1, which are created further down. That works because Qt
    // holds back the resize event of a hidden widget until it is shown.
    auto *network = new DrawnPanel(
        [this](const QRect &r) {
            const StationRules::NetworkPanel placed = StationRules::networkPanel(r);
            m_label1->setGeometry(placed.label);
            m_shape1->setGeometry(placed.light);
        },
        bar);
    network->setObjectName(QStringLiteral("StatusPanel1"));
    network->setFrameStyle(QFrame::Panel | QFrame::Raised);
    network->setFixedWidth(NetworkPanelWidth);
    m_label1 = new QLabel(QStringLiteral("Netzwerkstatus: "), network);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(tahoma(13));
    m_shape1 = new Shape(Shape::Kind::Circle, network);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    bar->addWidget(network);

    auto *progress = new DrawnPanel(
        [this](const QRect &r) { m_fortschritt->setGeometry(StationRules::progressPanel(r)); },
        bar);
    progress->setObjectName(QStringLiteral("StatusPanel2"));
    progress->setFixedWidth(ProgressPanelWidth);
    m_fortschritt = new QProgressBar(progress);
    m_fortschritt->setObjectName(QStringLiteral("Fortschritt"));
    m_fortschritt->setTextVisible(false);
    // A range of 0 to 1 at value 0 shows an empty bar; 0 to 0 would make Qt show a moving busy
    // indicator.
    m_fortschritt->setRange(0, 1);
    m_fortschritt->setValue(0);
    bar->addWidget(progress);

    m_note = new QLabel(bar);
    m_note->setObjectName(QStringLiteral("Hinweis"));
    m_note->setFont(tahoma(13));
    m_note->hide();
    bar->addWidget(m_note, 1);

    // Comes last because it hands over widgets from buildControls() as well as the progress bar
    // and note made here.
    m_board->setControls({m_scrollBox, m_content, m_g, m_panel2, m_fortschritt, m_note});
}

void TForm1::placeWaitingFrame()
{
    // The size including title bar and borders, not the inner size() of the window.
    const QRect outer = frameGeometry();
    const StationRules::WaitingFrame frame =
        StationRules::waitingFrame(outer.width(), outer.height(), m_g->width());
    m_shape2->move(frame.shape2);
    m_shape3->move(frame.shape3);
    m_label2->move(frame.label2);
}

// Changes in m_display reach the screen through this call, so code that changes the display calls
// it afterwards.
void TForm1::applyLook()
{
    const StationRules::Look &look = m_display.look();
    setWindowTitle(look.title);
    m_statusText->setText(look.status);
    m_shape1->setBrushColor(look.light);
    m_shape2->setVisible(look.frameVisible);
    m_shape3->setVisible(look.frameVisible);
    m_label2->setVisible(look.frameVisible);
}

void TForm1::showError(const QString &text)
{
    m_errors.append(text);
    auto *box =
        new QMessageBox(QMessageBox::Critical, StationRules::Title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the station keeps serving its connections while the box is open.
    box->open();
}

void TForm1::Beenden1Click()
{
    // Goes through closeEvent(), so the menu item shuts down the store and server as the window's
    // close button does.
    close();
}

void TForm1::Aktualisieren1Click()
{
    // Store errors are caught in the slot because an exception must not travel through Qt's signal
    // delivery.
    try {
        m_board->UpdateGruppen();
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void TForm1::Neustarten1Click()
{
    m_server->restart();
}

// The lag clock starts only when nothing is waiting to be drawn, so it counts from the oldest
// undrawn batch and later batches do not push it back. For a header followed by 40 archers, the
// store is cleared and takes 40 rows, both flags are set, and drawPending() builds the boxes once
// instead of drawing 41 times.
void TForm1::ReceiveRecords(const QList<StationRecord> &records)
{
    using Kind = StationAction::Kind;
    // The records of one batch are stored all or nothing; the batches of a burst share one
    // transaction that ends when the board is drawn. The board is built once per burst, when
    // the connection has nothing left to read (drawPending): the boxes for the last header, the
    // lists filled once. It ends as handling every record on its own would leave it.
    if (!m_rebuildPending && !m_redrawPending)
        m_sinceDrawn.start();
    try {
        m_store->batch([&] {
            for (const StationRecord &record : records) {
                const StationAction action = stationRule(record);
                switch (action.kind) {
                case Kind::StoreArcher:
                    m_store->storeArcher(action.id, action.name, action.gruppe);
                    m_display.archerStored();
                    m_redrawPending = true;
                    break;
                case Kind::DeleteArcher:
                    m_store->deleteArcher(action.id);
                    m_store->setOrder(StationStore::Order::Storage);
                    m_redrawPending = true;
                    break;
                case Kind::Redraw:
                    m_redrawPending = true;
                    break;
                // Records act in list order: for archer 5, a header, then archer 7, the table ends
                // up holding only archer 7.
                case Kind::Rebuild:
                    m_store->clear();
                    m_board->setGroupCount(action.groupCount);
                    m_display.tournament(action.title);
                    m_rebuildPending = true;
                    break;
                case Kind::Relay:
                    // May close a manager that does not read, which clears the board.
                    m_server->relay(record);
                    break;
                case Kind::Drop:
                    m_display.recordDropped();
                    break;
                }
            }
        });
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // Stands after the catch, so the look is brought up to date even when the batch failed.
    applyLook();
    // A burst that goes on and on still shows on the board now and then.
    if (m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() >= LongestUndrawnMs)
        drawPending();
}

void TForm1::drawPending()
{
    // Both flags are taken and lowered before the work, so a draw that throws is not repeated
    // until new records ask for one.
    const bool rebuild = std::exchange(m_rebuildPending, false);
    const bool redraw = std::exchange(m_redrawPending, false);
    // An invalid clock switches off the lag check until ReceiveRecords() starts it again.
    m_sinceDrawn.invalidate();
    try {
        // Runs even when nothing is to be drawn, since a burst may hold a transaction without
        // either flag set. If it throws, the drawing is skipped.
        m_store->endBurst();
        if (rebuild)
            m_board->GruppenCreate(); // fills the lists as well
        else if (redraw)
            m_board->UpdateGruppen();
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void TForm1::clearBoard()
{
    // A failure to end the burst is reported, but the boxes are still cleared below.
    try {
        m_store->endBurst();
    } catch (const StoreError &e) {
        showError(e.message());
    }
    m_board->Clear();
    // What the records before this asked to draw is gone with the boxes.
    m_rebuildPending = false;
    // A flag left standing would make the next drained signal draw again. The clock needs no
    // reset: with both flags down, the next batch restarts it.
    m_redrawPending = false;
}

// A connection that is not a manager's leaves the boxes as they are.
void TForm1::connectionAccepted(bool manager, const QString &address)
{
    // A manager's header record builds the boxes anew.
    if (manager)
        clearBoard();
    m_display.accepted(m_server->managerCount(), address);
    applyLook();
}

void TForm1::connectionClosed()
{
    // The handler is not told which connection ended, so each close reported here empties the
    // board.
    clearBoard();
    m_display.closed();
    applyLook();
}

void TForm1::managerFailed()
{
    clearBoard();
    m_display.managerFailed();
    applyLook();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applyLook();
    // A window restored by the window manager can get another show event, so openLink() may be
    // called more than once in a run.
    if (m_ready && !m_closed)
        m_server->openLink();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The frame's parts and the group boxes are positioned by code, so each resize has to place
    // them again.
    placeWaitingFrame();
    m_board->layoutBoxes();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_g && event->type() == QEvent::Resize)
        placeWaitingFrame();
    // The event is only observed; passing it on lets the list handle its own resize as usual.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The shutdown runs once even if the window is closed again, and m_closed also keeps
    // showEvent() from reopening the link.
    if (!m_closed) {
        m_closed = true;
        m_store->close(); // the database, then the working copy
        // Must come before stop(): a connection closing there could otherwise reach clearBoard()
        // after the store has been closed.
        m_server->disconnect(this);
        m_server->stop();
    }
    event->accept();
}
