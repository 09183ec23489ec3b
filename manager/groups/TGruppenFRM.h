#pragma once

#include "board/BoardList.h"
#include "manager/core/groups/GroupForming.h"
#include "manager/ui/ChildWindow.h"

#include <memory>

class BoardBoxes;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;

// The group board: one box per target (a caption strip over a list of names) and the list
// "Ohne Gruppe" on the left. Dragging a name from one list to another saves the archer's group
// and sends it to a connected group station. The lists and boxes are the ones the station's
// board has too; this board brings the tournament file and the station link. "Gruppen bilden…"
// forms all groups by rules at once; "Rückgängig" takes the last forming back.
class TGruppenFRM : public ChildWindow, public BoardList::Handler {
    Q_OBJECT
public:
    static constexpr int MaxGroups = 56;
    // The archer's ID travels with every name in the lists.
    static constexpr int IdRole = BoardList::IdRole;

    TGruppenFRM(Session &session, MainServices &services, QWidget *parent = nullptr);
    ~TGruppenFRM() override;

    // Number of group boxes (AnzZiele of the tournament when the window was made).
    int groupCount() const { return m_groups; }

    // Rebuilds all lists and strips from the table.
    void UpdateGruppen();

    // Whether a name dragged from `source` may be dropped on the list `target`.
    bool GDragOver(const QObject *source, const QObject *target) const;
    // Drop on `target`: moves the name selected in `source`.
    void GDragDrop(QObject *source, QObject *target);
    // Moves the name in `row` of `source` to `target`: saves the archer's group, sends it to a
    // connected station and recounts the strips. Returns whether the name moved.
    bool moveArcher(QListWidget *source, int row, QListWidget *target);

    // "Gruppen bilden…": the rules in a dialog; "Übernehmen" forms the groups.
    void GruppenBildenClick();
    // Forms the groups by `options`, writes them (all in one transaction), sends them to a
    // connected station as one burst and redraws the board once. The groups before are kept for
    // "Rückgängig". Returns whether the groups were formed.
    bool formGroups(const GroupForming::Options &options);
    // "Rückgängig": the groups as they were before the last forming.
    void RueckgaengigClick();

    void GMouseEnter();
    void ScrollBox1MouseEnter();
    // `delta` in eighths of a degree, as the wheel reports it.
    void ScrollBox1MouseWheel(int delta);
    void GruppeExit(QListWidget *list);
    // Places the boxes for the current width of ScrollBox1.
    void FormResize();

    void FormShow() override;
    void FormActivate() override;

    // BoardList::Handler
    bool acceptsDrop(const BoardList *target, const QObject *source) const override;
    void dropped(BoardList *target, QObject *source) override;
    void dragStarted() override;
    void dragFinished() override;

signals:
    // The lists and strips were rebuilt from the table.
    void boardRebuilt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void createBoxes();
    bool isBoardList(const QObject *object) const;
    bool isGroupList(const QObject *object) const;
    QListWidget *groupList(int group) const;
    void addName(QListWidget *list, QListWidgetItem *item);
    void updateCounts();
    void updateUndo();
    void sendToStation(const QList<Archer> &archers);

    QLabel *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label43 = nullptr;
    QListWidget *G = nullptr;
    QPushButton *GruppenBildenBTN = nullptr;
    QPushButton *RueckgaengigBTN = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *m_content = nullptr; // the scrolled area that holds the boxes

    int m_groups = 0;
    std::unique_ptr<BoardBoxes> m_boxes;
    int m_wheelRest = 0;
};
