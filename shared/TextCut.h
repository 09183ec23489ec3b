#pragma once

#include <QString>

// Cutting a text to the width of a column or field. The width counts UTF-16 units, but a cut
// never splits a character: a surrogate pair (an emoji, a rare letter) stays whole and a letter
// keeps its combining marks, so a cut text stays valid and readable in every program.
namespace TextCut {

// The longest start of `text` that has at most `width` UTF-16 units and ends between two
// characters as a reader sees them; `text` itself when it fits.
QString left(const QString &text, qsizetype width);

} // namespace TextCut
