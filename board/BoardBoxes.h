#pragma once

#include "board/BoardList.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <vector>

class QLabel;
class QWidget;

// The boxes of a group board: for every group a caption strip ("Strip1" …) over its list
// ("G1" …), inside the scrolled content of the board, placed by the box layout rule and
// coloured by the fill colour rule. Both boards make and place their boxes through it.
class BoardBoxes {
public:
    struct Look {
        QFont listFont;
        QFont stripFont;
        bool framedStrips = false;
    };

    BoardBoxes(BoardList::Handler &handler, QWidget *content, const Look &look);
    ~BoardBoxes();
    BoardBoxes(const BoardBoxes &) = delete;
    BoardBoxes &operator=(const BoardBoxes &) = delete;

    // The fonts and frames of the boxes made from now on.
    void setLook(const Look &look) { m_look = look; }
    // Makes the boxes of groups 1 … `groups`, replacing any there were. `watcher` gets the
    // events of every strip and list (for the wheel and the mouse).
    void create(int groups, QObject *watcher);
    // Removes every box.
    void clear();

    int count() const { return int(m_lists.size()); }
    // The list and strip of group `group`; null when it has none.
    BoardList *list(int group) const;
    QLabel *strip(int group) const;
    bool isGroupList(const QObject *object) const;

    // Places the boxes for a scroll area `width` pixels wide; returns the rectangle they cover.
    QRect place(int width);
    // The strip of `group` shows the count of its list in the fill colour.
    void showCount(int group);
    // Paints a strip.
    static void colourStrip(QLabel *strip, const QColor &colour);

    // While a drag runs, removed boxes are hidden and kept until it ends.
    void dragStarted();
    void dragFinished();

private:
    // Hides a box of the board; true when it may be made into a new one, false when a drag keeps
    // it until the drag ends.
    bool retire(QWidget *widget);
    QLabel *takeStrip();
    BoardList *takeList();
    void dropSpares();

    BoardList::Handler &m_handler;
    QWidget *m_content;
    Look m_look;
    std::vector<BoardList *> m_lists;
    std::vector<QLabel *> m_strips;
    int m_dragging = 0;
    QList<QPointer<QWidget>> m_kept;
    QObject *m_watcher = nullptr;
    // Boxes of an earlier board, hidden, for the next create().
    std::vector<BoardList *> m_spareLists;
    std::vector<QLabel *> m_spareStrips;
};
