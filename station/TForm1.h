#pragma once

#include "shared/StationRecord.h"
#include "station/StationConfig.h"
#include "station/StationRules.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <memory>

class GroupBoard;
class BoardList;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStatusBar;
class Shape;
class StationServer;
class StationStore;

// The station's one window: the no-group list on the left, the group boxes in ScrollBox1, the
// waiting frame while no manager is connected, the status bar with the link's state, the menus.
// The working copy is made when the window is created and deleted when it closes.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const StationConfig &config, QWidget *parent = nullptr);
    ~TForm1() override;

    // False when the template was missing or the working copy could not be made: the program
    // then ends without a window.
    bool isReady() const { return m_ready; }
    // Why the station cannot run although its working copy was made (a port it cannot open), as
    // a German sentence; empty otherwise.
    QString startError() const { return m_startError; }

    StationStore &store() { return *m_store; }
    GroupBoard &board() { return *m_board; }
    StationServer &server() { return *m_server; }
    const StationRules::Display &display() const { return m_display; }

    // A German error box that does not stop the network; every text is kept for tests.
    void showError(const QString &text);
    QStringList errorsShown() const { return m_errors; }

    // Menu items.
    void Beenden1Click();
    void Aktualisieren1Click();
    void Neustarten1Click();

    // Records read by the server, acted on by the station's receiving rules in their order.
    void ReceiveRecords(const QList<StationRecord> &records);
    // The board as the records handled so far ask for it, built once when a connection has
    // nothing left to read.
    void drawPending();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void placeWaitingFrame();
    void applyLook();
    void clearBoard();
    void connectionAccepted(bool manager, const QString &address);
    void connectionClosed();
    void managerFailed();

    std::unique_ptr<StationStore> m_store;
    GroupBoard *m_board = nullptr;
    StationServer *m_server = nullptr;
    StationRules::Display m_display;
    bool m_ready = false;
    bool m_closed = false;
    bool m_rebuildPending = false; // a header of the burst being handled asks for new boxes
    bool m_redrawPending = false;  // its records ask for the lists to be filled again
    QElapsedTimer m_sinceDrawn;    // since the board was last built for received records
    QString m_startError;
    QStringList m_errors;

    QWidget *m_panel1 = nullptr;
    QLabel *m_panel2 = nullptr;
    BoardList *m_g = nullptr;
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_content = nullptr;
    Shape *m_shape2 = nullptr;
    Shape *m_shape3 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_label1 = nullptr;
    Shape *m_shape1 = nullptr;
    QProgressBar *m_fortschritt = nullptr;
    QLabel *m_note = nullptr;
};
