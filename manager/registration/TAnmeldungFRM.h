#pragma once

#include "manager/core/registration/RegistrationRules.h"
#include "manager/store/Records.h"
#include "manager/ui/ChildWindow.h"

#include <memory>
#include <optional>

class ArcherTableModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStringListModel;
class QTableView;
class ScannerInput;
class StationSender;
class TournamentFile;
struct Archer;

// The registration desk: the list of registered archers above, the entry panel for one archer
// below. Saves add or rewrite an archer and update the pool of known archers; the desk also
// decides which of the main window's function buttons are usable.
class TAnmeldungFRM : public ChildWindow {
    Q_OBJECT
public:
    TAnmeldungFRM(Session &session, MainServices &services, QWidget *parent = nullptr);
    ~TAnmeldungFRM() override;

    void FormShow() override;
    void FormActivate() override;

    // Handlers of the window's controls.
    void SpeichernClick();
    void LoeschenClick();
    void AbbrechenClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void PopupMenu1Popup();
    void NameExit(QLineEdit *box);
    // The function-button rule (the group, results and evaluation functions need archers) runs
    // again: the main window applies it to what the session now holds.

    bool isEditMode() const { return m_editId.has_value(); }
    ArcherTableModel *model() const { return m_model; }
    const Archer *currentArcher() const;
    QStringList nameSuggestions() const;
    QStringList vereinSuggestions() const;
    // Where station records go; nullptr returns to the session's link.
    void setStationSender(StationSender *sender);
    // The scanner input shared by the entry boxes; it lives as long as the program.
    static ScannerInput &scanner();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    void buildEntryPanel();
    void applyLayout();
    TournamentFile *tournament() const;
    int dauer() const;

    void reloadArchers(std::optional<ArcherId> selectId);
    void selectRow(int row);
    void updateHeader();
    void fillSuggestions();
    void addSuggestion(QStringListModel *model, const QString &text);
    // Fills the class and bow boxes from the tournament; `keepSelection` keeps an entry that is
    // still offered.
    void fillLists(bool keepSelection = false);
    void applyDayBoxes(const RegistrationRules::DayBoxes &boxes);
    void toNewEntryMode();
    bool jumpToLetter(const QString &letter);
    bool handleEntryKey(QObject *watched, QKeyEvent *key);

    ArcherTableModel *m_model = nullptr;
    QLabel *m_header = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_labels[5] = {};
    QLineEdit *m_name = nullptr, *m_verein = nullptr;
    QStringListModel *m_nameItems = nullptr, *m_vereinItems = nullptr;
    QComboBox *m_klasse = nullptr, *m_bogen = nullptr;
    QCheckBox *m_tag1 = nullptr, *m_tag2 = nullptr;
    QPushButton *m_abbrechen = nullptr, *m_loeschen = nullptr, *m_speichern = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_bearbeiten = nullptr, *m_lschen = nullptr;

    std::optional<ArcherId> m_editId; // the archer being edited; empty in new-entry mode
    std::unique_ptr<StationSender> m_linkSender;
    StationSender *m_sender = nullptr;
};
