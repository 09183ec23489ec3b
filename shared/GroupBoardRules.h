#pragma once

#include <QColor>
#include <QRect>
#include <QString>

// How both group boards (the manager's and the station's) draw their group boxes: the colour
// and text of a box's caption strip, and where each box stands in the scroll area.
namespace GroupBoardRules {

inline constexpr int ListWidth = 170;
inline constexpr int ListHeight = 150;
inline constexpr int StripWidth = ListWidth;
inline constexpr int StripHeight = 20;
inline constexpr int ColumnPitch = ListWidth + 3; // 173
inline constexpr int RowPitch = ListHeight + 24;  // 174
inline constexpr int WheelStep = RowPitch;        // one row of boxes per wheel event

struct StripLook {
    QColor colour;
    QString text;

    friend bool operator==(const StripLook &, const StripLook &) = default;
};

// The caption strip of group `group` holding `count` names: sky blue "Gruppe g" when empty, lime
// up to 5, yellow at 6, red from 7, each with the count: "Gruppe g (n)".
StripLook fillColour(int group, int count);

// Columns of boxes in a scroll area `scrollWidth` pixels wide; 0 means all boxes in one row.
int columnCount(int scrollWidth);

struct BoxGeometry {
    QRect list;
    QRect strip; // right above the list

    friend bool operator==(const BoxGeometry &, const BoxGeometry &) = default;
};

// Box `index` (0 for group 1) in the scrolled content, rows filled left to right.
BoxGeometry boxGeometry(int index, int columns);

} // namespace GroupBoardRules
