#pragma once

#include "board/BoardBoxes.h"
#include "board/BoardList.h"
#include "shared/StationRecord.h"
#include "station/StationRules.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QWidget;
class StationStore;

// The station's group board: one box (caption strip above a list) per group inside ScrollBox1,
// and the no-group list G with its heading Panel2. It never edits a list by hand: after every
// change it fills all lists and strips from the station table. Store failures leave
// UpdateGruppen and GruppenCreate as StoreError; the handlers here report them. The lists and
// boxes are the ones the manager's board has too; this board brings the station's store and send.
class GroupBoard : public QObject, public BoardList::Handler {
    Q_OBJECT
public:
    static inline const QString NoGroupName = QStringLiteral("G");

    struct Controls {
        QScrollArea *scrollBox = nullptr; // ScrollBox1
        QWidget *content = nullptr;       // the scrolled content of ScrollBox1
        BoardList *noGroup = nullptr;     // G
        QLabel *heading = nullptr;        // Panel2
        QProgressBar *progress = nullptr; // Fortschritt
        QLabel *note = nullptr;           // shows when groups are cut off
    };
    // Sends a group record over the loopback link; true when it went out.
    using Sender = std::function<bool(const StationRecord &)>;
    using ErrorReporter = std::function<void(const QString &)>;

    GroupBoard(StationStore &store, QObject *parent = nullptr);
    ~GroupBoard() override;

    // G must exist before the board: it is made with the board as its handler.
    void setControls(const Controls &controls);
    void setSender(Sender sender) { m_send = std::move(sender); }
    void setErrorReporter(ErrorReporter reporter) { m_error = std::move(reporter); }

    int groupCount() const { return m_groupCount; }
    void setGroupCount(quint16 count) { m_groupCount = count; }

    // The list and caption strip of group `group` (null when it has none).
    BoardList *list(int group) const;
    QLabel *strip(int group) const;

    void GruppenCreate();
    void UpdateGruppen();
    void Clear();
    // Places the boxes by the width of ScrollBox1 and sizes the scrolled content.
    void layoutBoxes();

    bool DrgOver(const BoardList *target, const QObject *source) const;
    void DrgDrop(BoardList *target, QObject *source);

    // The pop-up menu of a group list and its two items.
    void showGruppeMenu(BoardList *list, const QPoint &globalPos);
    QMenu *gruppeMenu() const { return m_menu; }
    void setPopupComponent(BoardList *list) { m_popup = list; }
    void Gruppesperren1Click();
    void Gruppefreigeben1Click();

    void MouseEnter();
    void GMouseEnter();
    void ScrollBox1MouseWheelDown();
    void ScrollBox1MouseWheelUp();

    // BoardList::Handler
    bool acceptsDrop(const BoardList *target, const QObject *source) const override;
    void dropped(BoardList *target, QObject *source) override;
    void dragStarted() override;
    void dragFinished() override;
    void entered(BoardList *list) override;
    void contextMenuRequested(BoardList *list, const QPoint &globalPos) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void colourList(BoardList *list, const QColor &colour);
    void watchWheel(QWidget *widget);
    void report(const QString &message);

    StationStore &m_store;
    Controls m_c;
    Sender m_send;
    ErrorReporter m_error;
    int m_groupCount = 0;
    std::unique_ptr<BoardBoxes> m_boxes;
    QMenu *m_menu = nullptr;
    QPointer<BoardList> m_popup;
    StationRules::WheelSteps m_wheel;
};
