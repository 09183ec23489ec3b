/*
 * Shortens a text to a width by stepping back from that width to the nearest grapheme boundary.
 */
#include "shared/TextCut.h"

#include <QTextBoundaryFinder>

namespace TextCut {

QString left(const QString &text, qsizetype width)
{
    if (text.size() <= width)
        return text;
    if (width <= 0)
        return {};
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // With width 2, "a" plus an emoji (three units) is cut to "a", as position 2 falls inside the
    // surrogate pair.
    characters.setPosition(width);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, characters.position()));
}

} // namespace TextCut
