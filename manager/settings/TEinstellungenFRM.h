#pragma once

#include "manager/store/Records.h"
#include "manager/ui/ChildWindow.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class ScannerInput;

// The tournament settings: name, organiser, duration, archer classes, bow classes, number and
// names of the targets. With no tournament open it starts from the defaults and makes a new
// tournament file when saved.
class TEinstellungenFRM : public ChildWindow {
    Q_OBJECT
public:
    TEinstellungenFRM(Session &session, MainServices &services, QWidget *parent = nullptr);

    // Fill the controls from the defaults (Einstellungen) or from the open tournament's row.
    void LoadDefault();
    void LoadFromDB();
    // Writes the controls into the open tournament's row and, with "Als Vorgabe speichern."
    // checked, into the defaults; archers in groups above the number of targets lose their
    // group. Throws StoreError.
    void SaveToDB();

    // The settings as the controls show them.
    TournamentSettings currentSettings() const;
    // The number of targets the field stands for (1 to 56).
    int anzahlScheiben() const;

    void FormShow() override;
    void FormActivate() override;

    // Handlers, named after their controls.
    void Button8Click();
    void KlassePlusClick();
    void KlasseMinusClick();
    void BogenPlusClick();
    void BogenMinusClick();
    void ScheibePlusClick();
    void ScheibeMinusClick();
    void AnzahlScheibenChange();

protected:
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The edit, buttons and list of one of the two sorted lists (classes, bows).
    struct SortedList {
        QLineEdit *edit = nullptr;
        QPushButton *plus = nullptr;
        QPushButton *minus = nullptr;
        QListWidget *list = nullptr;
    };
    enum class SaveResult { Saved, Cancelled, Failed };

    void buildControls();
    QGroupBox *buildSortedList(SortedList &l, const char *group, const char *title,
                               const char *edit, const char *editHint, const char *textHint,
                               const char *plus, const char *plusHint, const char *minus,
                               const char *minusHint, const char *list, const char *listHint);
    QGroupBox *buildTargets();
    void connectSortedList(SortedList &l);

    void fill(const TournamentSettings &s, bool withNameAndTargets);
    void sortedListClick(SortedList &l);
    void sortedListDoubleClick(SortedList &l);
    void sortedPlusClick(SortedList &l);
    void sortedMinusClick(SortedList &l);
    void ZieleClick();
    void ZieleDblClick();
    void writeCountForm();
    void writePositionForm();
    void updateZielEnabled();
    void changed();

    SaveResult saveOpenTournament();
    SaveResult saveNewTournament();
    bool confirmGroupLoss(int targets);

    ScannerInput *m_scanner = nullptr;
    bool m_unsaved = false; // something changed since the last load or save
    QLabel *Panel1 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QRadioButton *Dauer1 = nullptr, *Dauer2 = nullptr;
    QSpinBox *AnzahlScheiben = nullptr;
    SortedList m_klassen, m_boegen;
    QGroupBox *GroupBox3 = nullptr;
    QLineEdit *Ziel = nullptr;
    QPushButton *ScheibePlus = nullptr, *ScheibeMinus = nullptr;
    QListWidget *Ziele = nullptr;
    QPushButton *Button8 = nullptr;
    QCheckBox *Vorgabe = nullptr;
};
