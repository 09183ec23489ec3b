#pragma once

#include <QListWidget>

// A list of a group board: the no-group list "G" or the list of one group ("G1", "G2", …), in
// the manager's board and in the station's. Every entry carries its archer's ID. Drags start by
// themselves and carry the ID; whether a drop is taken and what it does is the board's
// business, through Handler. A locked list starts no drags and takes no drops.
class BoardList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole;
    static inline const QString MimeType = QStringLiteral("application/x-korvane-archer-id");

    // What a board does for its lists.
    class Handler {
    public:
        virtual ~Handler() = default;
        // Whether a name dragged from `source` may be dropped on `target`.
        virtual bool acceptsDrop(const BoardList *target, const QObject *source) const = 0;
        // A name dragged from `source` was dropped on `target`.
        virtual void dropped(BoardList *target, QObject *source) = 0;
        // A drag runs its own event loop; lists removed meanwhile must live until it ends.
        virtual void dragStarted() {}
        virtual void dragFinished() {}
        virtual void entered(BoardList *) {}
        virtual void contextMenuRequested(BoardList *, const QPoint &) {}
    };

    BoardList(Handler &handler, const QString &name, QWidget *parent = nullptr);

    // A new entry for the archer `id`. IDs are kept whole: the manager's may exceed 32 bits.
    static QListWidgetItem *makeItem(const QString &name, qint64 id);
    // The archer of an entry; -1 for none.
    static qint64 archerId(const QListWidgetItem *item);
    QListWidgetItem *selectedEntry() const;

    // A locked list starts no drags and has no drag-over handler, so it takes no drop.
    bool hasDragOverHandler() const { return m_dragOverHandler; }
    void setLocked(bool locked);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool accepts(const QObject *source) const;

    Handler &m_handler;
    bool m_dragOverHandler = true;
};
