// Scoring from phones in the core: the groups' tokens, entries that land exactly as the
// calculator's, every refusal writing nothing, the second scorer's check, and files that never
// used it staying as they were.
#include "manager/core/cards/CardComposer.h"
#include "manager/core/cards/CardExport.h"
#include "manager/core/cards/TKReportFRM.h"
#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/core/phone/ScoreCheck.h"
#include "manager/core/phone/WriteLimit.h"
#include "manager/core/results/CalculatorSums.h"
#include "manager/core/results/DayTotals.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/print/PagePainter.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "tests/manager/core/phone/PhoneFixture.h"
#include "tests/support/PdfReadback.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace PhoneFixture;
using OptInt = std::optional<int>;

namespace {

// Builds the bytes a phone would post. Inside parseRefusesBadBodies the fetched variable of the
// same name hides this function.
QByteArray body(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// QTest carries test columns in QVariants, so the list of fixture values has to be known as a
// metatype. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(QList<Value>)

class TestPhoneScoring : public QObject {
    Q_OBJECT
private slots:
    // QTest finds these slots through the meta-object. A slot ending in _data fills the table for
    // the slot of the same name without the ending, which then runs once per row, so both names
    // must change together.
    void tokensAreRandomPerGroupAndDay();
    void renewingStopsOldLinks();
    void cardTokensWaitForTheirMarks();
    void phoneEntryEqualsCalculatorEntry_data();
    void phoneEntryEqualsCalculatorEntry();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void parseRefusesBadBodies_data();
    void parseRefusesBadBodies();
    void sameEntryTwiceIsStoredOnce();
    void laterEntryWinsAndBothAreKept();
    void failedWriteChangesNothing();
    void fileWithoutPhoneScoringStaysUnchanged();
    void pageShowsTheGroupAsItIsNow();
    void secondScorer_data();
    void secondScorer();
    void choosingThePhoneRestoresItsValues();
    void theCardStaysTheRecord_data();
    void theCardStaysTheRecord();
    void typedTotalsLeaveFilesWithoutPhoneScoring();
    void cardCodeKeepsClearOfTheLayout_data();
    void cardCodeKeepsClearOfTheLayout();
    void printedCardsCarryTheGroupLink();
    void writesPerTokenAreLimited();
};

void TestPhoneScoring::tokensAreRandomPerGroupAndDay()
{
    Fixture f(2, 10);
    const QList<GroupAccess> all = GroupAccesses::ensureAll(*f.file, f.settings);
    // Ten targets on two days make twenty accesses, whether or not anyone is in the group: the
    // fixture fills just groups 2 and 5.
    QCOMPARE(all.size(), 20);
    QSet<QString> seen;
    for (const GroupAccess &a : all) {
        // Each character carries 5 bits: 128 / 5 = 25.6, rounded up to 26.
        QCOMPARE(a.token.size(), 26); // 128 bits in base 32
        QVERIFY(QRegularExpression("^[A-Z2-7]+$").match(a.token).hasMatch());
        seen.insert(a.token);
    }
    QCOMPARE(seen.size(), 20);
    // Asking again makes nothing new.
    QCOMPARE(GroupAccesses::ensureAll(*f.file, f.settings), all);
    QCOMPARE(GroupAccesses::link("127.0.0.1", 8080, "ABC"), QString("http://127.0.0.1:8080/g/ABC"));
}

// Renewing replaces the tokens rather than adding to them. The old token must stop working both
// for writing and for reading the page, while values entered through it stay stored.
void TestPhoneScoring::renewingStopsOldLinks()
{
    Fixture f;
    const QString old = f.token(2, 1);
    QVERIFY(f.enter({0, 1, 3, 18}).ok());
    const QList<GroupAccess> renewed = GroupAccesses::renewAll(*f.file, f.settings);
    // Still one access per group and day, ten times two, so no old token remains beside its
    // successor.
    QCOMPARE(renewed.size(), 20);
    for (const GroupAccess &a : renewed)
        QVERIFY(a.token != old);
    const QStringList before = f.points();
    // Calls apply() directly, because Fixture::enter looks up the current token and would send the
    // new one.
    const PhoneEntry::Outcome o =
        PhoneEntry::apply(*f.file, old, {"x1", f.ids.at(0), 1, 4, 20, "phone-a"});
    QCOMPARE(o.kind, PhoneEntry::Outcome::Kind::Refused);
    QCOMPARE(o.httpStatus(), 403);
    QVERIFY(o.message.contains("gilt nicht mehr"));
    QCOMPARE(f.points(), before);
    QVERIFY(!PhoneEntry::page(*f.file, old));
    // The same entry goes through with the renewed token, so the refusal above came from the old
    // link and not from the value.
    QVERIFY(f.enter({0, 1, 4, 20}).ok());
}

// Card printing can ask for links before it may write to the file. CardTokens holds a new token in
// memory, hands out the same link on each request for that group and day, and stores it with
// write().
void TestPhoneScoring::cardTokensWaitForTheirMarks()
{
    Fixture f;
    GroupAccesses::CardTokens tokens({"10.0.0.7", 8080}, *f.file);
    const QString link = tokens.linkFor(2, 1);
    QVERIFY(link.startsWith("http://10.0.0.7:8080/g/"));
    QCOMPARE(tokens.linkFor(2, 1), link);
    // Group 0 stands for an archer without a group, whose card gets no link.
    QVERIFY(tokens.linkFor(0, 1).isEmpty());
    // Nothing in the file until the card's mark is written.
    QVERIFY(!PhoneScoringTables::exist(f.file->db()));
    tokens.write();
    const QList<GroupAccess> stored = PhoneScoringTables::accesses(f.file->db());
    // Just the access that was asked for is stored, unlike ensureAll, which makes one for each
    // group and day.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(GroupAccesses::link("10.0.0.7", 8080, stored.first().token), link);
    // A second run finds the stored token.
    GroupAccesses::CardTokens again({"10.0.0.7", 8080}, *f.file);
    QCOMPARE(again.linkFor(2, 1), link);
}

void TestPhoneScoring::phoneEntryEqualsCalculatorEntry_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QList<Value>>("values");
    QTest::newRow("one value") << 2 << QList<Value>{{0, 1, 3, 18}};
    // 20 counts as a kill, 18 as a body hit and 10 as neither. Bert's 0 on the last target is an
    // entered value, not an empty one.
    QTest::newRow("kill, body hit, nothing")
        << 2 << QList<Value>{{0, 1, 1, 20}, {0, 1, 2, 18}, {0, 1, 3, 10}, {1, 1, 10, 0}};
    QTest::newRow("both days, two archers")
        << 2 << QList<Value>{{0, 1, 2, 20}, {0, 2, 2, 20}, {2, 2, 9, 15}, {0, 2, 10, 19}};
    // The second value for target 5 replaces the first, so the day is 16 + 20 = 36; adding both
    // values would give 50.
    QTest::newRow("a target entered again")
        << 2 << QList<Value>{{0, 1, 5, 14}, {0, 1, 5, 16}, {0, 1, 6, 20}};
    QTest::newRow("one-day tournament") << 1 << QList<Value>{{0, 1, 1, 8}, {1, 1, 7, 20}};
}

// Feeds the same values to two tournaments, one through the phone path and one through the
// calculator path, and compares each column of Schütze and Punkte. Both fixtures insert the same
// archers in the same order, so the IDs agree. The phone tables are outside the comparison, as the
// desk file has no entries.
void TestPhoneScoring::phoneEntryEqualsCalculatorEntry()
{
    QFETCH(int, dauer);
    QFETCH(QList<Value>, values);
    Fixture byPhone(dauer, 10, "phone.tm3");
    Fixture byDesk(dauer, 10, "desk.tm3");
    for (const Value &v : values) {
        const PhoneEntry::Outcome o = byPhone.enter(v);
        QVERIFY2(o.kind == PhoneEntry::Outcome::Kind::Stored, qPrintable(o.message));
        // The desk enters each value right after the phone, so a value entered again overwrites
        // its predecessor in both files.
        byDesk.calculate(v);
    }
    QCOMPARE(byPhone.points(), byDesk.points());
}

// The token used is for group 2 on day 1, and each row breaks one condition. Index 3 is Dora in
// group 5, index 2 is Cora, who shoots on day 2, and target 11 lies beyond the fixture's ten.
void TestPhoneScoring::refusalsWriteNothing_data()
{
    QTest::addColumn<int>("archer");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("archer of another group") << 3 << 1 << 1 << "nicht zur Gruppe 2";
    QTest::newRow("no such archer") << 99 << 1 << 1 << "nicht zur Gruppe 2";
    // Anna is registered for both days, so it is the token's day that refuses her here, not her
    // registration.
    QTest::newRow("another day") << 0 << 2 << 1 << "nur für Tag 1";
    QTest::newRow("not registered for the day") << 2 << 1 << 1 << "nicht angemeldet";
    QTest::newRow("target beyond the course") << 0 << 1 << 11 << "Scheibe 11 gibt es";
}

void TestPhoneScoring::refusalsWriteNothing()
{
    QFETCH(int, archer);
    QFETCH(int, day);
    QFETCH(int, target);
    QFETCH(QString, message);
    Fixture f;
    const QString token = f.token(2, 1);
    // One accepted entry first, so that the comparison below has real points and a kept entry that
    // a refused write could disturb.
    QVERIFY(f.enter({0, 1, 2, 12}).ok());
    const QStringList before = f.points();
    const int entries = int(PhoneScoringTables::entries(f.file->db()).size());
    // An index beyond the fixture's four archers becomes ID 999, which belongs to nobody.
    const ArcherId id = archer < f.ids.size() ? f.ids.at(archer) : 999;
    const PhoneEntry::Outcome o =
        PhoneEntry::apply(*f.file, token, {"refused", id, day, target, 20, "phone-a"});
    QCOMPARE(o.kind, PhoneEntry::Outcome::Kind::Refused);
    QCOMPARE(o.httpStatus(), 403);
    QVERIFY2(o.message.contains(message), qPrintable(o.message));
    QCOMPARE(f.points(), before);
    // Unchanged points are not enough: a refused value must not be kept among the entries either,
    // or the second scorer's check would count it.
    QCOMPARE(PhoneScoringTables::entries(f.file->db()).size(), entries);
}

void TestPhoneScoring::parseRefusesBadBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Varies the value alone and keeps the rest valid, so a 422 can come from nothing but the
    // value. A body that is malformed in other ways gets 400.
    const auto entry = [](const QJsonValue &value) {
        return body({{"entry", "e1"}, {"archer", 1}, {"day", 1}, {"target", 3}, {"value", value}});
    };
    QTest::newRow("21") << entry(21) << 422 << "21 Punkte gibt es nicht";
    QTest::newRow("-1") << entry(-1) << 422 << "-1 Punkte gibt es nicht";
    QTest::newRow("abc") << entry("abc") << 422 << "„abc“ ist keine ganze Zahl";
    QTest::newRow("12.5") << entry(12.5) << 422 << "keine ganze Zahl";
    // A default QJsonValue is null: the key is present but holds nothing.
    QTest::newRow("no value") << entry(QJsonValue()) << 422 << "keine ganze Zahl";
    QTest::newRow("not JSON") << QByteArray("value=20") << 400 << "kein gültiger Eintrag";
    QTest::newRow("no entry id") << body({{"archer", 1}, {"day", 1}, {"target", 3}, {"value", 20}})
                                 << 400 << "Kennung";
    QTest::newRow("day 3")
        << body({{"entry", "e"}, {"archer", 1}, {"day", 3}, {"target", 3}, {"value", 20}}) << 400
        << "Tag muss 1 oder 2";
    // One byte over the limit. The blanks are not valid JSON either, so the expected 413 also
    // fixes the order: size is checked before the body is parsed.
    QTest::newRow("oversized") << QByteArray(PhoneEntry::kMaxBody + 1, ' ') << 413 << "zu groß";
}

void TestPhoneScoring::parseRefusesBadBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // parse() returns either a Request or the Outcome that refuses it. It needs no tournament, so
    // these bodies fail before a file is involved.
    const auto parsed = PhoneEntry::parse(body);
    QVERIFY(std::holds_alternative<PhoneEntry::Outcome>(parsed));
    const PhoneEntry::Outcome &o = std::get<PhoneEntry::Outcome>(parsed);
    QCOMPARE(o.httpStatus(), status);
    QVERIFY2(o.message.contains(message), qPrintable(o.message));
}

// A phone that lost the reply sends its entry again with the same entry id. The repeat must report
// success, or the phone would go on trying, yet must add neither points nor a second entry.
void TestPhoneScoring::sameEntryTwiceIsStoredOnce()
{
    Fixture f;
    QCOMPARE(f.enter({0, 1, 3, 18}, "same").kind, PhoneEntry::Outcome::Kind::Stored);
    const QStringList after = f.points();
    const PhoneEntry::Outcome again = f.enter({0, 1, 3, 18}, "same");
    QCOMPARE(again.kind, PhoneEntry::Outcome::Kind::AlreadyStored);
    QCOMPARE(again.httpStatus(), 200);
    QCOMPARE(f.points(), after);
    QCOMPARE(PhoneScoringTables::entries(f.file->db()).size(), 1);
    // Text that holds a whole number counts as one.
    const auto parsed = PhoneEntry::parse(
        body({{"entry", "t"}, {"archer", "7"}, {"day", 1}, {"target", 2}, {"value", " 16 "}}));
    QVERIFY(std::holds_alternative<PhoneEntry::Request>(parsed));
    // The blanks around 16 are dropped, and the archer's ID may come as text too.
    QCOMPARE(std::get<PhoneEntry::Request>(parsed).value, 16);
    QCOMPARE(std::get<PhoneEntry::Request>(parsed).archer, 7);
}

// Two phones enter the same target under different entry ids, so neither is a repeat. The later
// value decides the total, and both stay in the entries as a record of who sent what. The times
// are passed in so that the order does not hang on the clock.
void TestPhoneScoring::laterEntryWinsAndBothAreKept()
{
    Fixture f;
    const QString token = f.token(2, 1);
    const QDateTime t0(QDate(2026, 5, 9), QTime(10, 0), Qt::UTC);
    QVERIFY(PhoneEntry::apply(*f.file, token, {"a", f.ids.at(0), 1, 4, 18, "phone-a"}, t0).ok());
    QVERIFY(
        PhoneEntry::apply(*f.file, token, {"b", f.ids.at(0), 1, 4, 10, "phone-b"}, t0.addSecs(5))
            .ok());
    // 10, not 18 + 10 = 28: the later value takes the place of the earlier one.
    QCOMPARE(f.file->archer(f.ids.at(0))->punkte1, 10);
    const QList<ScoreEntry> kept = PhoneScoringTables::entries(f.file->db(), f.ids.at(0), 1);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).wert, 18);
    QCOMPARE(kept.at(0).device, QString("phone-a"));
    QCOMPARE(kept.at(0).zeit, t0);
    QCOMPARE(kept.at(0).source, ScoreEntry::Source::Phone);
    QCOMPARE(kept.at(1).wert, 10);
    QCOMPARE(kept.at(1).device, QString("phone-b"));
}

void TestPhoneScoring::failedWriteChangesNothing()
{
    Fixture f;
    QVERIFY(f.enter({0, 1, 2, 12}).ok());
    // The trigger makes SQLite abort each insert into Einträge, like a full disk. It can be
    // created only after the first entry, which brought the table into being.
    f.file->db().exec("CREATE TRIGGER full BEFORE INSERT ON \"Einträge\" BEGIN SELECT "
                      "RAISE(ABORT, 'database or disk is full'); END");
    const QStringList before = f.points();
    const PhoneEntry::Outcome o = f.enter({0, 1, 3, 20});
    QCOMPARE(o.kind, PhoneEntry::Outcome::Kind::NotStored);
    // 503 marks a failure to store, which may pass, as opposed to the 403 of a refusal.
    QCOMPARE(o.httpStatus(), 503);
    QVERIFY(o.message.startsWith("nicht gespeichert"));
    // The phone is not told where the file lies or what the engine said.
    QVERIFY2(!o.message.contains(f.file->path()) && !o.message.contains("disk is full"),
             qPrintable(o.message));
    // Points and entry stand or fall together: had the points been written without their entry,
    // this comparison would fail.
    QCOMPARE(f.points(), before);
}

// Runs in three openings of one file: note its state, read from it without effect, then switch
// phone scoring on. Each time the file is closed before hashing, so the hash covers what is really
// on disk.
void TestPhoneScoring::fileWithoutPhoneScoringStaysUnchanged()
{
    QString path;
    QStringList schema;
    QByteArray hash;
    Fixture f;
    path = f.file->path();
    schema = f.tables();
    // Closes the database but keeps the fixture, whose temporary folder holds the file. From here
    // on the fixture's helpers that use the file must not be called.
    f.file.reset();
    hash = TestSupport::fileHash(path);
    {
        std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
        // Reading, a refused entry and the check leave the file as it was.
        QVERIFY(!PhoneEntry::page(*file, "NOSUCHTOKEN"));
        QCOMPARE(PhoneEntry::apply(*file, "NOSUCHTOKEN", {"e", 1, 1, 1, 20, ""}).httpStatus(), 403);
        QVERIFY(ScoreCheck::open(*file).isEmpty());
        QVERIFY(PhoneScoringTables::accesses(file->db()).isEmpty());
    }
    QCOMPARE(TestSupport::fileHash(path), hash);
    {
        std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
        // Making the tokens is the step that adds the phone tables, so this is the first point
        // where the file may change.
        GroupAccesses::ensureAll(*file, file->settings());
    }
    QVERIFY(TestSupport::fileHash(path) != hash);
    std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
    QSqlQuery q = file->db().exec("SELECT name FROM sqlite_master ORDER BY name");
    QStringList now;
    while (q.next())
        now << q.value(0).toString();
    // The new tables are added beside the old ones: each name from before must still be there.
    for (const QString &t : schema)
        QVERIFY(now.contains(t));
    QVERIFY(now.contains("Zugänge"));
    QVERIFY(now.contains("Einträge"));
}

void TestPhoneScoring::pageShowsTheGroupAsItIsNow()
{
    Fixture f(2, 10);
    const QString token = f.token(2, 1);
    QVERIFY(f.enter({0, 1, 2, 12}).ok());
    // Dora moves into group 2 after the cards were printed; Bert leaves it.
    f.file->setGruppe(f.ids.at(3), 2);
    f.file->setGruppe(f.ids.at(1), 4);
    const std::optional<PhoneEntry::GroupPage> p = PhoneEntry::page(*f.file, token);
    QVERIFY(p);
    // The group starts at the target with its own number: group 2 shoots 2 to 10 and then wraps
    // round to 1. Names and values on the page use this shooting order too, so index 0 is target
    // 2, "Bär", and index 9 is target 1, "Hirsch".
    QCOMPARE(p->targets, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    QCOMPARE(p->targetNames.at(0), QString("Bär"));
    QCOMPARE(p->targetNames.at(9), QString("Hirsch"));
    QStringList names;
    for (const PhoneEntry::GroupArcher &a : p->archers)
        names << a.archer.name;
    // Cora shoots on day 2 only.
    QCOMPARE(names, (QStringList{"Anna", "Dora"}));
    // Index 0 is target 2, where Anna has 12; index 1 is target 3, which must be empty rather than
    // 0.
    QCOMPARE(p->archers.at(0).values.at(0), std::optional<int>(12));
    QCOMPARE(p->archers.at(0).values.at(1), std::optional<int>());
    QVERIFY(f.enter({3, 1, 5, 20}).ok());
    // Bert is in group 4 by now, so the link of group 2 no longer takes values for him.
    QCOMPARE(f.enter({1, 1, 5, 20}).httpStatus(), 403);
    const QJsonObject json = PhoneEntry::toJson(*PhoneEntry::page(*f.file, token));
    QCOMPARE(json["gruppe"].toInt(), 2);
    QCOMPARE(json["tag"].toInt(), 1);
    QCOMPARE(json["scheiben"].toArray().first()["name"].toString(), QString("Bär"));
    const QJsonArray archers = json["schuetzen"].toArray();
    QCOMPARE(archers.size(), 2);
    QCOMPARE(archers.at(1)["ID"].toInteger(), f.ids.at(3));
    // Target 5 stands at index 3 in the order 2, 3, 4, 5. Index 0, target 2, has no value for Dora
    // and is sent as null, so the page can tell it from a 0.
    QCOMPARE(archers.at(1)["werte"].toArray().at(3).toInt(), 20);
    QVERIFY(archers.at(1)["werte"].toArray().at(0).isNull());
}

// Each row sets the card's total against the phones' 20 + 18 + 10 = 48. An empty text in the last
// column means that no difference stays open.
void TestPhoneScoring::secondScorer_data()
{
    QTest::addColumn<int>("card");   // the day total the desk types
    QTest::addColumn<int>("choice"); // the desk's choice; -1 none
    QTest::addColumn<QString>("open");
    // The phone enters 20, 18, 10: 48.
    QTest::newRow("equal values settle silently") << 48 << -1 << "";
    QTest::newRow("a difference shows") << 46 << -1 << "Handy: 48, Karte: 46";
    QTest::newRow("the card chosen") << 46 << 46 << "";
    QTest::newRow("the phone chosen") << 46 << 48 << "";
}

void TestPhoneScoring::secondScorer()
{
    QFETCH(int, card);
    QFETCH(int, choice);
    QFETCH(QString, open);
    Fixture f;
    const ArcherId anna = f.ids.at(0);
    for (const Value &v : {Value{0, 1, 1, 20}, Value{0, 1, 2, 18}, Value{0, 1, 3, 10}})
        QVERIFY(f.enter(v).ok());
    // Phone values alone are no difference: something has to come from the card first.
    QVERIFY(ScoreCheck::open(*f.file).isEmpty());
    // Types the total for day 1 and leaves day 2 empty, as Anna has no values there.
    ResultsStore::saveDayPoints(*f.file, anna, card, std::nullopt);
    if (choice >= 0)
        ScoreCheck::settle(*f.file, anna, 1, choice);
    const QList<ScoreCheck::Difference> diffs = ScoreCheck::open(*f.file);
    QCOMPARE(diffs.isEmpty() ? QString() : diffs.first().text(), open);
    // Anna is the one archer with entries, so the check for her alone and the check of the whole
    // file must agree.
    QCOMPARE(ScoreCheck::openOf(*f.file, anna), diffs);
    if (choice >= 0) {
        QCOMPARE(f.file->archer(anna)->punkte1, choice);
        const QList<ScoreEntry> kept = PhoneScoringTables::entries(f.file->db(), anna, 1);
        QCOMPARE(kept.last().source, ScoreEntry::Source::Desk);
        // The desk's choice covers the whole day, so it is kept as an entry without a target
        // number.
        QCOMPARE(kept.last().nr, std::optional<int>());
        QCOMPARE(kept.last().wert, choice);
        // A later phone entry that changes the total opens it again, whichever was chosen.
        QVERIFY(f.enter({0, 1, 4, 8}).ok());
        QCOMPARE(ScoreCheck::open(*f.file).size(), 1);
        // The new 8 lifts the phones' sum to 56, so the choice made for 48 no longer holds. The
        // stored total goes back to the card's, even in the row where 48 had been chosen.
        QCOMPARE(f.file->archer(anna)->punkte1, card);
    }
    // 999 is neither the phones' sum nor the card's total, and the desk may choose just between
    // those two.
    QVERIFY_THROWS_EXCEPTION(StoreError, ScoreCheck::settle(*f.file, anna, 1, 999));
}

// The calculator overwrites the per-target rows, so choosing the phones' sum has to rebuild them
// from the kept entries. Changing the total alone would leave rows, kills and body hits that do
// not add up to it.
void TestPhoneScoring::choosingThePhoneRestoresItsValues()
{
    Fixture f;
    const ArcherId anna = f.ids.at(0);
    QVERIFY(f.enter({0, 1, 1, 20}).ok());
    QVERIFY(f.enter({0, 1, 2, 18}).ok());
    // The desk enters the paper card in the calculator, with one target different.
    f.calculate({0, 1, 2, 16});
    f.calculate({0, 1, 3, 4});
    // The phones have 20 + 18 = 38. The card, with target 2 changed and target 3 added, has 20 +
    // 16 + 4 = 40.
    QCOMPARE(ScoreCheck::open(*f.file).first().text(), QString("Handy: 38, Karte: 40"));
    ScoreCheck::settle(*f.file, anna, 1, 38);
    QVERIFY(ScoreCheck::open(*f.file).isEmpty());
    const Archer a = *f.file->archer(anna);
    QCOMPARE(a.punkte1, 38);
    QCOMPARE(a.kill, 1);
    QCOMPARE(a.koerper, 1);
    const QList<TargetPoints> rows = f.file->targetPoints(anna);
    QCOMPARE(rows.at(1).tag1, std::optional<int>(18));
    // No phone entered target 3, so the card's 4 is taken out again and the field is empty, not 0.
    QCOMPARE(rows.at(2).tag1, std::optional<int>());
}

void TestPhoneScoring::theCardStaysTheRecord_data()
{
    // Steps on Anna's days, in order: "old D N" a day total written as before entries were kept
    // (or by another program), "type D N" the card's total typed at the desk, "clear D" that
    // total deleted, "phone D T N" a phone's value on target T, "calc D T N" the card's value
    // typed into the calculator opened for day D and taken over, "settle D N" the desk's choice.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<OptInt>("punkte1");
    QTest::addColumn<OptInt>("punkte2");
    QTest::addColumn<qint64>("kills");
    QTest::addColumn<qint64>("bodyHits");
    QTest::addColumn<OptInt>("target1"); // day 1 of target 1 in the per-target rows
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("kept"); // Einträge as "day source value [device]"; {} unchecked
    // The 400 already in the file is first kept as a card entry from "Datei", ahead of the phone's
    // value, so the phone cannot replace it. The 20 still reaches the target row and counts as a
    // kill. Day 2 has no card, so its total is the phones' 10.
    QTest::newRow("day 2 after a typed day 1")
        << QStringList{"old 1 400", "phone 1 1 20", "phone 2 1 10"} << OptInt(400) << OptInt(10)
        << qint64(1) << qint64(0) << OptInt(20) << QStringList{"Tag 1: Handy: 20, Karte: 400"}
        << QStringList{"1 Karte 400 Datei", "1 Handy 20", "2 Handy 10"};
    QTest::newRow("day 1 after a typed day 2")
        << QStringList{"old 2 300", "phone 2 1 20", "phone 1 1 10"} << OptInt(10) << OptInt(300)
        << qint64(1) << qint64(0) << OptInt(10) << QStringList{"Tag 2: Handy: 20, Karte: 300"}
        << QStringList{};
    // On the way the phones reach 20 + 20 = 40 and agree with the card. That must not settle the
    // day for good: the correction to 16 makes 36 and shows the difference.
    QTest::newRow("equal, then a phone correction")
        << QStringList{"type 1 40", "phone 1 1 20", "phone 1 2 10", "phone 1 2 20", "phone 1 2 16"}
        << OptInt(40) << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
        << QStringList{"Tag 1: Handy: 36, Karte: 40"}
        << QStringList{"1 Karte 40 Tagessumme", "1 Handy 20", "1 Handy 10", "1 Handy 20",
                       "1 Handy 16"};
    QTest::newRow("equal, then a phone correction; typed before entries were kept")
        << QStringList{"old 1 40", "phone 1 1 20", "phone 1 2 10", "phone 1 2 20", "phone 1 2 16"}
        << OptInt(40) << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
        << QStringList{"Tag 1: Handy: 36, Karte: 40"} << QStringList{};
    QTest::newRow("desk total typed after phone values")
        << QStringList{"phone 1 1 20", "phone 1 2 18", "type 1 46"} << OptInt(46) << OptInt(0)
        << qint64(1) << qint64(1) << OptInt(20) << QStringList{"Tag 1: Handy: 38, Karte: 46"}
        << QStringList{};
    QTest::newRow("desk total typed after phone values, then a phone correction")
        << QStringList{"phone 1 1 20", "phone 1 2 18", "type 1 46", "phone 1 2 16"} << OptInt(46)
        << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
        << QStringList{"Tag 1: Handy: 36, Karte: 46"} << QStringList{};
    // Choosing the card holds for the phones' sum of that moment, 38. The added 4 makes it 42, and
    // the question is open again.
    QTest::newRow("card kept, then a phone correction re-opens")
        << QStringList{"phone 1 1 20", "phone 1 2 18", "type 1 46", "settle 1 46", "phone 1 3 4"}
        << OptInt(46) << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
        << QStringList{"Tag 1: Handy: 42, Karte: 46"} << QStringList{};
    // Here the stored total moves from 38 back to the card's 46, since the choice was for a sum
    // the phones no longer have.
    QTest::newRow("phones chosen, then a phone correction re-opens")
        << QStringList{"phone 1 1 20", "phone 1 2 18", "type 1 46", "settle 1 38", "phone 1 3 4"}
        << OptInt(46) << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
        << QStringList{"Tag 1: Handy: 42, Karte: 46"} << QStringList{};
    QTest::newRow("phones chosen")
        << QStringList{"phone 1 1 20", "phone 1 2 18", "type 1 46", "settle 1 38"} << OptInt(38)
        << OptInt(0) << qint64(1) << qint64(1) << OptInt(20) << QStringList{}
        << QStringList{"1 Handy 20", "1 Handy 18", "1 Karte 46 Tagessumme",
                       "1 Pult 38 Turnierrechner"};
    // Once the calculator has set a target from the card, a later phone value is kept as an entry
    // but does not touch the row. It stays 19, a body hit, so the earlier kill is gone.
    QTest::newRow("the calculator's card values stay in the rows")
        << QStringList{"phone 1 1 20", "calc 1 1 19", "phone 1 1 18"} << OptInt(19) << OptInt(0)
        << qint64(0) << qint64(1) << OptInt(19) << QStringList{"Tag 1: Handy: 18, Karte: 19"}
        << QStringList{"1 Handy 20", "1 Karte 19 Punkterechner", "1 Handy 18"};
    // Deleting is kept as an entry of its own, which ends the card's 30 without erasing it from
    // the record; the day then falls back to the phones' 20.
    QTest::newRow("the card deleted: the phones' sum again")
        << QStringList{"phone 1 1 20", "type 1 30", "clear 1"} << OptInt(20) << OptInt(0)
        << qint64(1) << qint64(0) << OptInt(20) << QStringList{}
        << QStringList{"1 Handy 20", "1 Karte 30 Tagessumme", "1 Karte gelöscht 0 Tagessumme"};
    // The rows hold just the phone's 20 for day 1. Taking over day 1 along with day 2 would
    // replace the typed 300 by 20. Kills and body hits count both days.
    QTest::newRow("the calculator for day 2 leaves day 1's card")
        << QStringList{"type 1 300", "phone 1 1 20", "calc 2 1 18"} << OptInt(300) << OptInt(18)
        << qint64(1) << qint64(1) << OptInt(20) << QStringList{"Tag 1: Handy: 20, Karte: 300"}
        << QStringList{"1 Karte 300 Tagessumme", "1 Handy 20", "2 Karte 18 Punkterechner"};
    QTest::newRow("phones alone") << QStringList{"phone 1 1 20", "phone 1 2 18"} << OptInt(38)
                                  << OptInt(0) << qint64(1) << qint64(1) << OptInt(20)
                                  << QStringList{} << QStringList{"1 Handy 20", "1 Handy 18"};
}

// Plays a row's steps through the same functions the desk and the phones use, then checks totals,
// ranking value, target rows, open differences and, where given, the kept entries.
void TestPhoneScoring::theCardStaysTheRecord()
{
    QFETCH(QStringList, steps);
    QFETCH(OptInt, punkte1);
    QFETCH(OptInt, punkte2);
    QFETCH(qint64, kills);
    QFETCH(qint64, bodyHits);
    QFETCH(OptInt, target1);
    QFETCH(QStringList, open);
    QFETCH(QStringList, kept);
    Fixture f;
    const ArcherId anna = f.ids.at(0);
    // The phone tables must exist before the first step, because a total typed into a file without
    // them is not kept as an entry, and several rows expect it to be.
    GroupAccesses::ensureAll(*f.file, f.settings);
    for (const QString &step : steps) {
        const QStringList w = step.split(' ');
        const int day = w.at(1).toInt();
        // The third word is the value for "old", "type" and "settle", but the target for "phone"
        // and "calc", whose value is the fourth. "clear" has no third word.
        const int n = w.size() > 2 ? w.at(2).toInt() : 0;
        if (w.at(0) == "old") {
            // Writes the points directly, past DayTotals, so that no entry tells where the total
            // came from.
            f.file->writePoints(anna,
                                day == 2 ? PointsWrite().punkte2(n) : PointsWrite().punkte1(n));
        } else if (w.at(0) == "type") {
            DayTotals::typeCardTotal(*f.file, anna, day, n);
        } else if (w.at(0) == "clear") {
            DayTotals::typeCardTotal(*f.file, anna, day, std::nullopt);
        } else if (w.at(0) == "phone") {
            const PhoneEntry::Outcome o = f.enter({0, day, n, w.at(3).toInt()});
            QVERIFY2(o.kind == PhoneEntry::Outcome::Kind::Stored, qPrintable(o.message));
        } else if (w.at(0) == "calc") {
            // Acts as the calculator does: opens the rows, changes one, saves it, then takes the
            // days over. The row must be saved before takeOverCard so that the stored rows hold
            // the card's value.
            QList<TargetPoints> rows = ResultsStore::openTargetRows(*f.file, anna, 10);
            (day == 2 ? rows[n - 1].tag2 : rows[n - 1].tag1) = w.at(3).toInt();
            ResultsStore::saveTargetRow(*f.file, rows.at(n - 1));
            // Marks the one day in which a value was typed. With the day the calculator was opened
            // for and the days that have values, it decides which days the card takes over.
            const EnteredDays changed{day == 1, day == 2};
            DayTotals::takeOverCard(*f.file, anna,
                                    DayTotals::takenDays(day, changed, EnteredDays::of(rows)));
        } else if (w.at(0) == "settle") {
            ScoreCheck::settle(*f.file, anna, day, n);
        }
    }
    const ResultRow r = *ResultsStore::row(*f.file, anna);
    QCOMPARE(r.punkte1, punkte1);
    QCOMPARE(r.punkte2, punkte2);
    // An empty day counts as 0 in the overall total: 400 and 10 give 410.
    QCOMPARE(r.archer.punkteGes, OptInt(punkte1.value_or(0) + punkte2.value_or(0)));
    QCOMPARE(r.archer.kill, kills);
    QCOMPARE(r.archer.koerper, bodyHits);
    // The ranking value must follow from the same totals, kills and body hits, so a step that
    // updates one and forgets the other fails here.
    QCOMPARE(
        r.archer.wertung,
        RankingKey::compute(punkte1.value_or(0), punkte2.value_or(0), kills, bodyHits).wertung);
    QCOMPARE(f.file->targetPoints(anna).first().tag1, target1);
    QCOMPARE(f.openDifferences(), open);
    QCOMPARE(ScoreCheck::openOf(*f.file, anna), ScoreCheck::open(*f.file));
    if (!kept.isEmpty()) {
        QStringList rows;
        // Ordering by rowid gives the entries in the order they were written, which is what the
        // expected lists show.
        QSqlQuery q = f.file->db().exec("SELECT \"Tag\", \"Quelle\", \"Wert\", \"Gerät\" FROM "
                                        "\"Einträge\" WHERE \"ID\" = ? ORDER BY rowid",
                                        {anna});
        while (q.next()) {
            QString row = QStringLiteral("%1 %2 %3")
                              .arg(q.value(0).toInt())
                              .arg(q.value(1).toString())
                              .arg(q.value(2).toInt());
            // Phone entries leave out the device, since the fixture sends the same one each time;
            // for card and desk it names the place of entry.
            if (q.value(1).toString() != "Handy")
                row += ' ' + q.value(3).toString();
            rows << row;
        }
        QCOMPARE(rows, kept);
    }
}

// A tournament scored at the desk alone must not gain the phone tables just because totals are
// typed. When phone scoring begins later, the total already there has to count as the card's.
void TestPhoneScoring::typedTotalsLeaveFilesWithoutPhoneScoring()
{
    Fixture f;
    const ArcherId anna = f.ids.at(0);
    DayTotals::typeCardTotal(*f.file, anna, 1, 300);
    const QString path = f.file->path();
    // Closed before hashing and opened anew, so the typing below is measured against the finished
    // file.
    f.file.reset();
    const QByteArray hash = TestSupport::fileHash(path);
    {
        std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
        // The same total typed again (the card confirms it) has nothing to write.
        QCOMPARE(DayTotals::typeCardTotal(*file, anna, 1, 300).punkte1, OptInt(300));
    }
    QCOMPARE(TestSupport::fileHash(path), hash);
    std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
    QCOMPARE(DayTotals::typeCardTotal(*file, anna, 1, 310).punkte1, OptInt(310));
    QCOMPARE(DayTotals::typeCardTotal(*file, anna, 2, std::nullopt).punkte2, OptInt());
    // Neither the changed total nor clearing day 2 may have created the tables.
    QVERIFY(!PhoneScoringTables::exist(file->db()));
    // Scoring from phones begins later: the typed total is the card's.
    const QString token = [&] {
        // The same search as Fixture::token, which cannot be used here because the fixture's file
        // is closed.
        for (const GroupAccess &a : GroupAccesses::ensureAll(*file, f.settings))
            if (a.gruppe == 2 && a.tag == 1)
                return a.token;
        return QString();
    }();
    QVERIFY(PhoneEntry::apply(*file, token, {"e1", anna, 1, 1, 20, "phone-a"}).ok());
    // The phone's 20 does not replace the typed 310; it shows up as a difference instead.
    QCOMPARE(file->archer(anna)->punkte1, 310);
    QCOMPARE(ScoreCheck::openOf(*file, anna).first().text(), QString("Handy: 20, Karte: 310"));
}

// One-day and two-day cards are laid out differently, and more targets fill more of the card. The
// long number widens the card's barcode, which must not reach the code either.
void TestPhoneScoring::cardCodeKeepsClearOfTheLayout_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<qint64>("id");
    QTest::newRow("two copies, 23 targets") << 1 << 23 << qint64(7);
    QTest::newRow("two columns, 28 targets") << 2 << 28 << qint64(1234);
    QTest::newRow("56 targets, a long number") << 2 << 56 << qint64(99999);
}

void TestPhoneScoring::cardCodeKeepsClearOfTheLayout()
{
    QFETCH(int, dauer);
    QFETCH(int, targets);
    QFETCH(qint64, id);
    TournamentSettings t;
    t.name = QStringLiteral("Test");
    t.dauer = dauer;
    t.anzZiele = targets;
    Archer a;
    a.id = id;
    // A long name, a long bow name and, below, the highest port number make the texts and the link
    // wide, so the layout is tested where space is short.
    a.name = QStringLiteral("Lang / Gabriele-Friederike");
    a.bogen = QStringLiteral("Compound");
    a.gruppe = 3;
    TKReportFRM card;
    CardComposer::compose(card, t, &a);
    card.setPhoneLink(GroupAccesses::link("192.168.178.120", 65535, GroupAccesses::makeToken()));
    const Print::Page page = card.page(QDate(2026, 5, 9));
    const QRectF code = TKReportFRM::phoneCodeRect();
    Print::PagePainter painter;
    int qr = 0;
    for (const Print::Item &item : page.items) {
        if (const auto *box = std::get_if<Print::TextBox>(&item)) {
            // No frame line runs through the code, no text reaches into it.
            const QRectF r = box->rect;
            const qreal w = box->frameWidth / 2;
            // A frame line is centred on its edge, half its width to either side. With a width of
            // 0.4 the strip reaches 0.2 out and 0.2 in, so a line just beside the code is caught
            // too.
            const QList<std::pair<int, QRectF>> edges{
                {Print::LeftEdge, QRectF(r.left() - w, r.top(), 2 * w, r.height())},
                {Print::RightEdge, QRectF(r.right() - w, r.top(), 2 * w, r.height())},
                {Print::TopEdge, QRectF(r.left(), r.top() - w, r.width(), 2 * w)},
                {Print::BottomEdge, QRectF(r.left(), r.bottom() - w, r.width(), 2 * w)}};
            for (const auto &[edge, line] : edges)
                QVERIFY2(!(box->frame & edge) || !line.intersects(code),
                         qPrintable(box->text + QString::number(edge)));
            const Print::TextPlacement text = painter.place(*box);
            if (!text.text.trimmed().isEmpty()) {
                // Measures where the text really lands, not the whole box: a box may reach under
                // the code as long as its words stay clear.
                const QRectF inked(text.baseline.x(), text.box.top(), text.textWidth,
                                   text.box.height());
                QVERIFY2(!inked.intersects(code), qPrintable(text.text));
            }
        } else if (const auto *bars = std::get_if<Print::BarcodeBox>(&item)) {
            QVERIFY(!painter.place(*bars).background.intersects(code));
        } else {
            ++qr;
            // What is neither text nor barcode must be the QR code; std::get throws on any other
            // kind. Its painted area has to equal the rectangle the checks above kept free, or
            // they would prove nothing.
            QCOMPARE(painter.place(std::get<Print::QrBox>(item)).background, code);
        }
    }
    QCOMPARE(qr, 1);
}

void TestPhoneScoring::printedCardsCarryTheGroupLink()
{
    Fixture f(2, 28);
    const QString path = f.file->path();
    // The export gets a path and opens the tournament itself, so the fixture lets go of it first.
    f.file.reset();
    const QString pdf = f.dir.filePath("karten.pdf");
    // Fixes the address printed in the links, which would otherwise depend on the machine running
    // the test.
    qputenv("KORVANE_LIVE_ADDRESS", "127.0.0.1");
    qputenv("KORVANE_LIVE_PORT", "8080");
    CardExport::Options options;
    options.tournament = path;
    options.pdf = pdf;
    QVERIFY(CardExport::parseSelection("group=2", options));
    QVERIFY(CardExport::parseDay("1", options));
    QString error;
    const bool ok = CardExport::run(options, &error);
    // Unset before the result is checked: a failing QVERIFY2 leaves the function at once, and
    // later tests would inherit the address.
    qunsetenv("KORVANE_LIVE_ADDRESS");
    qunsetenv("KORVANE_LIVE_PORT");
    QVERIFY2(ok, qPrintable(error));

    std::unique_ptr<TournamentFile> file = TournamentFile::open(path);
    const QList<GroupAccess> tokens = PhoneScoringTables::accesses(file->db());
    // Cora shoots on the second day only: her card opens that day's page.
    QCOMPARE(tokens.size(), 2);
    QCOMPARE(tokens.at(0).gruppe, 2);
    QCOMPARE(tokens.at(0).tag, 1);
    QCOMPARE(tokens.at(1).tag, 2);
    const QString day1 = GroupAccesses::link("127.0.0.1", 8080, tokens.at(0).token);
    const QString day2 = GroupAccesses::link("127.0.0.1", 8080, tokens.at(1).token);
    // The code is as large as the free space in the "Übertrag:" box allows (9.4 mm): a phone
    // reads it from the card printed at 100 %, zbarimg from the page rendered at 150 dpi.
    const QList<QStringList> codes = PdfReadback::barcodes(pdf, QRectF(43, 124, 15, 16), 150);
    // The cards come in the order Anna, Bert, Cora. Anna shoots on both days but gets the link of
    // the day chosen for the export.
    QCOMPARE(codes, (QList<QStringList>{{day1}, {day1}, {day2}})); // Anna, Bert, Cora
    const QList<QStringList> bars = PdfReadback::barcodes(pdf, QRectF(10, 126, 33, 12), 300);
    // zbarimg reads Code 39 without full ASCII: "$" comes back as "/D".
    QCOMPARE(bars.first(), QStringList{"/D" + QString::number(f.ids.at(0))});
}

// Each token has a bucket of five writes that refills at one per second; times are in milliseconds
// and passed in, so the test needs no waiting.
void TestPhoneScoring::writesPerTokenAreLimited()
{
    WriteLimit limit(5, 1.0);
    for (int i = 0; i < 5; ++i)
        QVERIFY(limit.take("A", 1000));
    QVERIFY(!limit.take("A", 1000));
    // The bucket is empty, and one write takes a second to come back.
    QCOMPARE(limit.retryAfter("A", 1000), 1);
    // Another group writes on; the first may again once its bucket filled.
    QVERIFY(limit.take("B", 1000));
    QVERIFY(!limit.take("A", 1500));
    // 500 ms after emptying there is half a write, which is refused. After 1100 ms there are 1.1,
    // so one passes and the remaining 0.1 refuses the next.
    QVERIFY(limit.take("A", 2100));
    QVERIFY(!limit.take("A", 2100));

    // Writes to ever new tokens (a client guessing them) keep only the buckets not yet full.
    WriteLimit guessed(5, 1.0);
    for (qint64 i = 0; i < 100'000; ++i)
        QVERIFY(guessed.take(QString::number(i), i * 10)); // a guess every 10 ms
    // Each guess takes one write, which is back after 1000 ms. At one guess every 10 ms about 100
    // buckets are not full at a time; the limit of 2000 leaves room for clearing them out now and
    // then.
    QVERIFY2(guessed.tracked() <= 2000, qPrintable(QString::number(guessed.tracked())));
    // A token still counting down keeps its bucket.
    for (int i = 0; i < 5; ++i)
        QVERIFY(guessed.take("B", 2'000'000));
    // Many new tokens at the same instant make the limiter clear out while B is empty. Dropping B
    // then would hand it a full bucket, and the final take would wrongly pass.
    for (qint64 i = 0; i < 3000; ++i)
        guessed.take(QString::number(-i), 2'000'000);
    QVERIFY(!guessed.take("B", 2'000'000));
}

// Unlike a test without a display part, this one places text and prints cards, which needs the
// fonts of a GUI application.
QTEST_MAIN(TestPhoneScoring)
#include "tst_phonescoring.moc"
