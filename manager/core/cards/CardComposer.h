#pragma once

#include "manager/core/cards/TKReportFRM.h"
#include "manager/store/Records.h"

// Fills the score-card template for one archer, the same way for the preview, a print run and
// the command line.
namespace CardComposer {

// "Name (Bogen)"
QString nameLine(const Archer &archer);
// "*$17*": the barcode text with Code 39's start and stop characters.
QString barcodeText(ArcherId id);
// Sets both name lines, the group line and both barcodes of `archer` (none: the fields of an
// empty record), removes the target rows and builds them in the layout the tournament needs.
void compose(TKReportFRM &card, const TournamentSettings &tournament, const Archer *archer);

} // namespace CardComposer
