#pragma once

#include "manager/core/printlook/PrintLook.h"
#include "manager/print/Page.h"

#include <QList>
#include <QString>

// What every printed list shares: A4 portrait with 10 mm margins, the framed title band on the
// first page (heading, organiser, class line, rule; the club's logo at its top right), and the
// finish of every page: the logo again at the top of the pages after the first and a footer in
// the bottom margin with the print date, the club's footer line and "Seite i von n". Rows end at
// the bottom margin as before, so the footer moves nothing.
namespace ListPage {

inline constexpr qreal kMargin = 10;
inline constexpr qreal kBandLeft = kMargin;
inline constexpr qreal kBandWidth = 190;
inline constexpr qreal kTitleHeight = 34.9;
inline constexpr qreal kPageBottom = 297 - kMargin;
inline constexpr qreal kHeadingTop = 28.8; // column headings, from the band's top

Print::Font arial(qreal points, bool bold = false);

// A fresh A4 portrait page.
Print::Page newPage();
// The title band of a list's first page, without its column headings.
void addTitleBand(Print::Page &page, const QString &heading, const QString &organiser,
                  const QString &classLine, const PrintLook &look);
// A column heading of the title band; without a width it is as wide as its text.
Print::TextBox columnHeading(const QString &text, qreal left, qreal width, Qt::Alignment alignment);
// Where rows start on the pages after the first: below the logo when there is one.
qreal continuationTop(const PrintLook &look);
// The logo box of the first page and of the pages after it, in millimetres from the paper.
QRectF logoBox(bool firstPage);

// Adds to every page what the look gives it: the logo on the pages after the first, and the
// footer. Runs once all pages of the list are laid out, so that it knows their number.
void finish(QList<Print::Page> &pages, const PrintLook &look);

// "Seite 2 von 4".
QString pageText(int page, int count);
// "gedruckt am 17.12.2026, 14:03".
QString printedText(const QDateTime &at);

} // namespace ListPage
