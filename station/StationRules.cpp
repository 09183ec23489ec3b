/*
 * Works out layout, limits and link state without touching a widget. The free functions depend on
 * their arguments alone, while WheelSteps, ManagerCount and Display carry state between calls.
 * Display changes just the parts of its look an event concerns, so the result depends on the order
 * of events until closed() resets it.
 */
#include "station/StationRules.h"

#include <algorithm>

namespace StationRules {

WaitingFrame waitingFrame(int windowWidth, int windowHeight, int listWidth)
{
    // A 1000 x 700 window with a 200 wide list gives shape2 (220, 200), shape3 (224, 204) and
    // label2 (280, 278).
    const QPoint shape2((windowWidth - listWidth) / 2 - 180, windowHeight / 2 - 150);
    const QPoint shape3((windowWidth - listWidth) / 2 - 176, windowHeight / 2 - 146);
    const QPoint label2(shape2.x() + 60, shape2.y() + FrameHeight / 2 - 15);
    return {shape2, shape3, label2};
}

NetworkPanel networkPanel(const QRect &panel)
{
    const QRect label(panel.left() + 2, panel.top(), NetworkLabelWidth, panel.height() - 2);
    const int side = panel.height() - 2;
    const QRect light(panel.left() + NetworkLabelWidth + 4, panel.top() + 2, side, side);
    return {label, light};
}

QRect progressPanel(const QRect &panel)
{
    return {panel.left() + 2, panel.top(), panel.width() - 4, panel.height() - 2};
}

int shownGroups(int groupCount)
{
    return std::clamp(groupCount, 0, Slots);
}

QString slotNote(int groupCount)
{
    if (groupCount <= Slots)
        return {};
    return QStringLiteral("Nur die ersten %1 von %2 Gruppen werden gezeigt")
        .arg(Slots)
        .arg(groupCount);
}

std::optional<int> groupOfListName(const QString &name)
{
    if (!name.startsWith(QLatin1Char('G'), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = QStringView(name).mid(1);
    // Checked by hand because toInt() would also take a sign or spaces, as in "G+5".
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int group = digits.toInt(&ok);
    // Rejects "G0" and numbers too large for an int.
    if (!ok || group < 1)
        return std::nullopt;
    return group;
}

int WheelSteps::add(int angleDelta)
{
    constexpr int Notch = 120;
    m_rest += angleDelta;
    const int notches = m_rest / Notch;
    // Division truncates toward zero, so the rest keeps its sign: -180 returns 1 and leaves -60,
    // and another -60 returns 1 again.
    m_rest -= notches * Notch;
    // Turned toward the user (negative delta) scrolls down.
    return -notches;
}

void ManagerCount::accepted(quintptr connection)
{
    m_open.insert(connection);
}

bool ManagerCount::ended(quintptr connection)
{
    // True only for the first report, as later ones find the connection gone.
    return m_open.remove(connection);
}

void Display::accepted(quint16 managers, const QString &address)
{
    if (managers == 0)
        return;
    m_look.status = QStringLiteral("Verbunden mit ") + address;
    m_look.light = LightGreen;
    m_look.frameVisible = false;
}

void Display::closed()
{
    // Replaces the whole look, including a tournament's title.
    m_look = Look{true, NoConnection, LightRed, Title};
}

void Display::managerFailed()
{
    m_look.title = Title;
    m_look.frameVisible = true;
}

void Display::tournament(const QString &title)
{
    m_look.title = title;
    m_look.light = LightGreen;
}

void Display::archerStored()
{
    m_look.light = LightGreen;
}

void Display::recordDropped()
{
    m_look.light = LightYellow;
}

} // namespace StationRules
