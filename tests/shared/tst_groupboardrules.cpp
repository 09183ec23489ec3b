/*
 * Fixes the numbers the group board is drawn by: a strip's colour and text from its archer count,
 * the columns that fit a width, and the place of each box. The column count feeds the geometry,
 * where 0 means a single row.
 */
#include "shared/GroupBoardRules.h"

#include <QtTest>

using namespace GroupBoardRules;

class TestGroupBoardRules : public QObject {
    Q_OBJECT

private slots:
    void fillColour_data();
    void fillColour();
    void columnCount_data();
    void columnCount();
    void boxGeometry_data();
    void boxGeometry();
};

void TestGroupBoardRules::fillColour_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");

    // Colours change between 0 and 1, 5 and 6, and 6 and 7 archers; the count in brackets is left
    // out for an empty group.
    QTest::newRow("empty") << 4 << 0 << QColor(0xA6, 0xCA, 0xF0) << "Gruppe 4";
    QTest::newRow("one") << 1 << 1 << QColor(0x00, 0xFF, 0x00) << "Gruppe 1 (1)";
    QTest::newRow("five") << 12 << 5 << QColor(0x00, 0xFF, 0x00) << "Gruppe 12 (5)";
    QTest::newRow("six") << 3 << 6 << QColor(0xFF, 0xFF, 0x00) << "Gruppe 3 (6)";
    QTest::newRow("seven") << 4 << 7 << QColor(0xFF, 0x00, 0x00) << "Gruppe 4 (7)";
    QTest::newRow("many") << 56 << 30 << QColor(0xFF, 0x00, 0x00) << "Gruppe 56 (30)";
}

void TestGroupBoardRules::fillColour()
{
    QFETCH(int, group);
    QFETCH(int, count);
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    const StripLook look = GroupBoardRules::fillColour(group, count);
    QCOMPARE(look.colour, colour);
    QCOMPARE(look.text, text);
}

void TestGroupBoardRules::columnCount_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    // Boxes stand 173 px apart: 576 holds three such steps and 1280 seven. 199 would hold one too,
    // but below 200 the answer is 0.
    QTest::newRow("design width") << 576 << 3;
    QTest::newRow("1280 px") << 1280 << 7;
    QTest::newRow("exactly one column") << 200 << 1;
    QTest::newRow("below 200 px: one row") << 199 << 0;
    QTest::newRow("no width") << 0 << 0;
    QTest::newRow("not laid out") << -100 << 0;
}

void TestGroupBoardRules::columnCount()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(GroupBoardRules::columnCount(width), columns);
}

void TestGroupBoardRules::boxGeometry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QPoint>("listTopLeft");

    QTest::newRow("first box") << 0 << 3 << QPoint(4, 24);
    QTest::newRow("third box") << 2 << 3 << QPoint(350, 24);
    // Index 3 with 3 columns is row 1, column 0: x = 0 * 173 + 4, y = 1 * 174 + 24 = 198.
    QTest::newRow("first box of row 2") << 3 << 3 << QPoint(4, 198);
    QTest::newRow("second box of row 2") << 4 << 3 << QPoint(177, 198);
    QTest::newRow("group 56 of 3 columns: row 19") << 55 << 3 << QPoint(177, 18 * 174 + 24);
    // Zero columns must not be divided by; box 5 stays in the first row at x = 869.
    QTest::newRow("one row") << 5 << 0 << QPoint(5 * 173 + 4, 24);
}

void TestGroupBoardRules::boxGeometry()
{
    QFETCH(int, index);
    QFETCH(int, columns);
    QFETCH(QPoint, listTopLeft);
    const BoxGeometry box = GroupBoardRules::boxGeometry(index, columns);
    QCOMPARE(box.list, QRect(listTopLeft, QSize(170, 150)));
    // The strip ends where the list begins: a list at y 24 has its strip at y 4.
    QCOMPARE(box.strip, QRect(listTopLeft - QPoint(0, 20), QSize(170, 20)));
}

QTEST_GUILESS_MAIN(TestGroupBoardRules)
#include "tst_groupboardrules.moc"
