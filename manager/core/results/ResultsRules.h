#pragma once

#include "manager/store/ArcherOrder.h"
#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The results desk's rules that need no window.
namespace ResultsRules {

// The columns of the results grid.
enum Column {
    NameColumn,
    VereinColumn,
    KlasseColumn,
    BogenColumn,
    GruppeColumn,
    Tag1Column,
    Tag2Column,
    GesamtColumn,
    KillColumn,
    ColumnCount
};

// The field a column shows ("Name", "Punkte1" …).
QString fieldName(int column);
// The title of a column: the field name, or "Tag 1", "Tag 2", "Gesamt".
QString title(int column);
// Only the first five columns sort, each by the index "By" + its field name.
std::optional<ArcherOrder> sortOrderForColumn(int column);
int columnForOrder(ArcherOrder order); // -1 when no title sorts that way

// Which day cells of an archer take input, and which cell the cursor lands in.
struct DayCells {
    bool tag1Editable = false;
    bool tag2Editable = false;
    int selectedColumn = Tag1Column;

    bool operator==(const DayCells &) const = default;
};
// From the days of attendance (1, 2, 12) and the archer's day-1 points; empty for any other
// code, which leaves the grid as it is. On both days, a day whose phone values still wait for
// the card's total (`awaitingCard`) takes the cursor, the first such day first.
std::optional<DayCells> dayCellsFor(int anwTage, std::optional<int> punkte1,
                                    const QList<int> &awaitingCard = {});

// The entries of the group list: "Gruppe n", one per group present, ascending. No group (empty
// or 0) gives no entry.
QStringList groupEntries(const QList<std::optional<int>> &groups);
// The group number an entry names; empty for anything else.
std::optional<int> groupOfEntry(const QString &entry);

// A points cell's text: empty for no value, else a whole number with an optional sign and at
// most `maxDigits` digits. The editors let nothing else through.
inline constexpr int kDayDigits = 9;    // two days still add up inside the 32-bit columns
inline constexpr int kTargetDigits = 4; // the sums over every target stay in range too
bool isAcceptableCellText(const QString &text, int maxDigits);
// The value to store for a cell's text: empty for an empty cell (or a lone sign).
std::optional<int> cellValue(const QString &text, int maxDigits);

// Values that cannot come from a score card are stored as typed, but drawn in red with the
// reason in the status bar. Empty while the value is plausible.
inline constexpr int kMaxTargetPoints = 20;
std::optional<QString> implausibleDayTotal(std::optional<int> value, int anzZiele);
std::optional<QString> implausibleTargetValue(std::optional<int> value);
// Before an implausible value is stored the desk asks, naming the reason.
inline const QString kImplausibleTitle = QStringLiteral("Unplausibler Wert");
QString storeAnywayQuestion(const QString &why, int value);
// Why an archer's stored points cannot come from his score cards: a day total out of range, or
// more kills and body hits than targets shot on the tournament's days. Empty while they can.
std::optional<QString> implausibleArcher(const Archer &archer, int anzZiele, int dauer);

// The archer number in a finished scan: what the scanner typed from its start character on
// ("$17", "/D17"), a final Enter included or not. "$" is dropped and a leading "/D" stands for
// it; anything but a whole number left gives no number. The whole 64-bit number counts, as the
// card's barcode carries it.
std::optional<ArcherId> scannedId(const QString &code);

// Widths of the name and club columns for a window `width` pixels wide.
struct Layout {
    int nameColumn = 0;
    int vereinColumn = 0;
};
Layout layoutFor(int width);

} // namespace ResultsRules
