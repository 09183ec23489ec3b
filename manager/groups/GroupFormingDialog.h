#pragma once

#include "manager/core/groups/GroupForming.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QWidget;

// "Gruppen bilden…": the rules in one dialog, with a preview of the groups as they will be
// (each box with its head count per day), their quality in a line, and the archers left out.
// Every change of a rule forms the groups anew; "Übernehmen" accepts with the options shown,
// "Abbrechen" rejects. The dialog writes nothing.
class GroupFormingDialog : public QDialog {
    Q_OBJECT
public:
    GroupFormingDialog(const GroupForming::Course &course,
                       const QList<GroupForming::Entrant> &entrants,
                       const GroupForming::Options &options, QWidget *parent = nullptr);

    GroupForming::Options options() const;
    // The groups of the preview.
    const GroupForming::Result &result() const { return m_result; }

    // "Neu mischen": another seed, another arrangement of equal rules.
    void NeuMischenClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(const GroupForming::Options &options);
    void preview();
    void showBoxes();
    // Puts the boxes into as many columns as the preview's width holds.
    void placeBoxes();
    QWidget *makeBox(const GroupForming::Group &group, QWidget *parent) const;

    GroupForming::Course m_course;
    QList<GroupForming::Entrant> m_entrants;
    GroupForming::Result m_result;

    QSpinBox *m_min = nullptr;
    QSpinBox *m_max = nullptr;
    QRadioButton *m_clubsMix = nullptr;
    QRadioButton *m_clubsTogether = nullptr;
    QRadioButton *m_bowsApart = nullptr;
    QRadioButton *m_bowsMixed = nullptr;
    QCheckBox *m_families = nullptr;
    QCheckBox *m_keep = nullptr;
    QCheckBox *m_spread = nullptr;
    QSpinBox *m_seed = nullptr;
    QLabel *m_quality = nullptr;
    QLabel *m_sizes = nullptr;
    QListWidget *m_left = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_boxes = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_boxWidgets;
    int m_columns = 0;
    QPushButton *m_apply = nullptr;
};
