/*
 * Turns a course's target count into the grid of a score card. rows() builds on the rest:
 * rowsPerColumn() splits the targets, rowHeight() shares out the fixed height and targetOrder()
 * gives the sequence from the start target. It is plain arithmetic that keeps no state.
 */
#include "manager/core/cards/CardGeometry.h"

#include <cmath>

namespace CardGeometry {

Layout layoutFor(int dauer, int targets)
{
    return dauer == 1 && targets <= 23 ? Layout::TwoCopies : Layout::TwoColumns;
}

int rowsPerColumn(Layout layout, int targets)
{
    if (targets < 1)
        return 0;
    return layout == Layout::TwoCopies ? targets : (targets + 1) / 2;
}

double rowHeight(Layout layout, int targets)
{
    const int rows = rowsPerColumn(layout, targets);
    return rows < 1 ? kRowsHeight : kRowsHeight / rows;
}

int fontSize(double rowHeight)
{
    const double points = 2 * rowHeight;
    const double below = std::floor(points);
    // Ten rows are 10.25 mm high, which gives 20.5 points and so 20; std::lround() alone would
    // round to 21.
    const double fraction = points - below;
    // A half within rounding noise of the division counts as a half.
    if (std::abs(fraction - 0.5) < 1e-9)
        return int(below) % 2 == 0 ? int(below) : int(below) + 1;
    return int(std::lround(points));
}

int startTarget(int gruppe, bool noName, int targets)
{
    if (noName || gruppe < 1 || gruppe > targets)
        return 1;
    return gruppe;
}

QList<int> targetOrder(int targets, int start)
{
    QList<int> order;
    order.reserve(qMax(0, targets));
    for (int t = start; t <= targets; ++t)
        order.append(t);
    for (int t = 1; t < start && t <= targets; ++t)
        order.append(t);
    return order;
}

QList<Row> rows(Layout layout, int targets, int start)
{
    const int perColumn = rowsPerColumn(layout, targets);
    const double h = rowHeight(layout, targets);
    QList<Row> out;
    const QList<int> order = targetOrder(targets, start);
    for (qsizetype i = 0; i < order.size(); ++i) {
        Row r;
        r.target = order.at(i);
        // With 25 targets in two columns, perColumn is 13: indexes 0 to 12 go left, 13 to 24
        // right. With two copies no index reaches perColumn.
        r.column = i < perColumn ? 0 : 1;
        r.row = int(r.column == 0 ? i : i - perColumn) + 1;
        r.top = kRowsTop + (r.row - 1) * h;
        r.height = h;
        out.append(r);
    }
    return out;
}

} // namespace CardGeometry
