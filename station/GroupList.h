#pragma once

#include <QListWidget>

class GroupBoard;

// A list of the board: the no-group list "G" or the list of one group ("G1", "G2", …). Every
// entry carries its archer's ID (Qt::UserRole). Drags start by themselves; drag-over and drop go
// to the board, which decides and acts. A locked list starts no drags and has no drag-over
// handler, so it accepts no drop.
class GroupList : public QListWidget {
    Q_OBJECT
public:
    static inline const QString MimeType = QStringLiteral("application/x-gruppeneinteilung-id");

    GroupList(GroupBoard *board, const QString &name, QWidget *parent = nullptr);

    bool hasDragOverHandler() const { return m_dragOverHandler; }
    void setDragOverHandler(bool on) { m_dragOverHandler = on; }

    // The archer of an entry.
    static int archerId(const QListWidgetItem *item);
    QListWidgetItem *selectedEntry() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    GroupBoard *m_board;
    bool m_dragOverHandler = true;
};
