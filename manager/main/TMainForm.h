#pragma once

#include "manager/ui/ChildKind.h"
#include "manager/ui/MainServices.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class ChildWindow;
class Led;
class LiveControl;
class OnlineUpdate;
class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class Session;
class SpreadsheetMenu;
class TAboutBox;

// The manager's main window: function buttons, menus, the status light and the one child window
// that fills the work area. It shows what the session has open and follows its signals; the
// function windows get the session and this window's services, never the window itself.
class TMainForm : public QMainWindow, public MainServices {
    Q_OBJECT
public:
    explicit TMainForm(Session &session, QWidget *parent = nullptr);
    ~TMainForm() override;

    Session &session() const { return m_session; }

    // The tournament file named on the command line, opened when the window is first shown.
    void setPendingFile(const QString &path) { m_pendingFile = path; }

    // Child windows.
    void ShowChildWindow(ChildKind kind);
    void ShowEinstellungen(const QString &caption);
    ChildWindow *childWindow(ChildKind kind) const;
    void closeChildWindows();

    // Tournament lifecycle.
    void FileOpen1Execute();
    void SchliessenBTNClick();

    // MainServices
    void showStatusText(const QString &text) override;
    void showError(QWidget *parent, const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPanel();
    void connectSession();
    void turnierOpened();
    void turnierClosed();
    void applyFunctionButtons();
    void setNewCaption(const QString &caption); // FileNew1 and TurnierNeuBTN
    void applyNetworkMenu();
    void placeEndeButton();
    void restoreSize();
    void reportReadOnlyConfig();
    void editAction(int which);
    ChildWindow *currentChild() const;
    void prepareSpareSettings();

    Session &m_session;
    TAboutBox *m_about = nullptr;
    OnlineUpdate *m_update = nullptr;
    SpreadsheetMenu *m_spreadsheets = nullptr;
    LiveControl *m_live = nullptr;
    QString m_pendingFile;
    std::array<QPointer<ChildWindow>, 6> m_children;
    // A settings window built ahead while the program waits for the user, never shown yet and
    // a child of no window: opening a tournament, which shows the settings, need not build one.
    std::unique_ptr<ChildWindow> m_spareSettings;
    bool m_firstShown = false;
    bool m_closed = false;

    QAction *m_fileNew = nullptr, *m_fileOpen = nullptr, *m_fileExit = nullptr;
    QAction *m_fileOpenItem = nullptr, *m_fileCloseItem = nullptr;
    QAction *m_gruppenBilden = nullptr; // "Bearbeiten" → "Gruppen bilden…"
    QList<QAction *> m_editActions;     // cut, copy, paste
    QList<QAction *> m_windowActions;   // the window menu's entries in its order
    QMenu *m_netzwerk = nullptr, *m_updateMenu = nullptr;
    QAction *m_neuVerbinden = nullptr, *m_liveErgebnisse = nullptr;
    QToolButton *m_toolNew = nullptr, *m_toolOpen = nullptr;
    QProgressBar *m_fortschritt = nullptr;
    QWidget *m_panel = nullptr, *m_childArea = nullptr;
    QPushButton *m_turnierNeu = nullptr, *m_oeffnen = nullptr, *m_schliessen = nullptr;
    QPushButton *m_anmeldung = nullptr, *m_gruppen = nullptr, *m_karten = nullptr;
    QPushButton *m_ergebnis = nullptr, *m_auswertung = nullptr, *m_ende = nullptr;
    Led *m_led = nullptr;
};
