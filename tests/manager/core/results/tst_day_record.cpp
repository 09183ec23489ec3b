// The rule of one archer's day where phones and the paper card meet: which total stands, when
// a difference is open, which days wait for the card, and whose values the per-target rows hold.
#include "manager/core/results/DayRecord.h"

#include <QtTest>

using OptInt = std::optional<int>;

namespace {

// One entry written short: "H3=18" a phone's 18 on target 3, "K300" a typed card total, "R40"
// the calculator's card total, "F400" a total found in the file, "X" the card's total deleted,
// "P46" the desk's choice of 46, "?5" an entry of a source this program does not know.
ScoreEntry entry(const QString &text)
{
    // Archer and day are the same for each entry, so a list built from these always describes one
    // day of one archer.
    ScoreEntry e;
    e.archer = 1;
    e.tag = 1;
    const QChar kind = text.at(0);
    const QString rest = text.mid(1);
    if (kind == 'H') {
        e.source = ScoreEntry::Source::Phone;
        // "H3=18" splits at the equals sign into target 3 and value 18.
        e.nr = rest.section('=', 0, 0).toInt();
        e.wert = rest.section('=', 1).toInt();
    } else if (kind == 'K' || kind == 'R' || kind == 'F') {
        // All three kinds are card totals and differ only in the device, which decides whether the
        // per-target rows count as the card's.
        e.source = ScoreEntry::Source::Card;
        e.wert = rest.toInt();
        e.device = kind == 'K'   ? DayRecord::kTyped
                   : kind == 'R' ? DayRecord::kCalculator
                                 : DayRecord::kFile;
    } else if (kind == 'X') {
        e.source = ScoreEntry::Source::CardDeleted;
    } else if (kind == 'P') {
        e.source = ScoreEntry::Source::Desk;
        e.wert = rest.toInt();
    } else {
        // Target and value are filled in as for a phone, so only the source can keep the entry out
        // of the sum: "?20" with "H2=18" must give 18, not 38.
        e.source = ScoreEntry::Source::Unknown;
        e.nr = 1;
        e.wert = rest.toInt();
    }
    return e;
}

// The order of the strings is the order of events. Later entries replace or reopen earlier ones,
// so shuffling a list changes its meaning.
DayRecord recordOf(const QStringList &entries)
{
    QList<ScoreEntry> list;
    for (const QString &e : entries)
        list << entry(e);
    return DayRecord::of(list);
}

} // namespace

// The rules rest on comparing two totals, the phones' sum and the card's. The card's stands once
// there is one, unless the desk chose the phones'; a day is open while the two differ and the desk
// has not settled that very pair.
class TestDayRecord : public QObject {
    Q_OBJECT
private slots:
    void standsAndOpens_data();
    void standsAndOpens();
    void storedTotalIsTheCard_data();
    void storedTotalIsTheCard();
    void phonePageShowsThePhonesValues();
};

void TestDayRecord::standsAndOpens_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<OptInt>("standing"); // the day column
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("awaiting"); // phone values, no card total yet
    QTest::addColumn<bool>("rowsHoldCard");
    QTest::newRow("nothing") << QStringList{} << OptInt() << false << false << false;
    QTest::newRow("phones alone: their sum")
        << QStringList{"H1=20", "H2=18"} << OptInt(38) << false << true << false;
    QTest::newRow("a later value of a target takes its place")
        << QStringList{"H1=20", "H1=10"} << OptInt(10) << false << true << false;
    QTest::newRow("a card typed first stays, the phones differ")
        << QStringList{"K300", "H1=20"} << OptInt(300) << true << false << false;
    QTest::newRow("phones reach the card: nothing open")
        << QStringList{"K40", "H1=20", "H2=20"} << OptInt(40) << false << false << false;
    // The phones first reach 20 + 20 = 40, then the correction to 16 makes it 36. Agreement is
    // judged anew after each entry, not remembered.
    QTest::newRow("equal, then a phone correction: open again")
        << QStringList{"K40", "H1=20", "H2=20", "H2=16"} << OptInt(40) << true << false << false;
    QTest::newRow("card typed after the phones")
        << QStringList{"H1=20", "H2=18", "K46"} << OptInt(46) << true << false << false;
    QTest::newRow("card kept") << QStringList{"H1=20", "H2=18", "K46", "P46"} << OptInt(46) << false
                               << false << false;
    QTest::newRow("phones chosen: their sum stands")
        << QStringList{"H1=20", "H2=18", "K46", "P38"} << OptInt(38) << false << false << false;
    // The desk settled 46 against 38. Target 3 raises the sum to 42, and a decision about another
    // pair no longer covers it.
    QTest::newRow("card kept, a later phone correction re-opens")
        << QStringList{"H1=20", "H2=18", "K46", "P46", "H3=4"} << OptInt(46) << true << false
        << false;
    // The choice of 38 lapses with the sum it was made for, so the day falls back to the card's 46
    // and not to the new sum of 42.
    QTest::newRow("phones chosen, a later phone correction re-opens: the card stands")
        << QStringList{"H1=20", "H2=18", "K46", "P38", "H3=4"} << OptInt(46) << true << false
        << false;
    // The card total is the same 46 as before, yet typing it again cancels the decision. Comparing
    // values alone would miss this.
    QTest::newRow("phones chosen, the card typed again asks again")
        << QStringList{"H1=20", "H2=18", "K46", "P38", "K46"} << OptInt(46) << true << false
        << false;
    // Here the phones move away and return: 38 is settled, 30 reopens the day, and 38 matches the
    // settled pair again, so no new decision is needed.
    QTest::newRow("back to the pair that was settled")
        << QStringList{"K46", "H1=20", "H2=18", "P46", "H2=10", "H2=18"} << OptInt(46) << false
        << false << false;
    QTest::newRow("the calculator's card: the rows are the card's")
        << QStringList{"H1=20", "R40"} << OptInt(40) << true << false << true;
    // Typing a total changes only the total. The rows still hold what the calculator wrote, so
    // they remain the card's.
    QTest::newRow("a typed card after the calculator's keeps the card's rows")
        << QStringList{"R40", "K41", "H1=20"} << OptInt(41) << true << false << true;
    QTest::newRow("phones chosen: the rows are theirs again")
        << QStringList{"H1=20", "R40", "P20"} << OptInt(20) << false << false << false;
    QTest::newRow("a typed card leaves the rows to the phones")
        << QStringList{"H1=20", "K40"} << OptInt(40) << true << false << false;
    // Deleting the card removes its total, so the day goes back to the phones' 20 and waits for a
    // card once more.
    QTest::newRow("card deleted: the phones' sum again")
        << QStringList{"H1=20", "K40", "X"} << OptInt(20) << false << true << false;
    QTest::newRow("card deleted without phones: nothing")
        << QStringList{"K40", "X"} << OptInt() << false << false << false;
    QTest::newRow("a total found in the file is a card")
        << QStringList{"F400", "H1=20"} << OptInt(400) << true << false << false;
    // Files from before card totals were kept: the desk kept the total its row held.
    QTest::newRow("old file: the card's total was chosen")
        << QStringList{"H1=20", "H2=18", "P46"} << OptInt(46) << false << false << false;
    // No card entry exists, so the choice is read by its value: 38 equals the phones' sum and the
    // day still waits for a card, while the 46 in the row before differs and counts as the card's
    // total.
    QTest::newRow("old file: the phones' total was chosen")
        << QStringList{"H1=20", "H2=18", "P38"} << OptInt(38) << false << true << false;
    QTest::newRow("an unknown source counts for nothing")
        << QStringList{"?20", "H2=18"} << OptInt(18) << false << true << false;
}

void TestDayRecord::standsAndOpens()
{
    QFETCH(QStringList, entries);
    QFETCH(OptInt, standing);
    QFETCH(bool, open);
    QFETCH(bool, awaiting);
    QFETCH(bool, rowsHoldCard);
    const DayRecord r = recordOf(entries);
    QCOMPARE(r.standing(), standing);
    QCOMPARE(r.open(), open);
    QCOMPARE(r.awaitingCard(), awaiting);
    QCOMPARE(r.rowsHoldCard(), rowsHoldCard);
    // Entries added one by one say the same.
    DayRecord added;
    // A record grown from empty has to agree with one built in a single pass, including the row
    // without entries, where no total stands and nothing is open.
    for (const QString &e : entries)
        added.add(entry(e));
    QCOMPARE(added.standing(), standing);
    QCOMPARE(added.open(), open);
}

// A stored total counts as a card's when the entries do not explain it, that is, when it differs
// from the total that stands. The remaining rows deal with a stored 0, which may just mean empty.
void TestDayRecord::storedTotalIsTheCard_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<OptInt>("stored");
    QTest::addColumn<bool>("rowsHaveValues");
    QTest::addColumn<bool>("card");
    QTest::newRow("nothing stored") << QStringList{} << OptInt() << false << false;
    // A 0 is ambiguous, so the rows decide: without values it means nothing was entered, with
    // values it is a real result of 0.
    QTest::newRow("the 0 an empty take-over leaves")
        << QStringList{} << OptInt(0) << false << false;
    QTest::newRow("a 0 the rows give") << QStringList{} << OptInt(0) << true << true;
    QTest::newRow("typed before any entry") << QStringList{} << OptInt(400) << false << true;
    QTest::newRow("entered in a calculator before any entry")
        << QStringList{} << OptInt(48) << true << true;
    QTest::newRow("the phones' sum") << QStringList{"H1=20"} << OptInt(20) << true << false;
    QTest::newRow("typed over the phones' sum elsewhere")
        << QStringList{"H1=20"} << OptInt(400) << true << true;
    // The stored 300 is already recorded as the card's total, so there is nothing new to take
    // over; 305 in the next row matches neither 300 nor the phones' 20.
    QTest::newRow("the card's total")
        << QStringList{"K300", "H1=20"} << OptInt(300) << true << false;
    QTest::newRow("changed by another program")
        << QStringList{"K300", "H1=20"} << OptInt(305) << true << true;
    QTest::newRow("empty after the card was deleted")
        << QStringList{"K300", "X"} << OptInt(0) << false << false;
}

void TestDayRecord::storedTotalIsTheCard()
{
    QFETCH(QStringList, entries);
    QFETCH(OptInt, stored);
    QFETCH(bool, rowsHaveValues);
    QFETCH(bool, card);
    QCOMPARE(recordOf(entries).storedIsCard(stored, rowsHaveValues), card);
}

void TestDayRecord::phonePageShowsThePhonesValues()
{
    // A typed total leaves the rows to the phones. The second argument is what the row holds:
    // target 3 shows the phone's own 18, not the row's 16.
    const DayRecord phones = recordOf({"H3=18", "K40"});
    QCOMPARE(phones.shownOnPhone(3, 16), OptInt(18));
    // Rows the phones fill: what they hold.
    QCOMPARE(phones.shownOnPhone(4, 12), OptInt(12));
    // With neither a phone entry nor a row value the target stays empty rather than showing 0.
    QCOMPARE(phones.shownOnPhone(5, std::nullopt), OptInt());
    // Rows that hold the card's values show the phones nothing of them.
    const DayRecord card = recordOf({"H3=18", "R40"});
    // The phone's own entry is still shown when the calculator has filled the rows; only targets
    // without one are left blank, so the 12 on target 4 is held back.
    QCOMPARE(card.shownOnPhone(3, 16), OptInt(18));
    QCOMPARE(card.shownOnPhone(4, 12), OptInt());
}

// The rules work on plain values, so the test runs without any application object.
QTEST_APPLESS_MAIN(TestDayRecord)
#include "tst_day_record.moc"
