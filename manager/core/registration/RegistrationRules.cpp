/*
 * Holds the rules for checking and tidying a registration, for jumping to a name by letter and for
 * placing the desk's controls. The functions keep no state and work only on their arguments, so
 * the import applies the same checks to a file's rows as the desk does to typed entries.
 */
#include "manager/core/registration/RegistrationRules.h"

#include "manager/store/ArcherOrder.h"

namespace RegistrationRules {
namespace {

// Limited to a–z, where a fixed distance leads to the capital; QChar::toUpper() would change ö and
// é as well.
QChar upperAsciiLetter(QChar c)
{
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        return QChar(c.unicode() - 'a' + 'A');
    return c;
}

} // namespace

// Only a blank starts a new word: "hans-peter muster" becomes "Hans-peter Muster".
QString capitalizeName(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out.at(i - 1) == QLatin1Char(' '))
            out[i] = upperAsciiLetter(out.at(i));
    return out;
}

QString capitalizeFirst(const QString &text)
{
    QString out = text;
    if (!out.isEmpty())
        out[0] = upperAsciiLetter(out.at(0));
    return out;
}

// 12 is the digits of both days side by side, not a sum.
std::optional<int> attendanceCode(bool tag1, bool tag2)
{
    if (tag1 && tag2)
        return 12;
    if (tag1)
        return 1;
    if (tag2)
        return 2;
    return std::nullopt;
}

bool isOneDay(int dauer)
{
    return dauer == 1;
}

DayBoxes defaultDayBoxes(int dauer)
{
    if (isOneDay(dauer))
        return {true, false, true};
    return {true, true, false};
}

DayBoxes dayBoxesFor(int dauer, int anwTage)
{
    if (isOneDay(dauer))
        return defaultDayBoxes(dauer);
    // A code other than 1, 2 or 12 leaves both boxes unticked.
    return {anwTage == 1 || anwTage == 12, anwTage == 2 || anwTage == 12, false};
}

std::optional<QString> validationMessage(const Entry &entry)
{
    if (entry.name.trimmed().isEmpty())
        return QStringLiteral("Der Name des Schützen fehlt.");
    if (!entry.bogen)
        return QStringLiteral("Die Bogenklasse fehlt.");
    if (!entry.klasse)
        return QStringLiteral("Die Schützenklasse fehlt.");
    if (!attendanceCode(entry.tag1, entry.tag2))
        return noDayMessage();
    return std::nullopt;
}

QString noDayMessage()
{
    return QStringLiteral("Es ist kein Tag für die Anmeldung angegeben.");
}

int indexFromLast(const QStringList &items, const QString &value, bool trimmed)
{
    const QString wanted = trimmed ? value.trimmed() : value;
    // Running backwards makes the last of several equal entries win: "A" in {"A", "B", "A"} gives
    // 2.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QString item = trimmed ? items.at(i).trimmed() : items.at(i);
        if (item == wanted)
            return int(i);
    }
    return -1;
}

bool isJumpLetter(const QString &text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
        return true;
    return QStringView(u"ÄÖÜßäöü").contains(c);
}

int nearestNameRow(const QStringList &namesInOrder, const QString &key)
{
    if (namesInOrder.isEmpty())
        return -1;
    // The names are in name order, so the first one at or after the key is found by halving.
    qsizetype lo = 0, hi = namesInOrder.size();
    // Names before `lo` sort before the key, those from `hi` on do not. For "C" in {"Adler",
    // "Berg", "Fuchs"} `mid` is 1, then 2, and both bounds meet at 2, "Fuchs".
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (ArcherOrders::compareNames(namesInOrder.at(mid), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // `lo` equals the size when every name sorts before the key; the last row is taken then.
    return int(qMin(lo, namesInOrder.size() - 1));
}

std::optional<ArcherId> nearestNameArcher(QList<Archer> archers, const QString &key)
{
    // Sorts its own copy, so the caller's order is untouched. The names are then listed in the
    // same order, which lets the row found index the archers too.
    ArcherOrders::sort(archers, ArcherOrder::ByName);
    QStringList names;
    names.reserve(archers.size());
    for (const Archer &a : archers)
        names << a.name;
    const int row = nearestNameRow(names, key);
    if (row < 0)
        return std::nullopt;
    return archers.at(row).id;
}

QString headerText(int count)
{
    return QStringLiteral("Anmeldungen (%1)").arg(count);
}

Layout layoutFor(int width)
{
    // Each left edge builds on the one before, so the order of the assignments matters. A width of
    // 1000 gives columns of 340, the club box at 344 with width 310, the class at 657, the bow at
    // 760 and the days at 863.
    Layout l;
    // Integer division truncating toward zero, also for windows narrower than 320 pixels.
    l.nameColumn = (width - 320) / 2;
    l.vereinColumn = l.nameColumn;
    l.nameLeft = kLabel1Left;
    l.nameWidth = l.nameColumn - 7;
    l.vereinLeft = l.nameLeft + l.nameWidth + 3;
    l.vereinWidth = l.vereinColumn - 30;
    l.klasseLeft = l.vereinLeft + l.vereinWidth + 3;
    l.bogenLeft = l.klasseLeft + kBoxWidth + 3;
    l.abbrechenLeft = l.klasseLeft;
    l.loeschenLeft = l.bogenLeft;
    l.speichernLeft = l.loeschenLeft + kBoxWidth + 3;
    l.tagLeft = l.bogenLeft + kBoxWidth + 3;
    return l;
}

} // namespace RegistrationRules
