#pragma once

#include <QList>

// The rules that place a score card's target rows: which layout a tournament gets, how high a
// row is, the font size of its cells, where the card starts and in which order the targets run.
// Lengths in millimetres, relative to the card's body.
namespace CardGeometry {

enum class Layout {
    TwoCopies, // two identical cards side by side (one day, at most 23 targets)
    TwoColumns // one card whose targets continue in the right column
};

inline constexpr double kBodyHeight = 118.0;
// Column headings (5 mm) and the bottom row (10.5 mm) are not rows of targets.
inline constexpr double kRowsHeight = kBodyHeight - 15.5;
inline constexpr double kRowsTop = 5.0;
inline constexpr double kRightHalf = 100.0;  // offset of the right half of the card
inline constexpr int kRightCopyNumbers = 50; // added to the right copy's cell names

Layout layoutFor(int dauer, int targets);
// Rows in one column: all targets on each copy, or half of them rounded up per column.
int rowsPerColumn(Layout layout, int targets);
double rowHeight(Layout layout, int targets);
// Twice the row height rounded to the nearest point, halves to the even point.
int fontSize(double rowHeight);
// The card starts at the archer's group; at target 1 without a group, on a card without names,
// and for a group the course does not have.
int startTarget(int gruppe, bool noName, int targets);
// s, s + 1, …, N, then 1, …, s − 1.
QList<int> targetOrder(int targets, int start);

struct Row {
    int target = 0;
    int column = 0; // 0 left, 1 right
    int row = 0;    // 1-based within its column
    double top = 0;
    double height = 0;
};

// The rows of a card. For two copies these are the rows of the left card; the right card repeats
// them in the right half.
QList<Row> rows(Layout layout, int targets, int start);

} // namespace CardGeometry
