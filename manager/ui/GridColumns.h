#pragma once

#include <QVariant>

// One column of a grid's model: its title, whether its cells are centred, its width in pixels
// (0: as the view sizes it) and, where a model needs it, the column of Schütze it shows.
struct GridColumn {
    const char *title;
    bool centred = false;
    int width = 0;
    const char *field = nullptr;

    // The alignment of the column's cells and of its title (Qt::TextAlignmentRole).
    int alignment() const;
};

// The header look every grid of the manager shares: titles in italics, aligned like their cells.
// A grid that shows its order marks the column its rows are sorted by bold and blue and sets the
// others black.
struct GridHeader {
    bool marksOrder = false;      // the sorted column in bold blue, the others black
    const char *family = nullptr; // the titles' font; none: the application's
    int pixelSize = 0;            // with `family`

    // What the header of `column` shows for `role`; `sorted` is the column the rows are sorted
    // by, `bold` one that is always bold.
    QVariant data(const GridColumn &column, int role, bool sorted = false, bool bold = false) const;
};
