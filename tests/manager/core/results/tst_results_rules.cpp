// The results desk's rules without a window: day cells, group list, sorting titles, cell input,
// implausible values, scanned numbers, column widths and the calculator's sums.
#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/ResultsRules.h"

#include <QtTest>

using namespace ResultsRules;
using OptInt = std::optional<int>;
// Qt Test carries table values as QVariants, so each column type has to be known to the meta-type
// system. QFETCH must then name exactly the type given to addColumn, as a mismatch stops the run.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(std::optional<ArcherId>)
Q_DECLARE_METATYPE(std::optional<ResultsRules::DayCells>)
Q_DECLARE_METATYPE(std::optional<ArcherOrder>)

class TestResultsRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: x_data fills a table, then x runs once for each row of it.
    // Renaming one slot without the other cuts the test off from its rows.
    void dayCells_data();
    void dayCells();
    void groupList_data();
    void groupList();
    void groupOfEntry_data();
    void groupOfEntry();
    void onlyTheFirstFiveTitlesSort_data();
    void onlyTheFirstFiveTitlesSort();
    void cellInput_data();
    void cellInput();
    void implausibleDayTotal_data();
    void implausibleDayTotal();
    void implausibleTargetValue_data();
    void implausibleTargetValue();
    void implausibleArcher_data();
    void implausibleArcher();
    void scannedId_data();
    void scannedId();
    void layout_data();
    void layout();
    void calculatorSums_data();
    void calculatorSums();
};

// The attendance code decides which day cells take part: 12 means both days, 1 and 2 a single day.
// With both days, the column chosen depends first on the days awaiting the card and then on the
// day 1 total.
void TestResultsRules::dayCells_data()
{
    QTest::addColumn<int>("anwTage");
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<std::optional<DayCells>>("cells");
    QTest::addColumn<QList<int>>("awaitingCard"); // days whose phone values wait for the card
    // The two flags stand for day 1 and day 2, the third member is the column picked for input.
    const DayCells bothInTag1{true, true, Tag1Column};
    const DayCells bothInTag2{true, true, Tag2Column};
    // Empty, 0 and negative day 1 totals all count as not done yet, so input stays in day 1.
    QTest::newRow("both days, day 1 empty")
        << 12 << OptInt() << std::optional(bothInTag1) << QList<int>{};
    QTest::newRow("both days, day 1 is 0")
        << 12 << OptInt(0) << std::optional(bothInTag1) << QList<int>{};
    QTest::newRow("both days, day 1 negative")
        << 12 << OptInt(-5) << std::optional(bothInTag1) << QList<int>{};
    // The turning point: 1 is the smallest day 1 total that sends input on to day 2.
    QTest::newRow("both days, day 1 is 1")
        << 12 << OptInt(1) << std::optional(bothInTag2) << QList<int>{};
    QTest::newRow("both days, day 1 done")
        << 12 << OptInt(250) << std::optional(bothInTag2) << QList<int>{};
    QTest::newRow("day 1 only") << 1 << OptInt(250)
                                << std::optional(DayCells{true, false, Tag1Column}) << QList<int>{};
    QTest::newRow("day 1 only, empty")
        << 1 << OptInt() << std::optional(DayCells{true, false, Tag1Column}) << QList<int>{};
    // With code 2 the day 1 total plays no part, whether it is empty or 100.
    QTest::newRow("day 2 only") << 2 << OptInt() << std::optional(DayCells{false, true, Tag2Column})
                                << QList<int>{};
    QTest::newRow("day 2 only, day 1 set")
        << 2 << OptInt(100) << std::optional(DayCells{false, true, Tag2Column}) << QList<int>{};
    // A code other than 1, 2 and 12 yields no value at all, not a DayCells with both flags off. 21
    // is not read as a reversed 12.
    QTest::newRow("code 0 changes nothing")
        << 0 << OptInt() << std::optional<DayCells>() << QList<int>{};
    QTest::newRow("code 21 changes nothing")
        << 21 << OptInt(3) << std::optional<DayCells>() << QList<int>{};
    // Day 1 came from the phones: its total is there, but the card's is still to be typed.
    QTest::newRow("both days, day 1 from phones")
        << 12 << OptInt(250) << std::optional(bothInTag1) << QList<int>{1};
    // An empty day 1 would otherwise choose day 1; the waiting day 2 overrides that.
    QTest::newRow("both days, day 2 from phones")
        << 12 << OptInt() << std::optional(bothInTag2) << QList<int>{2};
    // When both days wait, the earlier one wins, although 250 points on day 1 would normally lead
    // to day 2.
    QTest::newRow("both days from phones: day 1 first")
        << 12 << OptInt(250) << std::optional(bothInTag1) << QList<int>{1, 2};
    // A waiting day counts only if the code includes it: day 1 waits here, but code 2 leaves day 2
    // as the sole choice.
    QTest::newRow("day 2 only, day 1 awaiting stays in day 2")
        << 2 << OptInt(100) << std::optional(DayCells{false, true, Tag2Column}) << QList<int>{1};
    QTest::newRow("unknown code, phones change nothing")
        << 0 << OptInt() << std::optional<DayCells>() << QList<int>{1};
}

// The optionals are compared whole, so a row expecting no value fails if the rule returns any
// DayCells.
void TestResultsRules::dayCells()
{
    QFETCH(int, anwTage);
    QFETCH(OptInt, punkte1);
    QFETCH(std::optional<DayCells>, cells);
    QFETCH(QList<int>, awaitingCard);
    QCOMPARE(dayCellsFor(anwTage, punkte1, awaitingCard), cells);
}

void TestResultsRules::groupList_data()
{
    QTest::addColumn<QList<OptInt>>("groups");
    QTest::addColumn<QStringList>("entries");
    // The order is numeric: sorted as text, "Gruppe 12" would come before "Gruppe 2". The repeated
    // 3 and 12 give one entry each.
    QTest::newRow("ascending by number, each once")
        << QList<OptInt>{12, 3, 1, 3, 2, 12}
        << QStringList{"Gruppe 1", "Gruppe 2", "Gruppe 3", "Gruppe 12"};
    // Empty and 0 both mean that an archer has no group, so only the 5 leaves an entry.
    QTest::newRow("no group gives no entry")
        << QList<OptInt>{OptInt(), 0, 5, OptInt()} << QStringList{"Gruppe 5"};
    QTest::newRow("nobody in a group") << QList<OptInt>{OptInt(), 0} << QStringList{};
    QTest::newRow("no archers") << QList<OptInt>{} << QStringList{};
}

void TestResultsRules::groupList()
{
    QFETCH(QList<OptInt>, groups);
    QFETCH(QStringList, entries);
    QCOMPARE(groupEntries(groups), entries);
}

// The way back from a list entry to its number, undoing what groupEntries builds. Text that is not
// the prefix followed by a plain number gives no group.
void TestResultsRules::groupOfEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<OptInt>("group");
    QTest::newRow("group 3") << "Gruppe 3" << OptInt(3);
    QTest::newRow("group 56") << "Gruppe 56" << OptInt(56);
    QTest::newRow("placeholder") << "Alle" << OptInt();
    QTest::newRow("no number") << "Gruppe " << OptInt();
    // Trailing text spoils the whole entry; the leading 3 must not be picked out of it.
    QTest::newRow("not a number") << "Gruppe 3\"; DROP" << OptInt();
}

void TestResultsRules::groupOfEntry()
{
    QFETCH(QString, entry);
    QFETCH(OptInt, group);
    // The qualifier is needed: inside the class the plain name finds the test slot, which hides
    // the function of the namespace. The other tests whose slot shares its name with a rule do the
    // same.
    QCOMPARE(ResultsRules::groupOfEntry(entry), group);
}

void TestResultsRules::onlyTheFirstFiveTitlesSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<std::optional<ArcherOrder>>("order");
    // The table stores the exact type it is given, so the cast makes the constant fit the int
    // column.
    QTest::newRow("Name") << int(NameColumn) << std::optional(ArcherOrder::ByName);
    QTest::newRow("Verein") << int(VereinColumn) << std::optional(ArcherOrder::ByVerein);
    QTest::newRow("Klasse") << int(KlasseColumn) << std::optional(ArcherOrder::ByKlasse);
    QTest::newRow("Bogen") << int(BogenColumn) << std::optional(ArcherOrder::ByBogen);
    QTest::newRow("Gruppe") << int(GruppeColumn) << std::optional(ArcherOrder::ByGruppe);
    // From here on the columns hold points and kills, and a click on their titles must yield no
    // order.
    QTest::newRow("Tag 1") << int(Tag1Column) << std::optional<ArcherOrder>();
    QTest::newRow("Tag 2") << int(Tag2Column) << std::optional<ArcherOrder>();
    QTest::newRow("Gesamt") << int(GesamtColumn) << std::optional<ArcherOrder>();
    QTest::newRow("Kill") << int(KillColumn) << std::optional<ArcherOrder>();
}

void TestResultsRules::onlyTheFirstFiveTitlesSort()
{
    QFETCH(int, column);
    QFETCH(std::optional<ArcherOrder>, order);
    QCOMPARE(sortOrderForColumn(column), order);
    // For sortable columns the two functions have to be inverses, so that an order leads back to
    // the title it came from. The check on order also keeps an empty optional from being
    // dereferenced.
    if (order)
        QCOMPARE(columnForOrder(*order), column);
}

// Two questions are asked of each text: may it stand in the cell, and which number does it give.
// The digit limit differs between day cells (nine) and target cells (four).
void TestResultsRules::cellInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<OptInt>("value");
    QTest::newRow("empty") << "" << kDayDigits << true << OptInt();
    QTest::newRow("number") << "287" << kDayDigits << true << OptInt(287);
    QTest::newRow("zero") << "0" << kDayDigits << true << OptInt(0);
    QTest::newRow("minus") << "-12" << kDayDigits << true << OptInt(-12);
    QTest::newRow("plus") << "+12" << kDayDigits << true << OptInt(12);
    // A sign on its own has to be accepted, or nobody could begin typing -12. Until a digit
    // follows, the value is empty.
    QTest::newRow("lone sign is still empty") << "-" << kDayDigits << true << OptInt();
    QTest::newRow("letters") << "12a" << kDayDigits << false << OptInt();
    QTest::newRow("blank") << "1 2" << kDayDigits << false << OptInt();
    QTest::newRow("sign inside") << "1-2" << kDayDigits << false << OptInt();
    QTest::newRow("two signs") << "--1" << kDayDigits << false << OptInt();
    QTest::newRow("decimal") << "12,5" << kDayDigits << false << OptInt();
    // These are Arabic-Indic digits. QChar::isDigit would accept them, so the rule has to ask for
    // 0 to 9 itself.
    QTest::newRow("other digits") << QString::fromUtf8("١٢") << kDayDigits << false << OptInt();
    // Nine digits fit a 32-bit int whatever they are. Ten may not: 1000000000 still would,
    // 9999999999 would not, so the length alone decides.
    QTest::newRow("nine digits") << "999999999" << kDayDigits << true << OptInt(999999999);
    QTest::newRow("ten digits") << "1000000000" << kDayDigits << false << OptInt();
    // The sign does not count towards the limit: -9999 has five characters but four digits.
    QTest::newRow("target, four digits") << "-9999" << kTargetDigits << true << OptInt(-9999);
    QTest::newRow("target, five digits") << "10000" << kTargetDigits << false << OptInt();
}

void TestResultsRules::cellInput()
{
    QFETCH(QString, text);
    QFETCH(int, maxDigits);
    QFETCH(bool, acceptable);
    QFETCH(OptInt, value);
    QCOMPARE(isAcceptableCellText(text, maxDigits), acceptable);
    // Rejected text also gives an empty value, so an empty result alone does not tell "nothing
    // typed" from "not a number". That is why acceptability is checked separately.
    QCOMPARE(cellValue(text, maxDigits), value);
}

// A day total is plausible from 0 up to 20 points per target, both ends included. An empty total
// is never questioned.
void TestResultsRules::implausibleDayTotal_data()
{
    QTest::addColumn<OptInt>("value");
    QTest::addColumn<int>("anzZiele");
    QTest::addColumn<bool>("implausible");
    QTest::newRow("empty") << OptInt() << 28 << false;
    QTest::newRow("zero") << OptInt(0) << 28 << false;
    // 28 targets at 20 points each make 560, the highest total still accepted; 561 in the next row
    // is the first one refused.
    QTest::newRow("every target a kill") << OptInt(560) << 28 << false;
    QTest::newRow("one point too many") << OptInt(561) << 28 << true;
    QTest::newRow("negative") << OptInt(-1) << 28 << true;
    QTest::newRow("56 targets") << OptInt(1120) << 56 << false;
    // Without targets the limit is 20 * 0 = 0, so a single point is already too much.
    QTest::newRow("no targets set") << OptInt(1) << 0 << true;
}

void TestResultsRules::implausibleDayTotal()
{
    QFETCH(OptInt, value);
    QFETCH(int, anzZiele);
    QFETCH(bool, implausible);
    const std::optional<QString> reason = ResultsRules::implausibleDayTotal(value, anzZiele);
    QCOMPARE(reason.has_value(), implausible);
    // A total that is too high must be explained with the limit itself, such as 560 for 28
    // targets. Negative totals are left out because the limit is not what they break. Reading
    // value is fine here: the empty row expects no reason, and a failed comparison above has
    // already ended the test.
    if (reason && *value > 0)
        QVERIFY2(reason->contains(QString::number(20 * anzZiele)), qPrintable(*reason));
}

// One target gives 0 to 20 points; 21 and -1 are the nearest values outside. Values between that
// no target awards are not covered here.
void TestResultsRules::implausibleTargetValue_data()
{
    QTest::addColumn<OptInt>("value");
    QTest::addColumn<bool>("implausible");
    QTest::newRow("empty") << OptInt() << false;
    QTest::newRow("miss") << OptInt(0) << false;
    QTest::newRow("kill") << OptInt(20) << false;
    QTest::newRow("21") << OptInt(21) << true;
    QTest::newRow("-1") << OptInt(-1) << true;
}

void TestResultsRules::implausibleTargetValue()
{
    QFETCH(OptInt, value);
    QFETCH(bool, implausible);
    QCOMPARE(ResultsRules::implausibleTargetValue(value).has_value(), implausible);
}

// The checks run over a whole archer: each day's total against the limit, then kills plus body
// hits against the number of shots, which is targets times days.
void TestResultsRules::implausibleArcher_data()
{
    QTest::addColumn<int>("punkte1");
    QTest::addColumn<int>("punkte2");
    QTest::addColumn<qint64>("kill");
    QTest::addColumn<qint64>("koerper");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QString>("reason"); // a part of it; empty: plausible
    // 28 targets: at most 560 a day, 28 hits a day.
    QTest::newRow("a good result") << 540 << 520 << qint64(20) << qint64(30) << 2 << QString();
    QTest::newRow("no points") << 0 << 0 << qint64(0) << qint64(0) << 1 << QString();
    QTest::newRow("day 1 too high") << 999 << 0 << qint64(0) << qint64(0) << 2 << "560";
    QTest::newRow("day 2 negative") << 100 << -5 << qint64(0) << qint64(0) << 2 << "negativ";
    // 2 * 28 = 56 shots, all of them kills: exactly at the limit and still plausible.
    QTest::newRow("every target hit twice in two days")
        << 560 << 560 << qint64(56) << qint64(0) << 2 << QString();
    // 20 kills and 9 body hits make 29 hits, one more than the 28 shots of a single day. Neither
    // count would stand out alone.
    QTest::newRow("more hits than targets in one day")
        << 500 << 0 << qint64(20) << qint64(9) << 1 << "28 Schüssen";
    // 102 kills exceed the 56 shots of two days although both day totals of 300 are fine.
    QTest::newRow("kills corrected past the targets")
        << 300 << 300 << qint64(102) << qint64(0) << 2 << "102 Kill";
}

void TestResultsRules::implausibleArcher()
{
    QFETCH(int, punkte1);
    QFETCH(int, punkte2);
    QFETCH(qint64, kill);
    QFETCH(qint64, koerper);
    QFETCH(int, dauer);
    QFETCH(QString, reason);
    Archer a;
    a.punkte1 = punkte1;
    a.punkte2 = punkte2;
    a.kill = kill;
    a.koerper = koerper;
    const std::optional<QString> why = ResultsRules::implausibleArcher(a, 28, dauer);
    // The reason's presence is checked before its wording, so a plausible row fails as soon as any
    // reason comes back.
    QCOMPARE(why.has_value(), !reason.isEmpty());
    if (why)
        QVERIFY2(why->contains(reason), qPrintable(*why));
}

// Two forms are read: "$" plus digits and "/D" plus digits, each with or without a closing
// carriage return. Anything else gives no ID, so a misread card selects nobody.
void TestResultsRules::scannedId_data()
{
    // What the scanner typed from its start character on.
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<ArcherId>>("id");
    using OptId = std::optional<ArcherId>;
    QTest::newRow("$17") << "$17" << OptId(17);
    QTest::newRow("$17 Enter") << "$17\r" << OptId(17);
    QTest::newRow("/D17") << "/D17" << OptId(17);
    QTest::newRow("/D17 Enter") << "/D17\r" << OptId(17);
    QTest::newRow("/X17") << "/X17\r" << OptId();
    QTest::newRow("/17") << "/17" << OptId();
    QTest::newRow("D17 without the slash") << "D17" << OptId();
    QTest::newRow("start only") << "$" << OptId();
    QTest::newRow("/D only") << "/D\r" << OptId();
    QTest::newRow("letters") << "$1a7" << OptId();
    QTest::newRow("blank inside") << "$1 7" << OptId();
    // Signs are refused although a usual number conversion would take them.
    QTest::newRow("sign") << "$-17" << OptId();
    QTest::newRow("leading zeros") << "$0017" << OptId(17);
    // The card carries the whole number: none of it is cut to 32 bits.
    QTest::newRow("largest 32-bit number") << "$2147483647" << OptId(2147483647);
    // This is 2^31 + 5; squeezed into a signed 32-bit int it would turn negative.
    QTest::newRow("just past 32 bits signed") << "$2147483653" << OptId(2147483653LL);
    // Cut to 32 bits this would become 17 and silently pick another archer's card.
    QTest::newRow("2^32 + 17") << "$4294967313" << OptId(4294967313LL);
    QTest::newRow("/D 2^32 + 17") << "/D4294967313\r" << OptId(4294967313LL);
    QTest::newRow("largest 64-bit number")
        << "$9223372036854775807" << OptId(9223372036854775807LL);
    // Twenty digits exceed 64 bits. The overflow must give no ID rather than a wrapped or clamped
    // one.
    QTest::newRow("too long for a number") << "$99999999999999999999" << OptId();
}

void TestResultsRules::scannedId()
{
    QFETCH(QString, code);
    QFETCH(std::optional<ArcherId>, id);
    QCOMPARE(ResultsRules::scannedId(code), id);
}

// Both columns take half of the width beyond 1040: at 1920 that is 880 / 2 = 440, so 245 grows to
// 685 and 195 to 635.
void TestResultsRules::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("name");
    QTest::addColumn<int>("verein");
    QTest::newRow("design size") << 1040 << 245 << 195;
    QTest::newRow("full HD") << 1920 << 685 << 635;
    // The odd pixel is dropped: 1 / 2 is 0 in integer division.
    QTest::newRow("odd width") << 1041 << 245 << 195;
    // 549 - 1040 = -491, and half of it truncates to -245, giving 245 - 245 = 0. Rounding down
    // would give -246 and a name column of -1.
    QTest::newRow("truncates toward zero") << 549 << 0 << -50;
    // Negative results are passed on as they are: -540 / 2 = -270 leaves -25 and -75. No lower
    // bound is applied.
    QTest::newRow("narrow") << 500 << -25 << -75;
}

void TestResultsRules::layout()
{
    QFETCH(int, width);
    QFETCH(int, name);
    QFETCH(int, verein);
    const Layout l = layoutFor(width);
    QCOMPARE(l.nameColumn, name);
    QCOMPARE(l.vereinColumn, verein);
}

namespace {
// Per-target rows from two columns of values; -1 stands for an empty value.
QList<TargetPoints> rowsOf(const QList<int> &tag1, const QList<int> &tag2)
{
    QList<TargetPoints> rows;
    // The longer list sets the number of rows; days past the end of the shorter one stay empty.
    for (qsizetype i = 0; i < qMax(tag1.size(), tag2.size()); ++i) {
        TargetPoints r;
        // Target numbers start at 1, list positions at 0.
        r.nr = int(i) + 1;
        // Since -1 is taken as the mark for empty, a negative value in the tables has to be
        // another number, such as -5.
        if (i < tag1.size() && tag1.at(i) != -1)
            r.tag1 = tag1.at(i);
        if (i < tag2.size() && tag2.at(i) != -1)
            r.tag2 = tag2.at(i);
        rows << r;
    }
    return rows;
}
} // namespace

// The ranking value packs three figures into one number: the total, plus a hundredth per kill,
// plus a ten-thousandth per body hit. More points therefore come first, then kills, then body
// hits.
void TestResultsRules::calculatorSums_data()
{
    QTest::addColumn<QList<int>>("tag1");
    QTest::addColumn<QList<int>>("tag2");
    QTest::addColumn<int>("day1");
    QTest::addColumn<int>("day2");
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("bodyHits");
    QTest::addColumn<double>("wertung");
    // 20 + 18 + 10 = 48 with one kill (20) and one body hit (18) gives 48 + 0.01 + 0.0001. The 10
    // adds points only.
    QTest::newRow("20, 18, 10 on day 1")
        << QList<int>{20, 18, 10, -1, -1} << QList<int>{-1, -1, -1, -1, -1} << 48 << 0 << 1 << 1
        << 48.0101;
    // 14 lies just below the body hits and 21 just above the kill. Both still go into the sum of
    // 35.
    QTest::newRow("14 and 21 count as neither")
        << QList<int>{14, 21} << QList<int>{} << 35 << 0 << 0 << 0 << 35.0;
    QTest::newRow("15 and 19 are body hits")
        << QList<int>{15, 19} << QList<int>{} << 34 << 0 << 0 << 2 << 34.0002;
    QTest::newRow("20 on both days is two kills")
        << QList<int>{20} << QList<int>{20} << 20 << 20 << 2 << 0 << 40.02;
    // Day 1 gives 20 + 16 + 0 + 8 = 44, day 2 gives 17 + 20 + 20 = 57. Three kills and two body
    // hits across both days add 0.0302 to 101.
    QTest::newRow("both days mixed")
        << QList<int>{20, 16, 0, 8} << QList<int>{17, 20, 20, -1} << 44 << 57 << 3 << 2 << 101.0302;
    QTest::newRow("all empty") << QList<int>{-1, -1, -1} << QList<int>{-1, -1, -1} << 0 << 0 << 0
                               << 0 << 0.0;
    QTest::newRow("no rows") << QList<int>{} << QList<int>{} << 0 << 0 << 0 << 0 << 0.0;
    // 20 - 5 = 15 points; the kill stays counted, hence 15.01.
    QTest::newRow("negative value is summed, counts as nothing")
        << QList<int>{20, -5} << QList<int>{} << 15 << 0 << 1 << 0 << 15.01;
}

void TestResultsRules::calculatorSums()
{
    QFETCH(QList<int>, tag1);
    QFETCH(QList<int>, tag2);
    QFETCH(int, day1);
    QFETCH(int, day2);
    QFETCH(int, kills);
    QFETCH(int, bodyHits);
    QFETCH(double, wertung);
    const CalculatorSums sums = CalculatorSums::of(rowsOf(tag1, tag2));
    QCOMPARE(sums.day1, day1);
    QCOMPARE(sums.day2, day2);
    QCOMPARE(sums.total, day1 + day2);
    QCOMPARE(sums.kills, qint64(kills));
    QCOMPARE(sums.bodyHits, qint64(bodyHits));
    const RankingKey key = sums.rankingKey();
    // A total of 0 is handed on as "no total", so the key's punkteGes is empty then, not 0.
    QCOMPARE(key.punkteGes.has_value(), day1 + day2 != 0);
    // Fractions such as 0.0101 have no exact binary form, so a small margin is allowed. It is far
    // below 0.0001, the weight of one body hit.
    QVERIFY2(qAbs(key.wertung - wertung) < 1e-9, qPrintable(QString::number(key.wertung, 'f', 6)));
}

// Runs with a QCoreApplication only, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestResultsRules)
#include "tst_results_rules.moc"
