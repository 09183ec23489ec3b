#pragma once

#include "manager/core/results/ResultsView.h"
#include "manager/store/Records.h"
#include "manager/ui/ChildWindow.h"

#include <QModelIndex>
#include <optional>

class PointsGrid;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class ResultsTableModel;
class ScannerInput;
class TRechnerFRM;
class TournamentFile;

// The results desk: the archers of a view in a grid with their day points. A typed day total is
// stored with the ranking key as soon as its cell is left; the ellipsis button of a day cell (or
// Ctrl+Enter in it) opens the points calculator; a scanned score card brings its archer to the
// cursor.
class TErgebnisFRM : public ChildWindow {
    Q_OBJECT
public:
    TErgebnisFRM(Session &session, MainServices &services, QWidget *parent = nullptr);
    ~TErgebnisFRM() override;

    void FormActivate() override;
    void FormDeactivate() override;

    // Handlers of the window's controls.
    void Button1Click(); // Alle
    void Button2Click(); // Alle in Gruppen eingeteilte Schützen
    void Button3Click(); // Nur Schützen ohne Punkte
    void GruppenChange(int index);
    void DBGrid1TitleClick(int column);
    void Punkterechner1Click(const QModelIndex &index);
    // The desk chooses between the phone's and the card's total of the current archer.
    void AbweichungClick();
    // Points of these archers were written elsewhere (a group's phone): their rows show the new
    // sums and marks at once; the cursor stays where it is.
    void pointsArrived(const QList<ArcherId> &ids);

    ResultsTableModel *model() const { return m_model; }
    PointsGrid *grid() const { return m_grid; }
    const ResultsView &view() const { return m_view; }
    // The calculator lives as long as the main window; made the first time it is needed.
    static TRechnerFRM &calculator(QWidget *mainWindow);
    // The scanner input of the results desk; a scan begun survives the window.
    static ScannerInput &scanner();

protected:
    void FormClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TournamentFile *tournament() const;
    void showView(const ResultsView &view);
    void reload(std::optional<ArcherId> keepId);
    void rebuildGroups();
    void currentMoved(const QModelIndex &current, const QModelIndex &previous);
    QString statusOfRow(int row) const;
    bool handleKey(QKeyEvent *key);
    void finishScan(const QString &code);
    void selectArcher(int row);
    // The cell the cursor takes on the archer in `row`; empty for an unknown attendance code.
    std::optional<int> landingColumn(int row) const;
    void focusGrid();
    std::optional<ArcherId> currentId() const;
    // Puts a refused implausible value back into its cell for correction.
    void returnToRefused();
    // Marks the archers whose phone and card totals disagree: all of them, or one after a save.
    void updateDifferences();
    void updateDifferencesOf(ArcherId id);

    QLabel *m_header = nullptr;
    QWidget *m_panel = nullptr;
    QPushButton *m_abweichung = nullptr;
    QComboBox *m_gruppen = nullptr;
    PointsGrid *m_grid = nullptr;
    ResultsTableModel *m_model = nullptr;
    ResultsView m_view;
    int m_dauer = 2;
    int m_anzZiele = 0;
    bool m_rebuildingGroups = false;
    bool m_reloading = false;
    std::optional<ArcherId> m_cursorId; // the archer the cursor was last on
    // An implausible value the user chose not to store, on its way back into its cell.
    struct Refused {
        ArcherId id = 0;
        int column = 0;
        QString text;
    };
    std::optional<Refused> m_refused;
    bool m_returning = false;
};
