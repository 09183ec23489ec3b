#include "shared/GroupBoardRules.h"

namespace GroupBoardRules {

StripLook fillColour(int group, int count)
{
    if (count <= 0)
        return {QColor(0xA6, 0xCA, 0xF0), QStringLiteral("Gruppe %1").arg(group)};
    const QString text = QStringLiteral("Gruppe %1 (%2)").arg(group).arg(count);
    if (count <= 5)
        return {QColor(0x00, 0xFF, 0x00), text};
    if (count == 6)
        return {QColor(0xFF, 0xFF, 0x00), text};
    return {QColor(0xFF, 0x00, 0x00), text};
}

int columnCount(int scrollWidth)
{
    constexpr int Reserve = 30; // the vertical scroll bar and the margins
    // A negative width (a widget not laid out yet) must not yield negative columns.
    return scrollWidth > Reserve ? (scrollWidth - Reserve) / ListWidth : 0;
}

BoxGeometry boxGeometry(int index, int columns)
{
    constexpr int Left = 4;
    constexpr int Top = 24;
    const int column = columns > 0 ? index % columns : index;
    const int row = columns > 0 ? index / columns : 0;
    const QRect list(column * ColumnPitch + Left, row * RowPitch + Top, ListWidth, ListHeight);
    const QRect strip(list.left(), list.top() - StripHeight, StripWidth, StripHeight);
    return {list, strip};
}

} // namespace GroupBoardRules
