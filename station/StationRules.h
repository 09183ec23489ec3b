#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <optional>

// The station's rules that need no window: where the waiting frame stands, how the status bar
// panels are laid out, which connections count as managers, what the window shows in which state
// and how many group boxes the board can hold. The window only applies what these decide.
namespace StationRules {

// The waiting frame: two 320 x 186 rectangles and the text inside, near the middle of the board
// area of a window `windowWidth` x `windowHeight` whose no-group list is `listWidth` wide.
struct WaitingFrame {
    QPoint shape2; // teal frame
    QPoint shape3; // grey frame, 4 px right of and below the teal one
    QPoint label2; // "Warte auf Serververbindung..."

    friend bool operator==(const WaitingFrame &, const WaitingFrame &) = default;
};
inline constexpr int FrameWidth = 320;
inline constexpr int FrameHeight = 186;
WaitingFrame waitingFrame(int windowWidth, int windowHeight, int listWidth);

// Panel 1 of the status bar: the text "Netzwerkstatus: " and the round status light beside it.
struct NetworkPanel {
    QRect label;
    QRect light;

    friend bool operator==(const NetworkPanel &, const NetworkPanel &) = default;
};
inline constexpr int NetworkLabelWidth = 94;
NetworkPanel networkPanel(const QRect &panel);
// Panel 2: the progress bar.
QRect progressPanel(const QRect &panel);

// The board holds this many group boxes; a larger group count shows the first ones.
inline constexpr int Slots = 200;
int shownGroups(int groupCount);
// The note shown while groups are cut off, or the empty text.
QString slotNote(int groupCount);

// The group of a list from its name: "G12" is group 12, "G" (the no-group list) is no group.
// Names that carry no group number give no group either.
std::optional<int> groupOfListName(const QString &name);

// The wheel moves the board one row of boxes per notch; high-resolution wheels and touchpads
// send parts of a notch, which are added up until a whole one is reached.
class WheelSteps {
public:
    // Returns the rows to move: positive down, negative up.
    int add(int angleDelta);

private:
    int m_rest = 0;
};

// The open manager connections. A connection is counted once when accepted and counted off once,
// when its end is first reported, however many reports (error, disconnect) follow.
class ManagerCount {
public:
    void accepted(quintptr connection);
    // True when this report counted the connection off.
    bool ended(quintptr connection);
    quint16 count() const { return quint16(m_open.size()); }

private:
    QSet<quintptr> m_open;
};

// What the window shows of the link: waiting, connected without a tournament, or a tournament.
struct Look {
    bool frameVisible = true;
    QString status;
    QColor light;
    QString title;

    friend bool operator==(const Look &, const Look &) = default;
};

inline const QColor LightRed{0xFF, 0x00, 0x00};
inline const QColor LightGreen{0x00, 0x80, 0x00};
inline const QColor LightYellow{0xFF, 0xFF, 0x00};
inline const QString Title = QStringLiteral("Gruppeneinteilung");
inline const QString NoConnection = QStringLiteral("Keine Verbindung zum Server");

class Display {
public:
    const Look &look() const { return m_look; }

    // A connection was accepted; `managers` is the manager count after it.
    void accepted(quint16 managers, const QString &address);
    // Any connection closed: back to waiting.
    void closed();
    // An error on a manager connection: frame and plain title, light and status unchanged.
    void managerFailed();
    // A header or reset record: the tournament's title, light green.
    void tournament(const QString &title);
    void archerStored();
    void recordDropped();

private:
    Look m_look{true, NoConnection, LightRed, Title};
};

} // namespace StationRules
