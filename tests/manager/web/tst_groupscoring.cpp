// The groups' scoring pages through the real server on loopback: the page and its data for a
// group's token, entries stored exactly as the calculator stores them, every refusal answered in
// German with nothing written, the write limit, a file that refuses the write, and the push
// notice naming the groups whose entries changed.
#include "manager/core/phone/ScoreCheck.h"
#include "manager/core/results/DayTotals.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/web/LiveResults.h"
#include "manager/web/LiveServer.h"
#include "tests/manager/core/phone/PhoneFixture.h"
#include "tests/manager/web/LiveClients.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace PhoneFixture;
using LiveClients::Answer;

// Lets QList<Value> travel through a test data column: addColumn() and QFETCH need the type known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<Value>)

namespace {
const QHostAddress kLoopback(QHostAddress::LocalHost);
const QByteArray kJsonType = "application/json";

// A fixture's tournament served on loopback, with the tokens of group 2.
struct Served {
    // Declared before live on purpose of order: members are destroyed in reverse, so the server
    // stops while the fixture and its file still exist.
    Fixture f;
    LiveResults live;
    QString day1, day2;
    // Makes both tokens before the server starts. Port 0 lets the system pick a free port, which
    // port() then reports, so tests running side by side do not collide.
    explicit Served(const LiveLimits &limits = {}, int dauer = 2) : f(dauer), live(limits)
    {
        day1 = f.token(2, 1);
        day2 = f.token(2, 2);
        QString error;
        // A failed QVERIFY would only leave this constructor and let the test go on without a
        // server; qFatal() ends the run.
        if (!live.start(f.file->path(), kLoopback, 0, &error))
            qFatal("live results do not start: %s", qPrintable(error));
    }
    quint16 port() const { return live.port(); }
    Answer post(const QString &token, const QByteArray &body, const QByteArray &type = kJsonType)
    {
        return LiveClients::ask(port(), "/api/g/" + token, "POST", body, type);
    }
    // Posts with group 2's token of the value's day, whichever archer is meant; that is how archer
    // 3, who is in group 5, gets refused. {0, 1, 3, 18} means the first archer, day 1, target 3,
    // 18 points. The default entry ID is new on each call; pass the same one twice to act as a
    // phone that sends again.
    Answer enter(const Value &v, const QString &entry = QUuid::createUuid().toString())
    {
        return post(v.day == 2 ? day2 : day1,
                    entryBody(entry, f.ids.at(v.archer), v.day, v.target, v.points));
    }
    // Archer and value are JSON values and not numbers, so that a row can put in a placeholder
    // such as "{A}" or a text such as "abc".
    static QByteArray entryBody(const QString &entry, const QJsonValue &archer, int day, int target,
                                const QJsonValue &value)
    {
        return QJsonDocument(QJsonObject{{"entry", entry},
                                         {"archer", archer},
                                         {"day", day},
                                         {"target", target},
                                         {"value", value},
                                         {"device", "phone-a"}})
            .toJson(QJsonDocument::Compact);
    }
    // Reads through the fixture's own connection, not the server's, so it counts what has really
    // reached the file.
    int entryCount() { return int(PhoneScoringTables::entries(f.file->db()).size()); }
};

// Gives an empty string when the body is not a JSON object or has no message, so a contains()
// check on it then fails.
QString messageOf(const Answer &a)
{
    return QJsonDocument::fromJson(a.body).object().value("message").toString();
}

// Three writes pass at once; after that 0.1 per second means one new write every 10 seconds.
LiveLimits fewWrites()
{
    LiveLimits l;
    l.phoneWriteBurst = 3;
    l.phoneWritesPerSecond = 0.1;
    return l;
}
} // namespace

// Each test builds its own Served or Fixture, so the tests need no order among themselves. Most
// post entries over HTTP and then look at the file through the fixture's connection.
class TestGroupScoring : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends Qt's standard paths to separate test folders, away from the real user's
    // data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pagesOfAToken_data();
    void pagesOfAToken();
    void groupData();
    void entryEqualsCalculatorEntry_data();
    void entryEqualsCalculatorEntry();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void theCardStaysTheRecord_data();
    void theCardStaysTheRecord();
    void tooManyWritesAreRefused();
    void fileThatRefusesTheWrite();
    void noticeNamesTheGroups();
    void serverAnswersWhileTheFileIsLocked();
    void entriesWaitingAreStoredTogether();
    void tokenNeverLogged();
    void fileWithoutPhoneScoringStaysUnchanged();
};

void TestGroupScoring::pagesOfAToken_data()
{
    QTest::addColumn<QString>("path"); // {1}: the token of group 2, day 1
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("says");
    // Three rows share this text: an unknown token, a string that is no token and a token with
    // more behind it get the same page, so the answer does not tell them apart.
    const QString gone = "Dieser Zugang gilt nicht (mehr). Bitte den QR-Code der aktuellen "
                         "Karte verwenden.";
    QTest::newRow("page") << "/g/{1}" << QByteArray("GET") << 200 << QByteArray("text/html")
                          << "gruppe.js";
    QTest::newRow("script") << "/gruppe.js" << QByteArray("GET") << 200
                            << QByteArray("text/javascript") << "";
    QTest::newRow("style") << "/gruppe.css" << QByteArray("GET") << 200 << QByteArray("text/css")
                           << "";
    QTest::newRow("data") << "/api/g/{1}" << QByteArray("GET") << 200
                          << QByteArray("application/json") << "\"gruppe\":2";
    QTest::newRow("unknown token") << "/g/AAAAAAAAAAAAAAAAAAAAAAAAAA" << QByteArray("GET") << 404
                                   << QByteArray("text/html") << gone;
    QTest::newRow("not a token") << "/g/abc" << QByteArray("GET") << 404 << QByteArray("text/html")
                                 << gone;
    QTest::newRow("token and more")
        << "/g/{1}/x" << QByteArray("GET") << 404 << QByteArray("text/html") << gone;
    QTest::newRow("data of an unknown token")
        << "/api/g/AAAAAAAAAAAAAAAAAAAAAAAAAA" << QByteArray("GET") << 404
        << QByteArray("application/json") << "gilt nicht (mehr)";
    // Requests that match no route get the general HTML page, even below /api, while an unknown
    // but well-formed token there is answered in JSON.
    QTest::newRow("data, not a token") << "/api/g/../../etc" << QByteArray("GET") << 404
                                       << QByteArray("text/html") << "Seite nicht gefunden";
    QTest::newRow("other method") << "/api/g/{1}" << QByteArray("PUT") << 404
                                  << QByteArray("text/html") << "Seite nicht gefunden";
    QTest::newRow("page, posted") << "/g/{1}" << QByteArray("POST") << 404
                                  << QByteArray("text/html") << "Seite nicht gefunden";
}

void TestGroupScoring::pagesOfAToken()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, verb);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QString, says);
    Served s;
    // The token exists only once Served is built, so the rows carry {1} and it is filled in here.
    const Answer a = LiveClients::ask(s.port(), QString(path).replace("{1}", s.day1), verb);
    QCOMPARE(a.status, status);
    QVERIFY2(a.headers.value("content-type").startsWith(type), a.headers.value("content-type"));
    // The script and style rows say nothing in particular: every body contains the empty string.
    QVERIFY2(QString::fromUtf8(a.body).contains(says), a.body.left(300));
    for (const auto &[name, value] : LiveServer::commonHeaders())
        QCOMPARE(a.headers.value(name.toLower()), value);
    QVERIFY(!a.headers.contains("set-cookie"));
    // Only the script and the style may be cached, for 300 seconds. Pages and data, refusals
    // included, carry no-store, so a renewed token or a new entry shows at the next request.
    const bool asset = path.startsWith("/gruppe.");
    QCOMPARE(a.headers.value("cache-control"), asset ? QByteArray("max-age=300") : "no-store");
}

void TestGroupScoring::groupData()
{
    Served s;
    // One stored value is needed first, so that the data shows both a filled and an unfilled
    // target.
    QVERIFY(s.enter({0, 1, 3, 18}).status == 200);
    const QJsonObject page =
        QJsonDocument::fromJson(LiveClients::ask(s.port(), "/api/g/" + s.day1).body).object();
    QCOMPARE(page.value("turnier").toString(), QStringLiteral("Test"));
    QCOMPARE(page.value("gruppe").toInt(), 2);
    QCOMPARE(page.value("tag").toInt(), 1);
    QVERIFY(QDateTime::fromString(page.value("stand").toString(), Qt::ISODate).isValid());
    // The group's own target first, then round the course.
    QList<int> targets;
    for (const QJsonValue &t : page.value("scheiben").toArray())
        targets << t.toObject().value("nr").toInt();
    // With 10 targets group 2 begins at 2 and ends at 1. The values of each archer follow this
    // same order and not the target numbers.
    QCOMPARE(targets, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    QCOMPARE(page.value("scheiben").toArray().at(0).toObject().value("name").toString(),
             QStringLiteral("Bär"));
    // Day 1: Anna and Bert, with what is stored.
    const QJsonArray archers = page.value("schuetzen").toArray();
    QCOMPARE(archers.size(), 2);
    QCOMPARE(archers.at(0).toObject().value("name").toString(), QStringLiteral("Anna"));
    QCOMPARE(archers.at(0).toObject().value("ID").toInteger(), s.f.ids.at(0));
    QCOMPARE(archers.at(1).toObject().value("name").toString(), QStringLiteral("Bert"));
    // Index 0 is target 2 and index 1 is target 3, where the 18 was entered.
    const QJsonArray werte = archers.at(0).toObject().value("werte").toArray();
    QCOMPARE(werte.size(), 10);
    QCOMPARE(werte.at(1).toInt(), 18); // target 3
    // A target without an entry is null and not 0, because 0 is a value that can be entered.
    QVERIFY(werte.at(0).isNull());
}

void TestGroupScoring::entryEqualsCalculatorEntry_data()
{
    QTest::addColumn<QList<Value>>("values");
    QTest::newRow("kill, body hit, nothing")
        << QList<Value>{{0, 1, 1, 20}, {0, 1, 2, 18}, {0, 1, 3, 10}, {1, 1, 10, 0}};
    // Target 5 gets 14 and later 16; the second entry replaces the first, so the target counts 16
    // and not 30.
    QTest::newRow("both days, a target entered again")
        << QList<Value>{{0, 1, 5, 14}, {0, 2, 2, 20}, {2, 2, 9, 15}, {0, 1, 5, 16}};
}

void TestGroupScoring::entryEqualsCalculatorEntry()
{
    QFETCH(QList<Value>, values);
    // Two tournaments take the same values, one through HTTP posts, the other through the
    // fixture's calculator. They have separate files, and their points must be equal after the
    // last value.
    Served byPhone;
    Fixture byDesk(2, 10, "desk.tm3");
    for (const Value &v : values) {
        const QString entry = QUuid::createUuid().toString();
        const Answer a = byPhone.enter(v, entry);
        QCOMPARE(a.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(a.body).object();
        QCOMPARE(answer.value("ok").toBool(), true);
        QCOMPARE(answer.value("entry").toString(), entry);
        byDesk.calculate(v);
    }
    QCOMPARE(byPhone.f.points(), byDesk.points());
    // Sent again (the phone heard no answer): stored once, answered as stored.
    const int entries = byPhone.entryCount();
    // "again" is a new ID, so the first of these posts adds an entry although its values are known
    // already. The second repeats the ID and adds none, hence entries + 1.
    QCOMPARE(byPhone.enter(values.first(), "again").status, 200);
    QCOMPARE(byPhone.enter(values.first(), "again").status, 200);
    QCOMPARE(byPhone.entryCount(), entries + 1);
}

void TestGroupScoring::refusalsWriteNothing_data()
{
    QTest::addColumn<QByteArray>("body"); // {A}: Anna's ID, {D}: Dora's (group 5)
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Rows are built before there is a fixture, so the archer is a placeholder that
    // refusalsWriteNothing() replaces with the real ID. Entry ID and target are the same in all
    // rows.
    const auto entry = [](const char *archer, int day, const QJsonValue &value) {
        return Served::entryBody("e1", QString::fromLatin1(archer), day, 3, value);
    };
    QTest::newRow("archer of another group")
        << entry("{D}", 1, 20) << kJsonType << false << 403 << "nicht zur Gruppe 2";
    QTest::newRow("another day") << entry("{A}", 2, 20) << kJsonType << false << 403
                                 << "nur für Tag 1";
    QTest::newRow("renewed token")
        << entry("{A}", 1, 20) << kJsonType << true << 403 << "gilt nicht mehr";
    QTest::newRow("21") << entry("{A}", 1, 21) << kJsonType << false << 422
                        << "21 Punkte gibt es nicht";
    QTest::newRow("-1") << entry("{A}", 1, -1) << kJsonType << false << 422
                        << "-1 Punkte gibt es nicht";
    QTest::newRow("abc") << entry("{A}", 1, "abc") << kJsonType << false << 422
                         << "„abc“ ist keine ganze Zahl";
    QByteArray big = entry("{A}", 1, 20);
    // Inserted right after the opening brace, the extra member keeps the body valid JSON with a
    // valid entry, so its size alone causes the refusal.
    big.insert(1, "\"x\":\"" + QByteArray(5000, 'x') + "\",");
    QTest::newRow("body over 4 KB") << big << kJsonType << false << 413 << "zu groß";
    // The body is the valid one; only the content type is wrong.
    QTest::newRow("not JSON") << entry("{A}", 1, 20) << QByteArray("text/plain") << false << 415
                              << "JSON";
}

void TestGroupScoring::refusalsWriteNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(bool, renewed);
    QFETCH(int, status);
    QFETCH(QString, message);
    Served s;
    // An accepted entry first: the comparison below then runs against real points and one stored
    // entry, and not against an empty file.
    QCOMPARE(s.enter({0, 1, 2, 12}).status, 200);
    const QString token = s.day1;
    // Renewing happens after the token was taken, so the post below uses one that was valid a
    // moment ago.
    if (renewed)
        GroupAccesses::renewAll(*s.f.file, s.f.settings);
    const QStringList before = s.f.points();
    const int entries = s.entryCount();
    // The quotes are replaced along with the placeholder, so the archer arrives as a JSON number,
    // as a phone sends it.
    body.replace("\"{A}\"", QByteArray::number(s.f.ids.at(0)))
        .replace("\"{D}\"", QByteArray::number(s.f.ids.at(3)));
    const Answer a = s.post(token, body, type);
    QCOMPARE(a.status, status);
    QVERIFY2(messageOf(a).contains(message), qPrintable(messageOf(a)));
    QCOMPARE(s.f.points(), before);
    QCOMPARE(s.entryCount(), entries);
}

void TestGroupScoring::theCardStaysTheRecord_data()
{
    // Anna's day totals as the desk holds them ("old D N": written before entries were kept or
    // by another program, "type D N": typed at this desk), then the phones' entries posted
    // ("post D T N"); what the file and the second scorer's check say afterwards.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("punkte1");
    QTest::addColumn<int>("punkte2");
    QTest::addColumn<QStringList>("open");
    // Day 1 has a card total, so the phones' 20 leaves the 400 alone and shows up as an open
    // difference. Day 2 has none, so the phones' 10 becomes its total.
    QTest::newRow("day 2 after a typed day 1")
        << QStringList{"old 1 400", "post 1 1 20", "post 2 1 10"} << 400 << 10
        << QStringList{"Tag 1: Handy: 20, Karte: 400"};
    QTest::newRow("day 1 after a typed day 2")
        << QStringList{"old 2 300", "post 2 1 20", "post 1 1 10"} << 10 << 300
        << QStringList{"Tag 2: Handy: 20, Karte: 300"};
    // The phones' sum goes 20, 30, 40 and then, as the 16 replaces the 20 on target 2, to 36.
    // Agreeing with the card at 40 does not hand the total over to the phones: it stays 40 and the
    // difference opens.
    QTest::newRow("equal, then a phone correction")
        << QStringList{"type 1 40", "post 1 1 20", "post 1 2 10", "post 1 2 20", "post 1 2 16"}
        << 40 << 0 << QStringList{"Tag 1: Handy: 36, Karte: 40"};
    // The same end with a total written past DayTotals: the sums are 20, 40 and 36, and the card's
    // 40 still stands.
    QTest::newRow("equal, then a phone correction; typed before entries were kept")
        << QStringList{"old 1 40", "post 1 1 20", "post 1 2 20", "post 1 2 16"} << 40 << 0
        << QStringList{"Tag 1: Handy: 36, Karte: 40"};
    // Without a card total the phones' sums are the day totals and no difference opens.
    QTest::newRow("phones alone") << QStringList{"post 1 1 20", "post 2 1 10"} << 20 << 10
                                  << QStringList{};
}

void TestGroupScoring::theCardStaysTheRecord()
{
    QFETCH(QStringList, steps);
    QFETCH(int, punkte1);
    QFETCH(int, punkte2);
    QFETCH(QStringList, open);
    Served s;
    const ArcherId anna = s.f.ids.at(0);
    for (const QString &step : steps) {
        // Steps are split at spaces. For "old" and "type" the third word is the day total; for
        // "post" it is the target and the fourth word holds the points.
        const QStringList w = step.split(' ');
        const int day = w.at(1).toInt();
        const int n = w.at(2).toInt();
        // "old" writes the total directly, while "type" goes through DayTotals::typeCardTotal() as
        // the desk does; both must be respected by later phone entries.
        if (w.at(0) == "old")
            s.f.file->writePoints(anna,
                                  day == 2 ? PointsWrite().punkte2(n) : PointsWrite().punkte1(n));
        else if (w.at(0) == "type")
            DayTotals::typeCardTotal(*s.f.file, anna, day, n);
        else
            QCOMPARE(s.enter({0, day, n, w.at(3).toInt()}).status, 200);
    }
    const Archer a = *s.f.file->archer(anna);
    QCOMPARE(a.punkte1, punkte1);
    QCOMPARE(a.punkte2, punkte2);
    // The overall total must follow whichever day totals hold: in the first row 400 + 10 = 410.
    QCOMPARE(a.punkteGes, std::optional<int>(punkte1 + punkte2));
    QCOMPARE(s.f.openDifferences(), open);
    // The group's page shows the phones' own values.
    const QJsonObject page =
        QJsonDocument::fromJson(LiveClients::ask(s.port(), "/api/g/" + s.day1).body).object();
    const QJsonArray werte =
        page.value("schuetzen").toArray().at(0).toObject().value("werte").toArray();
    // Finds the points last posted for day 1, target 1; "post 1 1 20" gives "20". Every row has
    // such a step, so the page must show this value even where the card's total differs.
    QString last;
    for (const QString &step : steps)
        if (step.startsWith("post 1 1 "))
            last = step.section(' ', 3);
    QCOMPARE(werte.last().toVariant().toString(), last); // target 1 is the group's last
}

void TestGroupScoring::tooManyWritesAreRefused()
{
    Served s(fewWrites()); // 3 at once, then one every 10 s
    for (int target = 1; target <= 3; ++target)
        QCOMPARE(s.enter({0, 1, target, 20}).status, 200);
    const QStringList before = s.f.points();
    // The fourth write comes at once, before a new one is allowed. The next is due within 10
    // seconds, so Retry-After must be between 1 and 10.
    const Answer refused = s.enter({0, 1, 4, 20});
    QCOMPARE(refused.status, 429);
    const int retry = refused.headers.value("retry-after").toInt();
    QVERIFY2(retry >= 1 && retry <= 10, refused.headers.value("retry-after"));
    QVERIFY(messageOf(refused).contains("Zu viele Einträge"));
    QCOMPARE(s.f.points(), before);
    // Another group's token writes on.
    const QString group5 = s.f.token(5, 1);
    QCOMPARE(s.post(group5, Served::entryBody("d1", s.f.ids.at(3), 1, 1, 20)).status, 200);
}

void TestGroupScoring::fileThatRefusesTheWrite()
{
    Served s;
    QCOMPARE(s.enter({0, 1, 2, 12}).status, 200);
    // The trigger is stored in the file, so it also meets the server's connection and makes each
    // insert of an entry fail as a full disk would.
    s.f.file->db().exec("CREATE TRIGGER full BEFORE INSERT ON \"Einträge\" BEGIN SELECT "
                        "RAISE(ABORT, 'database or disk is full'); END");
    const QStringList before = s.f.points();
    const Answer a = s.enter({0, 1, 3, 20});
    QCOMPARE(a.status, 503);
    QVERIFY2(messageOf(a).startsWith("nicht gespeichert"), qPrintable(messageOf(a)));
    // The day total must not move when its entry could not be stored: both are written or neither.
    QCOMPARE(s.f.points(), before);
}

void TestGroupScoring::noticeNamesTheGroups()
{
    Served s;
    QSignalSpy stored(&s.live, &LiveResults::entriesStored);
    LiveClients::Page page(s.port());
    // The greeting must be in before anything is posted, or the message counts below would be off
    // by one.
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, 3000); // the greeting
    const auto last = [&] {
        return QJsonDocument::fromJson(page.messages.last().toUtf8()).object();
    };

    // Phone entries: the notice names their group.
    QCOMPARE(s.enter({0, 1, 4, 16}).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 2, 2000);
    // The page learns the group number only, while the signal in this program carries the archers'
    // IDs.
    QCOMPARE(last().value("gruppen").toArray(), QJsonArray{2});
    QCOMPARE(s.post(s.f.token(5, 1), Served::entryBody("d1", s.f.ids.at(3), 1, 1, 20)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 3, 2000);
    QCOMPARE(last().value("gruppen").toArray(), QJsonArray{5});
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).at(0).value<QList<ArcherId>>(), QList<ArcherId>{s.f.ids.at(0)});

    // A refused entry stores nothing and tells nobody.
    QCOMPARE(s.enter({3, 1, 4, 16}).status, 403);
    QCOMPARE(stored.size(), 2);

    // The desk of this program wrote: anything may have changed.
    s.f.file->writePoints(s.f.ids.at(1), PointsWrite().punkte1(100));
    s.live.poke();
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 4, 2000);
    // A notice without "gruppen" names no group, so a page cannot conclude that its own is
    // unaffected.
    QVERIFY(!last().contains("gruppen"));

    // Another connection wrote, then a phone: whether the server heard of the first write on
    // its own or not, no notice after it says that only the phone's group changed.
    QTest::qWait(400);
    s.f.file->writePoints(s.f.ids.at(1), PointsWrite().punkte1(110));
    QCOMPARE(s.enter({0, 1, 5, 14}).status, 200);
    // One notice may cover both writes or each may get its own, so the count is only a lower
    // bound. The wait after it lets a late notice arrive before last() is read.
    QTRY_VERIFY_WITH_TIMEOUT(page.messages.size() >= 5, 2000);
    QTest::qWait(800);
    QVERIFY2(!last().contains("gruppen"), qPrintable(page.messages.last()));
}

namespace {
// Holds the file's write lock through the fixture's connection, as a desk's transaction does,
// until release(); writes nothing.
struct WriteLock {
    QSqlDatabase db;
    // SQLite's plain BEGIN takes no lock yet; the first writing statement does, hence the CREATE
    // TABLE. Construct this before sending the entries that are to wait.
    explicit WriteLock(Fixture &f) : db(f.file->db().handle())
    {
        QSqlQuery q(db);
        if (!db.transaction() || !q.exec("CREATE TABLE held (x)"))
            qFatal("cannot take the write lock");
    }
    // The rollback frees the lock and removes the table again, so the file keeps no trace.
    void release() { db.rollback(); }
};

// Sends an entry of the fixture's group 2 and returns at once.
QNetworkReply *sendEntry(QNetworkAccessManager &net, Served &s, const Value &v,
                         const QString &entry)
{
    // Uses the day 1 token, so the value's day must be 1. The caller keeps the network manager
    // alive until the reply has been read, since the reply belongs to it.
    return LiveClients::send(
        net, s.port(), "/api/g/" + s.day1, "POST",
        Served::entryBody(entry, s.f.ids.at(v.archer), v.day, v.target, v.points), kJsonType);
}
} // namespace

void TestGroupScoring::serverAnswersWhileTheFileIsLocked()
{
    Served s;
    QNetworkAccessManager net;
    WriteLock lock(s.f);
    QNetworkReply *entry = sendEntry(net, s, {0, 1, 3, 18}, "waits");
    QNetworkReply *gone = sendEntry(net, s, {0, 1, 4, 16}, "gone");
    QTest::qWait(200); // both reach the server and wait for the file
    gone->abort();
    // The server goes on answering while the entry waits for the lock.
    const Answer ranking = LiveClients::ask(s.port(), "/api/ranking");
    QCOMPARE(ranking.status, 200);
    QVERIFY(!entry->isFinished());
    lock.release();
    QSignalSpy done(entry, &QNetworkReply::finished);
    // The reply may be finished before the spy hears anything, so its state is asked first;
    // otherwise the wait would run into its timeout.
    QVERIFY(entry->isFinished() || done.wait(5000));
    const Answer a = LiveClients::answerOf(entry);
    QCOMPARE(a.status, 200);
    // An answer given late must carry the same common headers as an immediate one, and it closes
    // its connection.
    QCOMPARE(a.headers.value("connection").toLower(), QByteArray("close"));
    for (const auto &[name, value] : LiveServer::commonHeaders())
        QCOMPARE(a.headers.value(name.toLower()), value);
    QCOMPARE(QJsonDocument::fromJson(a.body).object().value("entry").toString(), "waits");
    // The entry of the client that went is stored all the same (its phone sends it again).
    QTRY_COMPARE_WITH_TIMEOUT(s.entryCount(), 2, 3000);
    // Target 3 with 18 and target 4 with 16 give 34, so the aborted request counts as well.
    QCOMPARE(s.f.file->archer(s.f.ids.at(0))->punkte1, 34);
}

void TestGroupScoring::entriesWaitingAreStoredTogether()
{
    Served s;
    // Only the value 13 is refused, so one bad entry can be put among good ones.
    s.f.file->db().exec("CREATE TRIGGER full BEFORE INSERT ON \"Einträge\" WHEN NEW.\"Wert\" = 13 "
                        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    QNetworkAccessManager net;
    WriteLock lock(s.f);
    // The first entry waits for the file alone; the next ones arrive meanwhile and are stored
    // together, in one transaction, which the value 13 makes the file refuse.
    QNetworkReply *first = sendEntry(net, s, {0, 1, 1, 20}, "first");
    // Gives the server time to take up the first entry on its own; sent together with the others
    // it would share their transaction and fail with them.
    QTest::qWait(200);
    QNetworkReply *refused = sendEntry(net, s, {0, 1, 2, 13}, "refused");
    QNetworkReply *withIt = sendEntry(net, s, {1, 1, 2, 18}, "with-it");
    QTest::qWait(200);
    lock.release();
    for (QNetworkReply *r : {first, refused, withIt}) {
        QSignalSpy done(r, &QNetworkReply::finished);
        QVERIFY(r->isFinished() || done.wait(5000));
    }
    QCOMPARE(LiveClients::answerOf(first).status, 200);
    // Bert's 18 is valid by itself but shares the transaction with the 13, so both phones are told
    // that nothing was stored and can send again.
    for (QNetworkReply *r : {refused, withIt}) {
        const Answer a = LiveClients::answerOf(r);
        QCOMPARE(a.status, 503);
        QVERIFY2(messageOf(a).startsWith("nicht gespeichert"), qPrintable(messageOf(a)));
    }
    // Only the first entry is in the file. Bert has neither a day total nor a single target value
    // left over from the failed transaction.
    QCOMPARE(s.entryCount(), 1);
    QCOMPARE(s.f.file->archer(s.f.ids.at(1))->punkte1, 0);
    QCOMPARE(s.f.file->targetPoints(s.f.ids.at(1)).size(), 0);
}

namespace {
// Qt's message handler is a plain function without a context argument, so the lines are collected
// in a variable outside the test.
QStringList logged;
void keep(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}
} // namespace

void TestGroupScoring::tokenNeverLogged()
{
    Served s;
    // From here on messages are collected instead of printed. The requests cover the page, the
    // data, an accepted entry, an archer of another group and a body that is broken JSON.
    const QtMessageHandler before = qInstallMessageHandler(keep);
    LiveClients::ask(s.port(), "/g/" + s.day1);
    LiveClients::ask(s.port(), "/api/g/" + s.day1);
    s.enter({0, 1, 3, 18});
    s.enter({3, 1, 3, 18});
    s.post(s.day1, "{", "application/json");
    // The old handler goes back before the checks, since a failing QVERIFY2 leaves the function
    // and would otherwise keep the collecting handler installed.
    qInstallMessageHandler(before);
    for (const QString &line : std::as_const(logged))
        QVERIFY2(!line.contains(s.day1), qPrintable(line));
}

void TestGroupScoring::fileWithoutPhoneScoringStaysUnchanged()
{
    Fixture f; // no token made: the file has no tables of phone scoring
    const QString path = f.file->path();
    // Closes the fixture's connection, so that the hash is taken of a file nobody holds open and
    // the server is the only one to open it after that.
    f.file.reset();
    const QByteArray hash = TestSupport::fileHash(path);
    {
        // The inner block ends the server, and with it its connection, before the file is hashed
        // again.
        LiveResults live;
        QString error;
        QVERIFY2(live.start(path, kLoopback, 0, &error), qPrintable(error));
        const QString token(26, 'A');
        QCOMPARE(LiveClients::ask(live.port(), "/g/" + token).status, 404);
        QCOMPARE(LiveClients::ask(live.port(), "/api/g/" + token).status, 404);
        // The archer and target in the body do not matter: without any tokens in the file the
        // entry is refused for its token, and the refusal must not create the missing tables
        // either.
        const Answer a = LiveClients::ask(live.port(), "/api/g/" + token, "POST",
                                          Served::entryBody("e", 1, 1, 1, 20), kJsonType);
        QCOMPARE(a.status, 403);
        QVERIFY2(messageOf(a).contains("gilt nicht mehr"), qPrintable(messageOf(a)));
    }
    QCOMPARE(TestSupport::fileHash(path), hash);
}

// Runs with a QCoreApplication and its event loop, which the network and the spies need, but
// without a display.
QTEST_GUILESS_MAIN(TestGroupScoring)
#include "tst_groupscoring.moc"
