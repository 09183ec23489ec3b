/*
 * Decides the cell texts, the format and the column widths of a result list's rows. The functions
 * keep no state and touch no file, so a report can use the same answer for measuring and for
 * drawing.
 */
#include "manager/core/evaluation/ResultListRules.h"

namespace ResultListRules {

QString nameCell(const Archer &archer, ArcherOrder order)
{
    switch (order) {
    case ArcherOrder::ByName:
        return archer.name + QStringLiteral(" (") + archer.bogen + QLatin1Char(')');
    case ArcherOrder::BySchoner:
        return archer.name + QStringLiteral(" (") + archer.klasse + QLatin1Char(')');
    default:
        return archer.name;
    }
}

QString placeCell(const Archer &archer)
{
    // No points at all gives "-", whereas points without a place give an empty cell.
    if (!archer.punkteGes)
        return QStringLiteral("-");
    return archer.platz ? QString::number(*archer.platz) : QString();
}

QString pointsCell(const Archer &archer, qint64 value)
{
    return archer.punkteGes ? QString::number(value) : QString();
}

QString totalCell(const Archer &archer)
{
    return archer.punkteGes ? QString::number(*archer.punkteGes) : QString();
}

RowFormat rowFormat(const Archer &archer, bool withPlaces)
{
    // A missing place counts as 0 and so gets the design format.
    const int place = archer.platz.value_or(0);
    if (!withPlaces || place < 1 || place > 3)
        return {};
    return {14, true, true, 30};
}

TextColumns textColumns(qreal room, qreal gap, qreal nameDesign, qreal nameNeeds, qreal clubNeeds)
{
    // With 114 mm of text room and a name design of 60: needs of 70 and 40 give 70 and 44; 50 and
    // 60 give 54 and 60; 40 and 90 give 40 and 74; 80 and 70 give 57 each.
    const qreal text = room - gap;
    if (nameNeeds <= nameDesign && clubNeeds <= text - nameDesign)
        return {nameDesign, text - nameDesign};
    qreal name = 0;
    if (nameNeeds + clubNeeds <= text)
        name = qMax(nameNeeds, qMin(nameDesign, text - clubNeeds)); // both whole
    else if (nameNeeds <= text / 2)
        name = nameNeeds;
    else if (clubNeeds <= text / 2)
        name = text - clubNeeds;
    else
        name = text / 2;
    return {name, text - name};
}

double pixelsToMm(int pixels)
{
    // An inch has 25.4 mm, so the 27 pixels of a normal row are about 7.14 mm and the 30 of a top
    // row about 7.94 mm.
    return pixels * 25.4 / 96.0;
}

} // namespace ResultListRules
