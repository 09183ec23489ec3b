// The rules of a score card and of a print run, as plain functions: layout, row height, font
// size, start target and order; selections, the day rule, what the desk opens with, the steps.
#include "manager/core/cards/CardGeometry.h"
#include "manager/core/cards/CardRules.h"

#include <QtTest>

using namespace CardGeometry;
using CardRules::Selection;
// Data columns go through Qt's meta type system, so Layout, Selection and Archer are declared to
// it for addColumn() and QFETCH, Archer as the element of QList<Archer>. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(CardGeometry::Layout)
Q_DECLARE_METATYPE(CardRules::Selection)
Q_DECLARE_METATYPE(Archer)

namespace {
Archer archer(int id, std::optional<int> gruppe, int anwTage = 12, bool neu = false,
              int punkte1 = 0)
{
    Archer a;
    a.id = id;
    a.name = QStringLiteral("Schütze %1").arg(id);
    a.gruppe = gruppe;
    a.anwTage = anwTage;
    a.szDruck1 = neu;
    a.punkte1 = punkte1;
    return a;
}

QList<int> ids(const QList<Archer> &archers)
{
    QList<int> out;
    for (const Archer &a : archers)
        out << a.id;
    return out;
}

// 1: group 2, day 1 only, new; 2: no group, day 2 only; 3: group 0, both days, new;
// 4: group 2, both; 5: group 3, day 2 only, new.
QList<Archer> course()
{
    // Ids 2 and 3 show the two ways to have no group, an empty value and 0, while 1 and 4 share
    // group 2. Each call returns a new list, so a test can append to it without touching the
    // others.
    return {archer(1, 2, 1, true), archer(2, std::nullopt, 2), archer(3, 0, 12, true),
            archer(4, 2, 12), archer(5, 3, 2, true)};
}
} // namespace

// These tests call the rules directly, with no file, process or PDF. For a card, layoutFor()
// decides the layout, the layout decides the row height, and that decides the font size;
// startTarget() supplies the first target for targetOrder() and rows(). For a run, select() picks
// the archers and plan() turns them into steps, so the tests feed the result of one into the
// other.
class TestCardRules : public QObject {
    Q_OBJECT
private slots:
    void layoutAndRows_data();
    void layoutAndRows();
    void fontSizeRounding_data();
    void fontSizeRounding();
    void startAndOrder_data();
    void startAndOrder();
    void rowPlacement_data();
    void rowPlacement();
    void selections_data();
    void selections();
    void dayRule_data();
    void dayRule();
    void opening_data();
    void opening();
    void plan_data();
    void plan();
};

void TestCardRules::layoutAndRows_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("rowsPerColumn");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("points");
    // For one day the layout changes between 23 and 24 targets; two days take two columns even
    // with 5 targets. The rows of a column share 102.5 mm, and the font size is twice the row
    // height, rounded: 102.5 / 23 is 4.457, doubled 8.91, which gives 9.
    QTest::newRow("one day, 23 targets: two copies")
        << 1 << 23 << Layout::TwoCopies << 23 << 102.5 / 23 << 9;
    QTest::newRow("one day, 24 targets: 12 + 12")
        << 1 << 24 << Layout::TwoColumns << 12 << 102.5 / 12 << 17;
    // An odd count rounds the column up, 5 targets to 3 rows, and the longer column sets the
    // height: 102.5 / 3 is 34.1667, doubled 68.33, which gives 68.
    QTest::newRow("two days, 5 targets: 3 + 2")
        << 2 << 5 << Layout::TwoColumns << 3 << 34.1667 << 68;
    QTest::newRow("N = 20, two copies") << 1 << 20 << Layout::TwoCopies << 20 << 5.125 << 10;
    QTest::newRow("N = 28, two columns") << 2 << 28 << Layout::TwoColumns << 14 << 7.3214 << 15;
    QTest::newRow("N = 56") << 2 << 56 << Layout::TwoColumns << 28 << 3.6607 << 7;
    // Without targets the height is that of a single row, the full 102.5, so there is no division
    // by 0.
    QTest::newRow("no targets") << 1 << 0 << Layout::TwoCopies << 0 << 102.5 << 205;
}

void TestCardRules::layoutAndRows()
{
    QFETCH(int, dauer);
    QFETCH(int, targets);
    QFETCH(Layout, layout);
    QFETCH(int, rowsPerColumn);
    QFETCH(double, height);
    QFETCH(int, points);
    QCOMPARE(layoutFor(dauer, targets), layout);
    QCOMPARE(CardGeometry::rowsPerColumn(layout, targets), rowsPerColumn);
    // Some data rows give the height with four decimals only: 102.5 / 3 differs from 34.1667 by
    // about 0.00003, which the tolerance has to allow.
    QVERIFY(qAbs(rowHeight(layout, targets) - height) < 1e-4);
    QCOMPARE(fontSize(rowHeight(layout, targets)), points);
}

void TestCardRules::fontSizeRounding_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("points");
    // The height is doubled and a tie goes to the even number: 10.25 gives 20.5 and then 20, 10.75
    // gives 21.5 and then 22. Rounding halves up would turn the first row into 21 and the last
    // into 103. These heights are exact in binary, so the ties are real ones.
    QTest::newRow("20.5 to even 20") << 102.5 / 10 << 20;
    QTest::newRow("21.5 to even 22") << 10.75 << 22;
    QTest::newRow("10.25 down") << 5.125 << 10;
    QTest::newRow("10.75 up") << 5.375 << 11;
    QTest::newRow("102.5 to even 102") << 102.5 / 2 << 102;
}

void TestCardRules::fontSizeRounding()
{
    QFETCH(double, height);
    QFETCH(int, points);
    QCOMPARE(fontSize(height), points);
}

void TestCardRules::startAndOrder_data()
{
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("gruppe");
    QTest::addColumn<bool>("noName");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("group 3 of 10") << 10 << 3 << false << QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 1, 2};
    QTest::newRow("group 1") << 4 << 1 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("last group") << 4 << 4 << false << QList<int>{4, 1, 2, 3};
    // 0 stands for no group and starts at target 1. So does the card without names in the next
    // row, although it is given group 3.
    QTest::newRow("no group") << 4 << 0 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("without names") << 4 << 3 << true << QList<int>{1, 2, 3, 4};
    // A group the course no longer has would list targets twice or not at all.
    QTest::newRow("group above the course") << 4 << 6 << false << QList<int>{1, 2, 3, 4};
}

void TestCardRules::startAndOrder()
{
    QFETCH(int, targets);
    QFETCH(int, gruppe);
    QFETCH(bool, noName);
    QFETCH(QList<int>, order);
    QCOMPARE(targetOrder(targets, startTarget(gruppe, noName, targets)), order);
}

void TestCardRules::rowPlacement_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("gruppe");
    // Per row: target, column, top.
    QTest::addColumn<QList<int>>("targetsLeft");
    QTest::addColumn<QList<int>>("targetsRight");
    QTest::newRow("two days, 5 targets, group 2")
        << 2 << 5 << 2 << QList<int>{2, 3, 4} << QList<int>{5, 1};
    QTest::newRow("24 targets, group 20")
        << 1 << 24 << 20 << QList<int>{20, 21, 22, 23, 24, 1, 2, 3, 4, 5, 6, 7}
        << QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // rows() lists one copy only: all its rows lie in column 0, and the second copy of the card
    // does not show up here.
    QTest::newRow("two copies: one column") << 1 << 3 << 2 << QList<int>{2, 3, 1} << QList<int>{};
}

void TestCardRules::rowPlacement()
{
    QFETCH(int, dauer);
    QFETCH(int, targets);
    QFETCH(int, gruppe);
    QFETCH(QList<int>, targetsLeft);
    QFETCH(QList<int>, targetsRight);
    const Layout layout = layoutFor(dauer, targets);
    const double h = rowHeight(layout, targets);
    QList<int> left, right;
    for (const Row &r : rows(layout, targets, startTarget(gruppe, false, targets))) {
        (r.column == 0 ? left : right) << r.target;
        // Taken after the append, so it counts from 1 and starts again in the right column: r.row
        // is the place within the column, not within the whole list.
        const int index = int((r.column == 0 ? left : right).size());
        QCOMPARE(r.row, index);
        // Rows start at 5 and follow without gaps. With 3 rows of 34.1667 the tops are 5, 39.17
        // and 73.33, and the last row ends at 107.5.
        QVERIFY(qAbs(r.top - (5 + (index - 1) * h)) < 1e-9);
        QCOMPARE(r.height, h);
        // Every row ends above the bottom row of the card.
        QVERIFY(r.top + r.height <= 107.5 + 1e-9);
    }
    QCOMPARE(left, targetsLeft);
    QCOMPARE(right, targetsRight);
}

void TestCardRules::selections_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("all") << Selection::All << 0 << QList<int>{1, 2, 3, 4, 5};
    // select() does not single out the current archer but keeps the whole list; plan() later takes
    // the one card from the choice.
    QTest::newRow("current pages through all")
        << Selection::Current << 0 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("in groups: not empty, not 0") << Selection::Grouped << 0 << QList<int>{1, 4, 5};
    QTest::newRow("group 2") << Selection::Group << 2 << QList<int>{1, 4};
    QTest::newRow("group 7: nobody") << Selection::Group << 7 << QList<int>{};
    QTest::newRow("newly added") << Selection::New << 0 << QList<int>{1, 3, 5};
}

void TestCardRules::selections()
{
    QFETCH(Selection, selection);
    QFETCH(int, group);
    QFETCH(QList<int>, ids);
    // ::ids is the helper at the top; plain ids is the expected list here.
    QCOMPARE(::ids(CardRules::select(course(), selection, group)), ids);
    // The group list offers every group with archers once, in ByGruppe order; 0 is no group.
    QCOMPARE(CardRules::groups(course()), (QList<int>{2, 3}));
}

void TestCardRules::dayRule_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<int>("day");
    QTest::addColumn<QList<int>>("printed"); // of course() in its order
    // Archers 2 and 5 come on day 2 only and get no page. The day counts for Selection::All alone:
    // the New and Group rows below still print archer 5 on day 1. Day 3 means both days.
    QTest::newRow("all, first day") << Selection::All << 1 << QList<int>{1, 3, 4};
    QTest::newRow("all, second day") << Selection::All << 2 << QList<int>{2, 3, 4, 5};
    QTest::newRow("all, both days") << Selection::All << 3 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("newly added, first day") << Selection::New << 1 << QList<int>{1, 3, 5};
    QTest::newRow("group 3, first day") << Selection::Group << 1 << QList<int>{5};
}

void TestCardRules::dayRule()
{
    QFETCH(Selection, selection);
    QFETCH(int, day);
    QFETCH(QList<int>, printed);
    CardRules::RunChoice choice;
    choice.selection = selection;
    choice.group = 3;
    choice.day = day;
    const QList<Archer> selected = CardRules::select(course(), selection, choice.group);
    const QList<CardRules::Step> steps = CardRules::plan(selected, choice);
    QList<int> got;
    // A skipped archer still has a step, with print false. If plan() left him out, nothing would
    // clear his mark and he would stay listed as new.
    QCOMPARE(steps.size(), selected.size());
    for (const CardRules::Step &s : steps) {
        // Skipped or printed, every archer of the run loses his mark.
        QVERIFY(s.clearsMark);
        if (s.print)
            got << s.archer->id;
    }
    QCOMPARE(got, printed);
}

void TestCardRules::opening_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QList<Archer>>("archers");
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<int>("day");
    QTest::newRow("one day, grouped") << 1 << course() << Selection::Grouped << 1;
    QTest::newRow("one day with points stays on day 1")
        << 1 << QList<Archer>{archer(1, 1, 12, false, 250)} << Selection::Grouped << 1;
    QTest::newRow("two days, no points") << 2 << course() << Selection::Grouped << 1;
    // One archer with day-1 points is enough to open on day 2: the five of course() have none.
    QTest::newRow("two days, day-1 points")
        << 2 << (course() << archer(9, std::nullopt, 12, false, 180)) << Selection::Grouped << 2;
    QTest::newRow("nobody in a group")
        << 2 << QList<Archer>{archer(1, 0), archer(2, std::nullopt)} << Selection::All << 1;
    QTest::newRow("no archers") << 1 << QList<Archer>{} << Selection::All << 1;
}

void TestCardRules::opening()
{
    QFETCH(int, dauer);
    QFETCH(QList<Archer>, archers);
    QFETCH(Selection, selection);
    QFETCH(int, day);
    QCOMPARE(CardRules::openingSelection(archers), selection);
    QCOMPARE(CardRules::openingDay(dauer, archers), day);
}

void TestCardRules::plan_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<bool>("noName");
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("marks");
    QTest::newRow("all") << Selection::All << false << true << 5 << 5;
    // Without names the five selected archers shrink to a single blank card that belongs to
    // nobody, so no mark is cleared.
    QTest::newRow("without names: one blank card") << Selection::All << true << true << 1 << 0;
    // Printing the current card leaves the mark alone, unlike a run over a selection, where each
    // step clears one.
    QTest::newRow("current page: one card") << Selection::Current << false << true << 1 << 0;
    QTest::newRow("current page, nobody there") << Selection::Current << false << false << 0 << 0;
}

void TestCardRules::plan()
{
    QFETCH(Selection, selection);
    QFETCH(bool, noName);
    QFETCH(bool, current);
    QFETCH(int, steps);
    QFETCH(int, marks);
    CardRules::RunChoice choice;
    choice.selection = selection;
    choice.noName = noName;
    choice.day = 3;
    // Index 3 is the archer with id 4, which the last check expects. Without a current archer a
    // Selection::Current run has no steps.
    if (current)
        choice.current = course().at(3);
    const auto got = CardRules::plan(CardRules::select(course(), selection), choice);
    QCOMPARE(got.size(), steps);
    QCOMPARE(std::count_if(got.begin(), got.end(), [](const auto &s) { return s.clearsMark; }),
             marks);
    // The step of a blank card carries no archer, so code that walks a plan must test for one
    // before reading it.
    if (noName)
        QVERIFY(!got.first().archer);
    else if (selection == Selection::Current && steps)
        QCOMPARE(got.first().archer->id, 4);
}

QTEST_MAIN(TestCardRules)
#include "tst_cardrules.moc"
