/*
 * Holds the results desk's decisions as functions of their arguments, without window or file
 * access. One column table supplies field names and titles, and the sort orders are derived from
 * the field names. Text from cells, group entries and scans is checked character by character
 * before conversion, and the conversion's own result then catches overflow. The plausibility
 * checks return a reason to show, or nothing when the value can stand; they don't alter or reject
 * the value themselves.
 */
#include "manager/core/results/ResultsRules.h"

#include <algorithm>

namespace ResultsRules {
namespace {

struct ColumnDef {
    const char *field;
    const char *title;
};
// Indexed by Column, so the entries must keep the enum's order. The field names also build the
// sort index names and can't be changed as freely as the titles.
constexpr ColumnDef kColumns[ColumnCount] = {
    {"Name", "Name"},     {"Verein", "Verein"},    {"Klasse", "Klasse"},
    {"Bogen", "Bogen"},   {"Gruppe", "Gruppe"},    {"Punkte1", "Tag 1"},
    {"Punkte2", "Tag 2"}, {"PunkteGes", "Gesamt"}, {"Kill", "Kill"}};

const QString kGroupPrefix = QStringLiteral("Gruppe ");

} // namespace

QString fieldName(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromLatin1(kColumns[column].field);
}

QString title(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromLatin1(kColumns[column].title);
}

std::optional<ArcherOrder> sortOrderForColumn(int column)
{
    if (column < NameColumn || column > GruppeColumn)
        return std::nullopt;
    // The Verein column, for example, looks up "ByVerein".
    return ArcherOrders::fromIndexName(QStringLiteral("By") + fieldName(column));
}

int columnForOrder(ArcherOrder order)
{
    // Searches through sortOrderForColumn, so both directions agree without a second table.
    for (int c = NameColumn; c <= GruppeColumn; ++c)
        if (sortOrderForColumn(c) == order)
            return c;
    return -1;
}

std::optional<DayCells> dayCellsFor(int anwTage, std::optional<int> punkte1,
                                    const QList<int> &awaitingCard)
{
    switch (anwTage) {
    case 12:
        // A day total the phones filled in is not the card's: the card is typed there.
        if (awaitingCard.contains(1))
            return DayCells{true, true, Tag1Column};
        if (awaitingCard.contains(2))
            return DayCells{true, true, Tag2Column};
        // With no day waiting for its card, the cursor goes to the first day still to be filled:
        // empty or 0 points on day 1 select day 1, while 412 select day 2.
        return DayCells{true, true, punkte1.value_or(0) < 1 ? Tag1Column : Tag2Column};
    case 1:
        return DayCells{true, false, Tag1Column};
    case 2:
        return DayCells{false, true, Tag2Column};
    }
    return std::nullopt;
}

QStringList groupEntries(const QList<std::optional<int>> &groups)
{
    QList<int> numbers;
    for (const std::optional<int> &g : groups)
        if (g.value_or(0) != 0)
            numbers << *g;
    // Sorting comes first because std::unique drops only neighbouring duplicates. Groups 3, none,
    // 1, 3 and 0 end up as "Gruppe 1" and "Gruppe 3".
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList entries;
    for (int n : numbers)
        entries << kGroupPrefix + QString::number(n);
    return entries;
}

std::optional<int> groupOfEntry(const QString &entry)
{
    if (!entry.startsWith(kGroupPrefix))
        return std::nullopt;
    // The digit check is needed because toInt would also take a sign or surrounding blanks; a
    // number too large for an int fails afterwards.
    const QString digits = entry.mid(kGroupPrefix.size());
    if (digits.isEmpty() ||
        !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool isAcceptableCellText(const QString &text, int maxDigits)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // The sign doesn't count towards the limit: with four digits allowed, "-1234" passes and
    // "12345" doesn't.
    const qsizetype digits = text.size() - i;
    if (digits > maxDigits)
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<int> cellValue(const QString &text, int maxDigits)
{
    if (!isAcceptableCellText(text, maxDigits))
        return std::nullopt;
    bool ok = false;
    // Conversion fails for empty text and for a lone sign, which is how these become no value.
    const int v = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QString> implausibleDayTotal(std::optional<int> value, int anzZiele)
{
    if (!value)
        return std::nullopt;
    // With 28 targets the limit is 560, which is itself still plausible. A negative target count
    // is treated as 0.
    const int most = kMaxTargetPoints * qMax(anzZiele, 0);
    if (*value < 0)
        return QStringLiteral("Unplausibler Wert: Tagespunkte können nicht negativ sein.");
    if (*value > most)
        return QStringLiteral("Unplausibler Wert: Bei %1 Scheiben sind höchstens %2 Punkte an "
                              "einem Tag möglich.")
            .arg(anzZiele)
            .arg(most);
    return std::nullopt;
}

std::optional<QString> implausibleTargetValue(std::optional<int> value)
{
    if (!value || (*value >= 0 && *value <= kMaxTargetPoints))
        return std::nullopt;
    return QStringLiteral("Unplausibler Wert: Eine Scheibe zählt 0 bis %1 Punkte.")
        .arg(kMaxTargetPoints);
}

QString storeAnywayQuestion(const QString &why, int value)
{
    return QStringLiteral("%1\n\nSoll %2 trotzdem gespeichert werden?").arg(why).arg(value);
}

std::optional<QString> implausibleArcher(const Archer &archer, int anzZiele, int dauer)
{
    for (int total : {archer.punkte1, archer.punkte2})
        if (std::optional<QString> why = implausibleDayTotal(total, anzZiele))
            return why;
    // Widened before multiplying so the product can't overflow an int. A duration below 1 counts
    // as one day; 28 targets over 2 days allow 56 hits.
    const qint64 shots = qint64(qMax(anzZiele, 0)) * qMax(dauer, 1);
    if (archer.kill < 0 || archer.koerper < 0 || archer.kill + archer.koerper > shots)
        return QStringLiteral("Unplausibler Wert: %1 Kill- und %2 Körpertreffer bei %3 Schüssen.")
            .arg(archer.kill)
            .arg(archer.koerper)
            .arg(shots);
    return std::nullopt;
}

std::optional<ArcherId> scannedId(const QString &code)
{
    QString text = code;
    // Drops every "$", wherever it stands.
    text.remove(QLatin1Char('$'));
    if (text.startsWith(QLatin1String("/D")))
        text.replace(0, 2, QStringLiteral("  "));
    // Removes the two blanks put in place of "/D" as well as a final Enter, so "/D17" becomes
    // "17".
    text = text.trimmed();
    if (text.isEmpty() ||
        !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // A run of digits beyond the 64-bit range gives no number instead of a wrapped one.
    const ArcherId id = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// A width of 1000 gives 225 for the name column and 175 for the club column.
Layout layoutFor(int width)
{
    // Integer division truncating toward zero, also for very narrow windows.
    return {(width - 550) / 2, (width - 650) / 2};
}

} // namespace ResultsRules
