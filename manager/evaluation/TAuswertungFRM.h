#pragma once

#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/evaluation/ResultList.h"
#include "manager/core/evaluation/TAuswertungRPT.h"
#include "manager/core/evaluation/TMannschaftRPT.h"
#include "manager/ui/ChildWindow.h"

#include <QPersistentModelIndex>

class EvaluationModel;
class TeamModel;
class QSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTableView;
class TournamentFile;
namespace Print {
class PagePreview;
}

// The evaluation desk: the archers with their points in the overview, ranked by class and bow
// with their places, or as the Scheibenschoner list; corrections of kills and day points in
// place; the preview and printing of the result lists.
class TAuswertungFRM : public ChildWindow {
    Q_OBJECT
public:
    TAuswertungFRM(Session &session, MainServices &services, QWidget *parent = nullptr);
    ~TAuswertungFRM() override;

    void FormActivate() override;
    void FormDeactivate() override;

    // Handlers of the window's controls.
    void Button1Click();     // Punkteübersicht
    void AuswertungChange(); // a class or bow chosen, or Enter after a correction
    void ScheibenschonerClick();
    void MannschaftenClick(); // the teams of the chosen size, all bows
    void Button2Click();      // Vorschau / Vorschau schließen
    void DruckenClick();
    void DruckerChange();
    void PopupMenu1Popup();
    void UpDown1Changed(int position);

    // Numbers the places of the current ranking again.
    void UpdateRecords();
    // Lays the current list out and hands its pages to the preview.
    void UpdatePreview();

    EvaluationRules::Mode mode() const { return m_list.setup.mode; }
    const ResultList &list() const { return m_list; }
    EvaluationModel *model() const { return m_model; }
    const TAuswertungRPT &report() const { return m_report; }
    // Whether the window shows the teams instead of one of the three lists.
    bool showsTeams() const { return m_teams; }
    TeamModel *teamModel() const { return m_teamModel; }
    const TMannschaftRPT &teamReport() const { return m_teamReport; }
    bool isPreviewShown() const;

protected:
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(QWidget *panel);
    void buildGrid();
    TournamentFile *tournament() const;
    int dauer() const;
    EvaluationRules::Selector selector(QComboBox *box) const;
    // Composes `mode`, writes what it writes and shows it; false when the file refused.
    bool showList(EvaluationRules::Mode mode);
    void showRows();
    // The view of the list shown: the archers' grid or the teams' grid.
    QWidget *listView() const;
    // The pages of the list shown, as the report prepared them, and their heading.
    QList<Print::Page> reportPages() const;
    QString reportHeading() const;
    void updateTitle();
    // Gives the report the current list as stored now; false (and said) when the file refused.
    bool prepareReport();
    // Says in the window (never on the list) which archers of `rows` have implausible points.
    void noteImplausible(const QList<Archer> &rows);
    void fillSelectors();
    void fillPrinters();
    void popupAtCurrentRow();
    void startCorrection(int column);
    void commitCorrection();
    void endCorrection();
    void correctionTyped(ArcherId id, int column, const QString &text);
    void enterPressed();

    EvaluationModel *m_model = nullptr;
    TAuswertungRPT m_report;
    ResultList m_list;
    TeamModel *m_teamModel = nullptr;
    TMannschaftRPT m_teamReport;
    bool m_teams = false;

    QLabel *m_header = nullptr;
    QProgressBar *m_bar = nullptr;
    QComboBox *m_klasse = nullptr;
    QComboBox *m_bogen = nullptr;
    QLabel *m_unplausibel = nullptr; // archers of the list whose points cannot be right
    QLabel *m_abweichung = nullptr;  // archers whose phone and card totals disagree
    QComboBox *m_drucker = nullptr;
    QPushButton *m_button2 = nullptr;
    QLabel *m_label8 = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QScrollBar *m_upDown = nullptr;
    QLabel *m_label9 = nullptr;
    QStackedWidget *m_client = nullptr; // the grid or the preview
    QTableView *m_grid = nullptr;
    QTableView *m_teamGrid = nullptr;
    QSpinBox *m_teamSize = nullptr;
    Print::PagePreview *m_preview = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_kills = nullptr;
    QAction *m_p1 = nullptr;
    QAction *m_p2 = nullptr;
    QPersistentModelIndex m_editing; // the cell being corrected
};
