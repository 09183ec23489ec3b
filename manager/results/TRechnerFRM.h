#pragma once

#include "manager/core/results/CalculatorSums.h"
#include "manager/store/Records.h"

#include <QDialog>
#include <optional>

class PointsGrid;
class QLabel;
class QPushButton;
class TargetPointsModel;
class TournamentFile;

// The points calculator: one archer's points target by target, for day 1 and day 2, with the
// running total. Made once and shown again for every archer; "Übernehmen" hands the sums over
// to the results window, "Abbrechen" leaves the archer's row alone. Every typed value is stored
// in the archer's per-target rows when its cell is left.
class TRechnerFRM : public QDialog {
    Q_OBJECT
public:
    explicit TRechnerFRM(QWidget *parent = nullptr);
    ~TRechnerFRM() override;

    // Prepares the dialog for one archer: his per-target rows, made the first time, the total
    // and the cell to start in. `openedDay` is the day whose cell asked for it (0: none).
    // Throws StoreError.
    void load(TournamentFile &file, ArcherId archerId, int anzZiele, int openedDay = 0);
    // The sums the user took over; empty after "Abbrechen" or closing.
    std::optional<CalculatorSums> takenOver() const { return m_takenOver; }
    // The days taken over from the card: the day it was opened for and each day whose values
    // were changed, where it has values.
    EnteredDays takenDays() const;

    // Handlers of the dialog's controls.
    void Button1Click(); // Übernehmen
    void Button2Click(); // Abbrechen

    TargetPointsModel *model() const { return m_model; }
    PointsGrid *grid() const { return m_grid; }
    bool isScanning() const { return m_scanning; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    bool handleKey(QKeyEvent *key);
    void showTotal();
    // Puts a refused implausible value back into its cell for correction.
    void returnToRefused();

    TournamentFile *m_file = nullptr;
    TargetPointsModel *m_model = nullptr;
    PointsGrid *m_grid = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_uebernehmen = nullptr;
    std::optional<CalculatorSums> m_takenOver;
    int m_openedDay = 0;
    bool m_scanning = false;
    // An implausible value the user chose not to store, on its way back into its cell.
    struct Refused {
        int row = 0;
        int column = 0;
        QString text;
    };
    std::optional<Refused> m_refused;
};
