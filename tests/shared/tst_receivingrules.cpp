/*
 * Checks the decisions taken on a received record, apart from carrying them out. stationRule
 * yields a StationAction that may store, delete, relay, redraw, rebuild or drop; managerRule
 * yields a ManagerAction that sets an archer's group or stays at its default. Several rows fit
 * more than one rule, and these fix the order in which the rules must be tried.
 */
#include "shared/ReceivingRules.h"

#include <QtTest>

using Kind = StationAction::Kind;

class TestReceivingRules : public QObject {
    Q_OBJECT

private slots:
    void station_data();
    void station();
    void manager_data();
    void manager();
};

void TestReceivingRules::station_data()
{
    QTest::addColumn<StationRecord>("record");
    QTest::addColumn<StationAction>("action");

    const QString name50 = QString(50, u'N');
    QTest::newRow("delete record")
        << StationRecord::deleteRecord(17) << StationAction{.kind = Kind::DeleteArcher, .id = 17};
    // Text Delete and Value -1 are not enough without the right command. Since the Id is not
    // negative, the record is no reset either.
    QTest::newRow("delete text under another command only redraws")
        << StationRecord{QStringLiteral("Korvane"), 17, QStringLiteral("Delete"), -1}
        << StationAction{.kind = Kind::Redraw};
    // The delete rule has to come before the one for negative Ids, or this record would be taken
    // for a header and rebuild the table.
    QTest::newRow("delete record with negative Id is still a delete")
        << StationRecord::deleteRecord(-1) << StationAction{.kind = Kind::DeleteArcher, .id = -1};
    // Only the Value tells this archer from a delete record: 3 here, -1 there.
    QTest::newRow("archer named Delete is stored")
        << StationRecord::archer(9, QStringLiteral("Delete"), 3)
        << StationAction{.kind = Kind::StoreArcher, .id = 9, .name = "Delete", .gruppe = 3};
    QTest::newRow("group record of an archer named Delete is relayed")
        << StationRecord::group(9, QStringLiteral("Delete"), 4)
        << StationAction{.kind = Kind::Relay};
    QTest::newRow("header") << StationRecord::header(QStringLiteral("Herbstturnier"), 12)
                            << StationAction{
                                   .kind = Kind::Rebuild,
                                   .groupCount = 12,
                                   .title = QStringLiteral("Gruppeneinteilung [Herbstturnier]")};
    // 65548 is 65536 + 12, so its low 16 bits are 12.
    QTest::newRow("header takes the low 16 bits of Value")
        << StationRecord::header(QStringLiteral("T"), 65536 + 12)
        << StationAction{.kind = Kind::Rebuild, .groupCount = 12, .title = "Gruppeneinteilung [T]"};
    // All bits of -1 are set, so the low 16 give 65535 and not a negative count.
    QTest::newRow("header with Value -1")
        << StationRecord::header(QStringLiteral("T"), -1)
        << StationAction{
               .kind = Kind::Rebuild, .groupCount = 65535, .title = "Gruppeneinteilung [T]"};
    QTest::newRow("reset is a header without groups")
        << StationRecord::reset(QStringLiteral("Neu"))
        << StationAction{
               .kind = Kind::Rebuild, .groupCount = 0, .title = "Gruppeneinteilung [Neu]"};
    // The sign of the Id is looked at before the command, so a group record with Id -3 acts as a
    // header and its text becomes the title.
    QTest::newRow("negative Id wins over the command Gruppe")
        << StationRecord::group(-3, QStringLiteral("X"), 2)
        << StationAction{.kind = Kind::Rebuild, .groupCount = 2, .title = "Gruppeneinteilung [X]"};
    // Id 40000 lies above the limit for storing, yet the record is relayed: the command Gruppe is
    // decided before the limit applies.
    QTest::newRow("group record") << StationRecord::group(40000, QStringLiteral("Eva"), 5)
                                  << StationAction{.kind = Kind::Relay};
    // The limit is inclusive: 32000 in the next row is still stored.
    QTest::newRow("Id 32001 is dropped") << StationRecord::archer(32001, QStringLiteral("Eva"), 5)
                                         << StationAction{.kind = Kind::Drop};
    QTest::newRow("Id 32000 is stored")
        << StationRecord::archer(32000, QStringLiteral("Eva"), 5)
        << StationAction{.kind = Kind::StoreArcher, .id = 32000, .name = "Eva", .gruppe = 5};
    // Id 0 is an ordinary archer, not a header. Value 0 leaves gruppe at its default, whereas the
    // manager keeps the 0.
    QTest::newRow("Id 0, Value 0 means no group")
        << StationRecord::archer(0, QStringLiteral("Eva"), 0)
        << StationAction{.kind = Kind::StoreArcher, .id = 0, .name = "Eva"};
    // The day mark " (1)" makes the 50 letters 54 characters, so the cut at 50 takes off exactly
    // the mark.
    QTest::newRow("name with day mark cut to 50")
        << StationRecord::archerForTransfer(4, name50, 1, 2)
        << StationAction{.kind = Kind::StoreArcher, .id = 4, .name = name50, .gruppe = 2};
    QTest::newRow("unknown command is stored")
        << StationRecord{QStringLiteral("Hallo"), 5, QStringLiteral("Max"), 1}
        << StationAction{.kind = Kind::StoreArcher, .id = 5, .name = "Max", .gruppe = 1};
    // Neither the group rule nor the delete rule matches in lower case, so the record falls
    // through to storing, and its Value -1 is kept as the group.
    QTest::newRow("commands compare case-sensitively")
        << StationRecord{QStringLiteral("gruppe"), 5, QStringLiteral("delete"), -1}
        << StationAction{.kind = Kind::StoreArcher, .id = 5, .name = "delete", .gruppe = -1};
    QTest::newRow("commands compare whole")
        << StationRecord{QStringLiteral("Gruppe "), 5, QStringLiteral("Max"), 1}
        << StationAction{.kind = Kind::StoreArcher, .id = 5, .name = "Max", .gruppe = 1};
}

void TestReceivingRules::station()
{
    QFETCH(StationRecord, record);
    QFETCH(StationAction, action);
    // The rules see what came over the wire, not the record before encoding.
    const StationAction decided = stationRule(StationRecord::decode(record.encode().constData()));
    // Compared field by field, so a failure shows which one differs. Fields a row leaves out are
    // compared with their defaults, so a dropped record must not carry an Id or a name.
    QCOMPARE(int(decided.kind), int(action.kind));
    QCOMPARE(decided.id, action.id);
    QCOMPARE(decided.name, action.name);
    QCOMPARE(decided.gruppe, action.gruppe);
    QCOMPARE(decided.groupCount, action.groupCount);
    QCOMPARE(decided.title, action.title);
}

void TestReceivingRules::manager_data()
{
    QTest::addColumn<StationRecord>("record");
    QTest::addColumn<ManagerAction>("action");

    using M = ManagerAction::Kind;
    // Only the exact command Gruppe leads to SetGroup, with Id and Value taken over; the archer's
    // name plays no part.
    QTest::newRow("group record") << StationRecord::group(12, QStringLiteral("Eva"), 5)
                                  << ManagerAction{M::SetGroup, 12, 5};
    QTest::newRow("group 0 is stored as 0")
        << StationRecord::group(12, QStringLiteral("Eva"), 0) << ManagerAction{M::SetGroup, 12, 0};
    QTest::newRow("archer record")
        << StationRecord::archer(12, QStringLiteral("Eva"), 5) << ManagerAction{};
    QTest::newRow("header") << StationRecord::header(QStringLiteral("T"), 5) << ManagerAction{};
    QTest::newRow("lower-case command")
        << StationRecord{QStringLiteral("gruppe"), 12, QStringLiteral("Eva"), 5} << ManagerAction{};
}

// Unlike station(), this hands the record over directly, without encoding and decoding it first.
void TestReceivingRules::manager()
{
    QFETCH(StationRecord, record);
    QFETCH(ManagerAction, action);
    QVERIFY(managerRule(record) == action);
}

QTEST_GUILESS_MAIN(TestReceivingRules)
#include "tst_receivingrules.moc"
