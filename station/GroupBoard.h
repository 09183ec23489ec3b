#pragma once

#include "shared/StationRecord.h"
#include "station/StationRules.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class GroupList;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QWidget;
class StationStore;

// The station's group board: one box (caption strip above a list) per group inside ScrollBox1,
// and the no-group list G with its heading Panel2. It never edits a list by hand: after every
// change it fills all lists and strips from the station table. Store failures leave
// UpdateGruppen and GruppenCreate as StoreError; the handlers here report them.
class GroupBoard : public QObject {
    Q_OBJECT
public:
    static inline const QString NoGroupName = QStringLiteral("G");

    struct Controls {
        QScrollArea *scrollBox = nullptr; // ScrollBox1
        QWidget *content = nullptr;       // the scrolled content of ScrollBox1
        GroupList *noGroup = nullptr;     // G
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
    GroupList *list(int group) const;
    QLabel *strip(int group) const;

    void GruppenCreate();
    void UpdateGruppen();
    void Clear();
    // Places the boxes by the width of ScrollBox1 and sizes the scrolled content.
    void layoutBoxes();

    bool DrgOver(GroupList *target, QObject *source) const;
    void DrgDrop(GroupList *target, QObject *source);

    // The pop-up menu of a group list and its two items.
    void showGruppeMenu(GroupList *list, const QPoint &globalPos);
    QMenu *gruppeMenu() const { return m_menu; }
    void setPopupComponent(GroupList *list) { m_popup = list; }
    void Gruppesperren1Click();
    void Gruppefreigeben1Click();

    void MouseEnter();
    void GMouseEnter();
    void ScrollBox1MouseWheelDown();
    void ScrollBox1MouseWheelUp();

    // A drag runs its own event loop; lists removed meanwhile are kept until it ends.
    void dragStarted();
    void dragFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void freeSlots();
    void dispose(QWidget *widget);
    void colourList(GroupList *list, const QColor &colour);
    void colourStrip(QLabel *strip, const QColor &colour);
    void watchWheel(QWidget *widget);
    void report(const QString &message);

    StationStore &m_store;
    Controls m_c;
    Sender m_send;
    ErrorReporter m_error;
    int m_groupCount = 0;
    std::array<GroupList *, StationRules::Slots> m_lists{};
    std::array<QLabel *, StationRules::Slots> m_strips{};
    QMenu *m_menu = nullptr;
    QPointer<GroupList> m_popup;
    StationRules::WheelSteps m_wheel;
    int m_dragging = 0;
    QList<QPointer<QWidget>> m_kept;
};
