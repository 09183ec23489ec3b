#pragma once

#include "manager/store/ArcherOrder.h"
#include "manager/store/Records.h"

#include <QString>

// What one row of a printed result list holds: the texts of its cells and its format.
namespace ResultListRules {

// The name cell: with the bow class in the overview, with the class in the Scheibenschoner list,
// the name alone in a ranking.
QString nameCell(const Archer &archer, ArcherOrder order);
// The place cell of a ranking: "-" for an archer without points.
QString placeCell(const Archer &archer);
// Day points and kills: empty for an archer without points.
QString pointsCell(const Archer &archer, qint64 value);
// The total: empty while there is none.
QString totalCell(const Archer &archer);

// Fonts and height of a detail row.
struct RowFormat {
    int pointSize = 12;
    bool placeAndNameBold = false;
    bool totalBold = false;
    int heightPixels = 27; // in template pixels, 96 per inch

    bool operator==(const RowFormat &) const = default;
};
// The rows of places 1 to 3 are larger and bold; every other row, and every row of a list
// without places, has the design format.
RowFormat rowFormat(const Archer &archer, bool withPlaces);
// How the text room of a row (name, a gap, club) is shared, in millimetres.
struct TextColumns {
    qreal name = 0;
    qreal club = 0;

    bool operator==(const TextColumns &) const = default;
};
// The design widths while both columns' widest texts fit them; otherwise each column gets what
// its widest text needs, the rest going to the club, and when the two cannot both be whole, a
// column that fits into half the room is whole and the other one gets the rest.
TextColumns textColumns(qreal room, qreal gap, qreal nameDesign, qreal nameNeeds, qreal clubNeeds);

// Template pixels (96 per inch) in millimetres.
double pixelsToMm(int pixels);

} // namespace ResultListRules
