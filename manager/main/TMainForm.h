#pragma once

#include "manager/main/ChildKind.h"
#include "manager/store/ConfigDb.h"
#include "manager/store/Folders.h"
#include "manager/store/TournamentFile.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class ChildWindow;
class Led;
class OnlineUpdate;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class StationLink;
class TAboutBox;

// The manager's main window: function buttons, menus, the status light and the one child window
// that fills the work area. It owns the configuration database, the open tournament and the
// station link.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const Folders &folders, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Copies the shipped "Korvane.cfg" into the config folder when it is missing and opens it.
    // On failure returns false with a German text naming the file and the reason.
    bool openConfig(QString *error);

    const Folders &folders() const { return m_folders; }
    QString templatePath() const;
    ConfigDb &config() { return m_config; }
    TournamentFile *tournament() const { return m_tournament.get(); }
    StationLink &link() { return *m_link; }
    Led *led() const { return m_led; }
    QProgressBar *fortschritt() const { return m_fortschritt; }
    QWidget *childArea() const { return m_childArea; }
    QAction *fileNewAction() const { return m_fileNew; }
    QPushButton *button(const char *objectName) const;

    // The tournament file named on the command line, opened when the window is first shown.
    void setPendingFile(const QString &path) { m_pendingFile = path; }

    // Child windows.
    void ShowChildWindow(ChildKind kind);
    void ShowEinstellungen(const QString &caption);
    ChildWindow *childWindow(ChildKind kind) const;
    void saveChildGeometry(ChildWindow *window);
    void closeChildWindows();

    // Tournament lifecycle.
    void EnableTurnier();
    void DisableTurnier();
    void FileOpen1Execute();
    void SchliessenBTNClick();
    // Takes over a tournament file the settings window has just made.
    void adoptTournament(std::unique_ptr<TournamentFile> file);
    // Gruppeneinteilung, Ergebnisse and Auswertung are usable only with archers registered.
    void setArcherButtonsEnabled(bool enabled);
    void setNetworkMenuEnabled(bool enabled);
    void setNewCaption(const QString &caption); // FileNew1 and TurnierNeuBTN

    // Shows a store failure as an error box.
    void showError(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPanel();
    void turnierOpened();
    void turnierClosed();
    void placeEndeButton();
    void restoreSize();
    void editAction(int which);

    Folders m_folders;
    ConfigDb m_config;
    std::unique_ptr<TournamentFile> m_tournament;
    StationLink *m_link = nullptr;
    TAboutBox *m_about = nullptr;
    OnlineUpdate *m_update = nullptr;
    QString m_pendingFile;
    std::array<QPointer<ChildWindow>, 6> m_children;
    bool m_firstShown = false;
    bool m_closed = false;

    QAction *m_fileNew = nullptr, *m_fileOpen = nullptr, *m_fileExit = nullptr;
    QAction *m_fileOpenItem = nullptr, *m_fileCloseItem = nullptr;
    QMenu *m_netzwerk = nullptr, *m_updateMenu = nullptr;
    QToolButton *m_toolNew = nullptr, *m_toolOpen = nullptr;
    QProgressBar *m_fortschritt = nullptr;
    QWidget *m_panel = nullptr, *m_childArea = nullptr;
    QPushButton *m_turnierNeu = nullptr, *m_oeffnen = nullptr, *m_schliessen = nullptr;
    QPushButton *m_anmeldung = nullptr, *m_gruppen = nullptr, *m_karten = nullptr;
    QPushButton *m_ergebnis = nullptr, *m_auswertung = nullptr, *m_ende = nullptr;
    Led *m_led = nullptr;
};
