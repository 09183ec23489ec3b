// The live results through the real server on loopback: /api/ranking is the evaluation desk's
// ranking, only the listed paths are served with their headers, hostile clients are closed, a
// save reaches open pages, and `Korvane --serve` reports its errors.
#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/web/LiveResults.h"
#include "manager/web/LiveServer.h"
#include "manager/web/RankingBuilder.h"
#include "tests/manager/core/evaluation/EvaluationFixture.h"
#include "tests/manager/web/LiveClients.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

using namespace EvaluationFixture;

// Lets lists of Row pass through the test data tables, whose cells are QVariants. The macro has to
// stand at global scope, outside the namespaces below.
Q_DECLARE_METATYPE(EvaluationFixture::Row)

namespace {
// The server binds to this IPv4 address and the raw clients connect to it, so these tests stay on
// the machine. The address that serveEndsOnTerm looks for in the program's output is the same
// 127.0.0.1.
const QHostAddress kLoopback(QHostAddress::LocalHost);

using LiveClients::Answer;
using LiveClients::Page;

Answer get(quint16 port, const QString &path, const QByteArray &verb = "GET")
{
    return LiveClients::ask(port, path, verb);
}

// A body that is no JSON object becomes an empty object without an error here. The caller then
// notices it in its own comparison, for example when totalOf gives -1.
QJsonObject ranking(quint16 port)
{
    return QJsonDocument::fromJson(get(port, QStringLiteral("/api/ranking")).body).object();
}

// What the desk shows for one class and bow, in the page's terms: place ("-" without points),
// name, total, kills, body hits.
QStringList deskRows(TournamentFile &file, const QString &klasse, const QString &bogen)
{
    using namespace EvaluationRules;
    QStringList out;
    // The expectation comes from the desk's own query on the fixture's file, not from anything the
    // server sent. An archer with 120 and 120 points, 2 kills and 5 body hits in second place
    // reads "2 B 120/120 240 2 5". The place is dereferenced only when there is a total, so an
    // archer without one needs no place.
    for (const Archer &a :
         EvaluationStore::rankedPlaces(file, rankingFilter({1, klasse}, {1, bogen})))
        out << QStringLiteral("%1 %2 %3/%4 %5 %6 %7")
                   .arg(a.punkteGes ? QString::number(*a.platz) : QStringLiteral("-"), a.name)
                   .arg(a.punkte1)
                   .arg(a.punkte2)
                   .arg(a.punkteGes.value_or(0))
                   .arg(a.kill)
                   .arg(a.koerper);
    return out;
}

// Writes one entry of "listen" in the same format as deskRows, so that the two lists compare as
// plain strings. Only an explicit JSON null counts as "-": a missing "platz" is undefined, not
// null, and would show as 0 and fail the comparison.
QStringList pageRows(const QJsonObject &list)
{
    QStringList out;
    for (const QJsonValue &v : list.value("zeilen").toArray()) {
        const QJsonObject z = v.toObject();
        out << QStringLiteral("%1 %2 %3/%4 %5 %6 %7")
                   .arg(z.value("platz").isNull() ? QStringLiteral("-")
                                                  : QString::number(z.value("platz").toInt()),
                        z.value("name").toString())
                   .arg(z.value("tag1").toInt())
                   .arg(z.value("tag2").toInt())
                   .arg(z.value("punkte").toInt())
                   .arg(z.value("kills").toInteger())
                   .arg(z.value("koerper").toInteger());
    }
    return out;
}

// A raw client that says exactly what a test wants it to say.
struct RawClient {
    QTcpSocket socket;
    // The system completes a loopback connect from the listen queue, so this returns although the
    // server, living in this same thread, has not yet accepted. Tests that need the server to know
    // the client therefore wait for connectionCount() afterwards.
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(kLoopback, port);
        socket.waitForConnected(5000);
    }
    // Polls with qWait instead of blocking on the socket, because the server shares this thread
    // and can close a connection only while events run. Returns as soon as the socket leaves the
    // connected state, so the full time passes only when the connection stays open.
    bool closedWithin(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            QTest::qWait(20);
        return socket.state() != QAbstractSocket::ConnectedState;
    }
};

// Limits small enough that a test can wait for them; a field not set here keeps its LiveLimits
// default. The waits and counts in the tests that use them are chosen to match, so change both
// together.
LiveLimits quickLimits()
{
    LiveLimits l;
    l.headTimeoutMs = 600;
    // Well above the head limit: a client that sends a byte every 100 ms is never idle for this
    // long, so slowClientIsClosed cannot pass because of idleness.
    l.idleTimeoutMs = 3000;
    l.writeTimeoutMs = 600;
    l.maxUnsent = 64 * 1024;
    l.sweepIntervalMs = 100;
    l.maxConnections = 5;
    return l;
}

// A tournament file with a running server on it. The order of the members matters: live is built
// after fixture and destroyed before it, so the server is gone before the file it serves. Port 0
// lets the system pick a free port, which port() then reports.
struct Served {
    Fixture fixture;
    LiveResults live;
    explicit Served(const QList<Row> &rows, int dauer = 2, const LiveLimits &limits = {})
        : fixture(rows, dauer), live(limits)
    {
        // A failing QVERIFY would only leave this constructor and let the test go on without a
        // server, so a failed start ends the whole program with its reason.
        QString error;
        if (!live.start(fixture.path, kLoopback, 0, &error))
            qFatal("live results do not start: %s", qPrintable(error));
    }
    quint16 port() const { return live.port(); }
};

// Gives the same rows on each run, spread over two classes and two bows. Archer 7 gets 7 and 49
// points, 2 kills, 7 body hits, Damen and LB; archer 300 gets 10 and 70 points, 0 kills, 3 body
// hits, Herren and BOS.
QList<Row> manyArchers(int count)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows << in(scored(QByteArray("Schütze " + QByteArray::number(i)).constData(), i % 290,
                          (i * 7) % 290, i % 5, i % 9),
                   i % 2 ? "Damen" : "Herren", i % 3 ? "LB" : "BOS");
    return rows;
}
} // namespace

class TestLiveServer : public QObject {
    Q_OBJECT
private slots:
    // Sends QStandardPaths to separate test locations, so the tests do not touch the settings and
    // data of whoever runs them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void rankingIsTheDesks_data();
    void rankingIsTheDesks();
    void rankingFilter();
    void onlyListedPaths_data();
    void onlyListedPaths();
    void headRequestBound_data();
    void headRequestBound();
    void closedWhenTheClientSaysSo();
    void slowClientIsClosed();
    void clientThatNeverReadsIsClosed();
    void connectionsBeyondTheBoundAreClosed();
    void saveReachesOpenPages();
    void burstOfSavesIsOnePush();
    void rankingAtABoundedRate();
    void pushOnlyAtItsPath();
    void stopClosesEveryConnection();
    void serveErrors_data();
    void serveErrors();
    void serveEndsOnTerm();
};

// The table holds no expected order: rankingIsTheDesks takes it from deskRows. A row's name tells
// which case its archers are meant to bring about and is not checked itself.
void TestLiveServer::rankingIsTheDesks_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<int>("dauer");

    // B with 120 + 120 and C with 240 + 0 meet at 240 with equal kills and body hits, between A's
    // 250 and D's 230. The input order differs from the ranking, so rows passed through unsorted
    // would not match.
    QTest::newRow("ties share a place: 1, 2, 2, 4")
        << QList<Row>{scored("D", 230), scored("B", 120, 120, 2, 5), scored("A", 250),
                      scored("C", 240, 0, 2, 5)}
        << 2;
    // All three have 300 points. Cleo differs by 4 kills against 3, and Berta and Arno, level on
    // kills, by 12 body hits against 11.
    QTest::newRow("kills, then body hits")
        << QList<Row>{scored("Arno", 300, 0, 3, 11), scored("Berta", 300, 0, 3, 12),
                      scored("Cleo", 300, 0, 4, 0)}
        << 1;
    // Null has kills and body hits but no points, Leer has nothing at all, so hits alone are
    // tested against the "-" as well.
    QTest::newRow("without points last with -")
        << QList<Row>{scored("Leer", 0), scored("Mitte", 200), scored("Null", 0, 0, 4, 4),
                      scored("Top", 280)}
        << 1;
    // Ada and Bea share Damen/BOS with 410 and 400, Carl and Emil share Herren/LB, and Dora is
    // alone in Damen/LB. Herren/BOS stays empty, which tests that no list is sent for it.
    QTest::newRow("two days, classes and bows apart")
        << QList<Row>{in(scored("Ada", 200, 210), "Damen", "BOS"),
                      in(scored("Bea", 220, 180), "Damen", "BOS"),
                      in(scored("Carl", 150, 150), "Herren", "LB"),
                      in(scored("Dora", 100, 0), "Damen", "LB"),
                      in(scored("Emil", 0, 0), "Herren", "LB")}
        << 2;
}

void TestLiveServer::rankingIsTheDesks()
{
    QFETCH(QList<Row>, rows);
    QFETCH(int, dauer);
    Served s(rows, dauer);
    const QJsonObject doc = ranking(s.port());
    QCOMPARE(doc.value("turnier").toString(), QStringLiteral("Sommer 3D"));
    QCOMPARE(doc.value("tage").toInt(), dauer);
    // The time differs on each run, so only its form is checked: it has to parse as an ISO date.
    QVERIFY(QDateTime::fromString(doc.value("stand").toString(), Qt::ISODate).isValid());

    // One list per class and bow that has archers, in the tournament's order.
    QStringList expectedLists;
    // Classes outside, bows inside: this nesting is the order the lists must arrive in. A pair
    // without archers is left out.
    for (const QString &k : settings(dauer).klassen)
        for (const QString &b : settings(dauer).bogen)
            if (!EvaluationStore::rankedPlaces(*s.fixture.file,
                                               EvaluationRules::rankingFilter({1, k}, {1, b}))
                     .isEmpty())
                expectedLists << k + '/' + b;
    QStringList lists;
    for (const QJsonValue &v : doc.value("listen").toArray()) {
        const QJsonObject list = v.toObject();
        const QString k = list.value("klasse").toString(), b = list.value("bogen").toString();
        lists << k + '/' + b;
        QCOMPARE(pageRows(list), deskRows(*s.fixture.file, k, b));
    }
    // The loop above checks only the lists that arrived. This comparison finds a list that is
    // missing, surplus or out of order.
    QCOMPARE(lists, expectedLists);
}

void TestLiveServer::rankingFilter()
{
    Served s({in(scored("Ada", 200), "Damen", "BOS"), in(scored("Carl", 150), "Herren", "LB")});
    // Without the query the two archers would give two lists, one for Damen/BOS and one for
    // Herren/LB. Naming only the class has to leave Carl's list alone, whatever the bow.
    const QJsonObject doc =
        QJsonDocument::fromJson(get(s.port(), QStringLiteral("/api/ranking?klasse=Herren")).body)
            .object();
    const QJsonArray lists = doc.value("listen").toArray();
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.at(0).toObject().value("klasse").toString(), QStringLiteral("Herren"));
}

// The type column is a prefix, so a charset may follow it in the header.
void TestLiveServer::onlyListedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("ranking page") << "/" << QByteArray("GET") << 200 << QByteArray("text/html");
    // The query string must not take part in finding the path.
    QTest::newRow("big screen") << "/leinwand?intervall=5" << QByteArray("GET") << 200
                                << QByteArray("text/html");
    QTest::newRow("json") << "/api/ranking" << QByteArray("GET") << 200
                          << QByteArray("application/json");
    QTest::newRow("script") << "/live.js" << QByteArray("GET") << 200
                            << QByteArray("text/javascript");
    QTest::newRow("push script") << "/kanal.js" << QByteArray("GET") << 200
                                 << QByteArray("text/javascript");
    QTest::newRow("page script") << "/seite.js" << QByteArray("GET") << 200
                                 << QByteArray("text/javascript");
    QTest::newRow("icon") << "/favicon.svg" << QByteArray("GET") << 200
                          << QByteArray("image/svg+xml");
    QTest::newRow("unknown") << "/gibtsnicht" << QByteArray("GET") << 404
                             << QByteArray("text/html");
    QTest::newRow("a file") << "/index.html" << QByteArray("GET") << 404 << QByteArray("text/html");
    QTest::newRow("climbing out") << "/../../etc/passwd" << QByteArray("GET") << 404
                                  << QByteArray("text/html");
    QTest::newRow("a listing") << "/api/" << QByteArray("GET") << 404 << QByteArray("text/html");
    // The same path answers 200 to GET, so here the verb alone leads to the 404.
    QTest::newRow("nothing is written")
        << "/api/ranking" << QByteArray("POST") << 404 << QByteArray("text/html");
}

void TestLiveServer::onlyListedPaths()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, verb);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    Served s({scored("Ada", 200)});
    const Answer a = get(s.port(), path, verb);
    QCOMPARE(a.status, status);
    QVERIFY2(a.headers.value("content-type").startsWith(type), a.headers.value("content-type"));
    // These headers are checked in the 404 rows as well as the 200 rows, so an error page must
    // carry them too.
    QCOMPARE(a.headers.value("content-security-policy"), QByteArray("default-src 'self'"));
    QCOMPARE(a.headers.value("x-content-type-options"), QByteArray("nosniff"));
    QCOMPARE(a.headers.value("referrer-policy"), QByteArray("no-referrer"));
    QVERIFY(!a.headers.contains("set-cookie"));
    if (status == 404)
        QVERIFY(a.body.contains("Seite nicht gefunden"));
}

// The size is that of the filler in one header; the rest of the request adds 48 bytes, so the
// heads are 7048 and 9048 bytes long. The server's bound has to lie between the two.
void TestLiveServer::headRequestBound_data()
{
    QTest::addColumn<int>("headerBytes");
    QTest::addColumn<QByteArray>("answer"); // how the answer starts; empty: closed, unanswered
    QTest::newRow("7 KB of headers") << 7000 << QByteArray("HTTP/1.1 200");
    QTest::newRow("9 KB of headers") << 9000 << QByteArray("HTTP/1.1 431");
    // Still being sent when the server closes: the client may see a reset instead of the 431.
    QTest::newRow("1 MB of headers") << (1 << 20) << QByteArray();
}

void TestLiveServer::headRequestBound()
{
    QFETCH(int, headerBytes);
    QFETCH(QByteArray, answer);
    Served s({scored("Ada", 200)});
    RawClient c(s.port());
    c.socket.write("GET /api/ranking HTTP/1.1\r\nHost: x\r\nX-Fill: " +
                   QByteArray(headerBytes, 'a') + "\r\n\r\n");
    QByteArray got;
    QDeadlineTimer deadline(5000);
    // Ends with the blank line after the answer's head, with a closed connection, or after 5 s.
    // The body is not waited for, since only the status line is compared.
    while (!deadline.hasExpired() && !got.contains("\r\n\r\n") &&
           c.socket.state() == QAbstractSocket::ConnectedState) {
        QTest::qWait(20); // the server answers in this thread's event loop
        got += c.socket.readAll();
    }
    got += c.socket.readAll();
    // With no fixed answer, getting nothing and getting a 431 both pass; only a 200 is wrong.
    if (answer.isEmpty())
        QVERIFY2(!got.startsWith("HTTP/1.1 200"), got.left(40));
    else
        QVERIFY2(got.startsWith(answer), got.left(60).toPercentEncoding().constData());
    // The accepted request did not ask for its connection to be closed, so closing is demanded
    // only after a refused one.
    if (!answer.startsWith("HTTP/1.1 200"))
        QVERIFY(c.closedWithin(3000));
}

void TestLiveServer::closedWhenTheClientSaysSo()
{
    Served s({scored("Ada", 200)});
    RawClient c(s.port());
    c.socket.write("GET /api/ranking HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY(c.closedWithin(3000));
    // What the socket has received stays readable after the other side closes, so the answer can
    // be checked last. It shows that the close came after the answer and did not replace it.
    QVERIFY(c.socket.readAll().startsWith("HTTP/1.1 200"));
}

void TestLiveServer::slowClientIsClosed()
{
    Served s({scored("Ada", 200)}, 2, quickLimits());
    RawClient c(s.port());
    const QByteArray request = "GET /api/ranking HTTP/1.1\r\nHost: x\r\n\r\n";
    // One byte every 100 ms: the head would take 4 s, the bound is 0.6 s.
    int sent = 0;
    // Each byte is fresh activity, so only a bound on the whole head can end this. The flush sends
    // the byte at once instead of leaving it in the socket's buffer.
    while (sent < request.size() && c.socket.state() == QAbstractSocket::ConnectedState) {
        c.socket.write(request.mid(sent++, 1));
        c.socket.flush();
        QTest::qWait(100);
    }
    // The request is 38 bytes long. Stopping short of that means the server closed on an
    // unfinished head and not after answering a complete one.
    QVERIFY(sent < request.size());
    QVERIFY(c.closedWithin(1000));
}

void TestLiveServer::clientThatNeverReadsIsClosed()
{
    // Two thousand archers make each answer large, so that a few unread ones outgrow the system's
    // buffers and the 64 KB allowed in quickLimits.
    Served s(manyArchers(2000), 2, quickLimits());
    QTcpSocket socket;
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    // With Qt's own buffer full after one byte, the rest stays in the system's receive buffer.
    // Once that is full too, the server can send no more.
    socket.setReadBufferSize(1); // takes nothing off the network
    socket.connectToHost(kLoopback, s.port());
    QVERIFY(socket.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(s.live.server().connectionCount(), 1, 2000);
    // Ask again and again and never read: the answers pile up on the server's side.
    for (int i = 0; i < 40 && s.live.server().connectionCount() == 1; ++i) {
        // At most 40 requests over about 2 s, well past the 0.6 s write limit. The test does not
        // tell which limit closes the connection, the unsent bytes or the time.
        socket.write("GET /api/ranking HTTP/1.1\r\nHost: x\r\n\r\n");
        socket.flush();
        QTest::qWait(50);
    }
    // Counted on the server's side, because a socket that does not read cannot be relied on to
    // notice that it was closed.
    QTRY_COMPARE_WITH_TIMEOUT(s.live.server().connectionCount(), 0, 5000);
}

void TestLiveServer::connectionsBeyondTheBoundAreClosed()
{
    Served s({scored("Ada", 200)}, 2, quickLimits()); // at most 5
    // Held by pointer, since a RawClient contains a QTcpSocket and can be neither copied nor moved
    // into the vector.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 5; ++i)
        clients.push_back(std::make_unique<RawClient>(s.port()));
    // All five must be accepted before the sixth connects, or it would not be certain which one is
    // surplus.
    QTRY_COMPARE_WITH_TIMEOUT(s.live.server().connectionCount(), 5, 2000);
    RawClient extra(s.port());
    QVERIFY(extra.closedWithin(2000));
    // The newcomer is the one turned away; no older connection may be dropped to make room for it.
    for (const auto &c : clients)
        QCOMPARE(c->socket.state(), QAbstractSocket::ConnectedState);
    // A place that becomes free is taken again.
    clients.front()->socket.abort();
    // The server has to notice the abort first, otherwise the next client would still meet a full
    // house.
    QTRY_COMPARE_WITH_TIMEOUT(s.live.server().connectionCount(), 4, 2000);
    RawClient next(s.port());
    // 300 ms is shorter than any time limit in quickLimits, so a close within it would mean a
    // refusal.
    QVERIFY(!next.closedWithin(300));
}

namespace {
// Uses a connection of its own that ends with the function, so the server learns of the save only
// through the file. A name that is not in the file writes nothing.
void writeDayOne(const QString &path, const QString &name, int points)
{
    auto file = TournamentFile::open(path);
    for (const Archer &a : file->archers())
        if (a.name == name)
            file->writePoints(a.id, PointsWrite().punkte1(points));
}

// Gives the total of the first row with this name in any list, or -1 when there is none, which
// keeps a missing archer apart from one with 0 points.
int totalOf(const QJsonObject &doc, const QString &name)
{
    for (const QJsonValue &list : doc.value("listen").toArray())
        for (const QJsonValue &z : list.toObject().value("zeilen").toArray())
            if (z.toObject().value("name").toString() == name)
                return z.toObject().value("punkte").toInt();
    return -1;
}
} // namespace

void TestLiveServer::saveReachesOpenPages()
{
    Served s({scored("Ada", 200), scored("Bea", 100)});
    Page page(s.port());
    // Waiting for the greeting first makes sure that the second message can only come from the
    // save.
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, 3000); // the greeting
    QCOMPARE(s.live.viewers(), 1);
    // Saved by another connection, as another program or this program's desk does.
    QElapsedTimer t;
    t.start();
    writeDayOne(s.fixture.path, QStringLiteral("Bea"), 250);
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 2, 1000);
    // The push carries the time of the new state; the test fetches the ranking itself over
    // /api/ranking.
    QVERIFY(QJsonDocument::fromJson(page.messages.last().toUtf8()).object().contains("stand"));
    QCOMPARE(totalOf(ranking(s.port()), QStringLiteral("Bea")), 250);
}

void TestLiveServer::burstOfSavesIsOnePush()
{
    Served s({scored("Ada", 200)});
    Page page(s.port());
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, 3000);
    auto file = TournamentFile::open(s.fixture.path);
    const ArcherId id = file->archers().first().id;
    // No events run inside this loop, so the page receives nothing until it ends. The last write
    // is 100 + 19 = 119, the total expected below.
    for (int i = 0; i < 20; ++i) {
        file->writePoints(id, PointsWrite().punkte1(100 + i));
        s.live.poke();
    }
    QTRY_VERIFY_WITH_TIMEOUT(page.messages.size() >= 2, 1000);
    // Gives late pushes time to arrive before they are counted.
    QTest::qWait(600);
    // The greeting and at most two pushes, for 20 saves.
    QVERIFY2(page.messages.size() <= 3, qPrintable(QString::number(page.messages.size())));
    QCOMPARE(totalOf(ranking(s.port()), QStringLiteral("Ada")), 119);
}

void TestLiveServer::rankingAtABoundedRate()
{
    Fixture f({scored("Ada", 200)});
    RankingBuilder builder;
    QSignalSpy built(&builder, &RankingBuilder::built);
    // An empty string means that the file was opened. The first ranking is built within the call,
    // which is why the spy already holds one signal.
    QCOMPARE(builder.open(f.path), QString());
    QCOMPARE(built.size(), 1);
    // SQLite then does not wait for the disk after each write, so the 20 saves follow each other
    // faster.
    f.file->db().exec("PRAGMA synchronous = OFF"); // saves in quick succession
    const ArcherId id = f.file->archers().first().id;
    QElapsedTimer burst;
    burst.start();
    for (int i = 1; i <= 20; ++i) {
        f.file->writePoints(id, PointsWrite().punkte1(200 + i));
        builder.check(); // poked after every save, as phone entries do
    }
    // One build from open, one that may follow at once, and one for each full gap that the burst
    // lasted. A burst shorter than one gap allows 2 builds, one lasting two and a half gaps allows
    // 4.
    const qint64 bound = 2 + burst.elapsed() / RankingBuilder::kMinBuildGapMs;
    QVERIFY2(built.size() <= bound, qPrintable(QString::number(built.size())));
    // The last save is ranked all the same.
    QTRY_COMPARE_WITH_TIMEOUT(totalOf(built.last().at(0).toJsonObject(), QStringLiteral("Ada")),
                              220, 2000);
}

void TestLiveServer::pushOnlyAtItsPath()
{
    Served s({scored("Ada", 200)});
    // Has to be announced before the connection is made. The test also fails if this warning does
    // not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WebSocket received"));
    Page wrong(s.port(), QStringLiteral("/anderswo"));
    QSignalSpy closed(&wrong.socket, &QWebSocket::disconnected);
    QVERIFY(closed.wait(3000));
    QCOMPARE(s.live.viewers(), 0);
}

void TestLiveServer::stopClosesEveryConnection()
{
    Served s({scored("Ada", 200)});
    Page page(s.port());
    QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, 3000);
    RawClient idle(s.port());
    // The page's push connection and the silent raw client both count, so stop() has one of each
    // kind to close.
    QTRY_COMPARE_WITH_TIMEOUT(s.live.server().connectionCount(), 2, 2000);
    QSignalSpy closed(&page.socket, &QWebSocket::disconnected);
    s.live.stop();
    QVERIFY(closed.wait(3000));
    QVERIFY(idle.closedWithin(2000));
    QCOMPARE(s.live.viewers(), 0);
    // And it starts again on the same file.
    QString error;
    // Port 0 may give another port than before, so the next request asks for it anew.
    QVERIFY2(s.live.start(s.fixture.path, kLoopback, 0, &error), qPrintable(error));
    QCOMPARE(totalOf(ranking(s.port()), QStringLiteral("Ada")), 200);
}

void TestLiveServer::serveErrors_data()
{
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("message");
    QTest::newRow("port in use") << true << true << "ist schon belegt.";
    QTest::newRow("no such file") << false << false << "Korvane: ";
}

// Runs the real program and expects a failing exit code with exactly one line on its error output.
void TestLiveServer::serveErrors()
{
    QFETCH(bool, portTaken);
    QFETCH(bool, fileExists);
    QFETCH(QString, message);
    Fixture f({scored("Ada", 200)});
    // Lets go of the fixture's own connection before another process is given the file.
    f.file.reset();
    QTcpServer taken;
    QVERIFY(taken.listen(kLoopback));
    quint16 port = taken.serverPort();
    // For the missing file the port is released again, so that a taken port cannot be the cause of
    // the error.
    if (!portTaken) {
        taken.close();
    }
    const QString file = fileExists ? f.path : f.dir.filePath("fehlt.tm3");
    const TestSupport::Run run = TestSupport::korvaneWithoutDisplay(
        {QStringLiteral("--serve"), file, QStringLiteral("--port"), QString::number(port)});
    QVERIFY(run.exitCode != 0);
    const QStringList lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("Korvane: ") && lines.first().contains(message),
             qPrintable(run.err));
}

void TestLiveServer::serveEndsOnTerm()
{
    Fixture f({scored("Ada", 200)});
    QProcess p;
    p.start(TestSupport::binFolder() + QStringLiteral("/Korvane"),
            {QStringLiteral("--serve"), f.path, QStringLiteral("--port"), QStringLiteral("0")});
    // The first output is the sign that the server is up; the port the system chose is known only
    // from that line.
    QVERIFY(p.waitForReadyRead(10000));
    const QString line = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("http://127.0.0.1:(\\d+)/")).match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    QCOMPARE(totalOf(ranking(quint16(m.captured(1).toUInt())), QStringLiteral("Ada")), 200);
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    // terminate() sends SIGTERM. A process killed by the signal would count as crashed, so a
    // normal exit with code 0 shows that the program ended by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

// Gives the tests an event loop, which the sockets need, without needing a display.
QTEST_GUILESS_MAIN(TestLiveServer)
#include "tst_liveserver.moc"
