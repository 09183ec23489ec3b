// The online update on the wire, against a stand-in update server on 127.0.0.1: the version
// check with its failures and time-outs, the request headers, and the download with its size
// checks, signature check, cancel and clean-up.
#include "manager/update/UpdateChecker.h"
#include "manager/update/UpdateDownloader.h"
#include "manager/update/UpdateSignature.h"
#include "manager/update/UpdateSource.h"
#include "tests/manager/update/HttpStandIn.h"
#include "tests/support/Netns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_METATYPE(UpdateChecker::Result)
Q_DECLARE_METATYPE(UpdateDownloader::Result)

namespace {

// 2 s to connect, then at most 10 s of silence. That is ample on loopback, so a test that wants a
// time-out to strike passes its own shorter values.
constexpr UpdateHttp::Timeouts kQuick{2000, 10000};
const QByteArray kSetupPath = "/Korvane/KorvaneSetup.deb";

// The same size gives the same bytes on every run, so a failure can be repeated. Byte 1 is 7919 >>
// 3 = 989, cut to 221; byte 2 is 15838 >> 3 = 1979, cut to 187. The product is unsigned, so it
// wraps for large i without undefined behaviour.
QByteArray setupBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((quint32(i) * 7919u) >> 3);
    return data;
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A loopback listener whose queue is full: further connections are never completed.
class FullListener {
public:
    // On failure the constructor returns early and port stays 0, so a caller can tell that no
    // listener was set up.
    FullListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // Port 0 in the bind lets the system choose a free one; getsockname() then writes the
        // chosen port back into the same struct.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        // Nobody calls accept(), so these connections stay in the queue and use up its room. With
        // a backlog of 0 the kernel may still complete a connection, hence several fillers; one
        // that is not completed costs its full 300 ms, at most 900 ms for the three.
        for (auto &filler : m_fillers) {
            filler.connectToHost(QHostAddress::LocalHost, port);
            filler.waitForConnected(300);
        }
    }
    ~FullListener() { ::close(m_fd); }
    quint16 port = 0;

private:
    int m_fd = -1;
    // Members, not locals of the constructor: the queue has to stay full for as long as the
    // listener is in use.
    QTcpSocket m_fillers[3];
};

} // namespace

class TestUpdateNet : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;  // the temporary location while a test runs
    std::unique_ptr<QTemporaryDir> m_work; // the publisher's
    // publish() signs with the secret half and the downloads verify with the public half, so both
    // have to come from the same pair.
    UpdateSignature::KeyPair m_publisher;

    // Hidden entries count too, so a dot file would also be noticed. Only the top level is listed:
    // a download folder counts as one entry, whatever it holds.
    QStringList leftInTemp() const
    {
        return QDir(m_tmp->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Publishes `served` as the setup file with a signature of `signedBytes`.
    void publish(HttpStandIn &server, const QByteArray &served, const QByteArray &signedBytes)
    {
        QFile f(m_work->filePath("signed"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(signedBytes);
        // Closed before signing, because signFile() opens the file by name and buffered bytes
        // would not be on disk yet.
        f.close();
        QString error;
        const auto sig = UpdateSignature::signFile(f.fileName(), m_publisher.secretKey, &error);
        QVERIFY2(sig, qPrintable(error));
        server.setBody(kSetupPath, served);
        server.setBody(kSetupPath + ".sig", *sig);
    }
    // Runs one check as build 20 and returns its result. The spy waits longer than both time-outs
    // together, 2000 + 10000 + 5000 = 17000 ms with kQuick, so the checker's own time-out is
    // reported first. "no result" therefore means that finished never came.
    UpdateChecker::Result check(const QString &base, UpdateHttp::Timeouts timeouts = kQuick)
    {
        UpdateChecker checker(QStringLiteral("20"));
        QSignalSpy done(&checker, &UpdateChecker::finished);
        checker.check({base, {}}, timeouts);
        // wait() only notices a signal emitted after it is called. This works because the checker
        // answers from the event loop and not from within check(), which noServerSendsNothing()
        // verifies.
        if (!done.wait(timeouts.connectMs + timeouts.readMs + 5000))
            return {UpdateChecker::Outcome::Failed, {}, "no result"};
        return done.first().first().value<UpdateChecker::Result>();
    }
    // What one download reported: its final result and, in order, every value of the sizeKnown and
    // progress signals.
    struct Download {
        UpdateDownloader::Result result;
        QList<qint64> sizes;
        QList<qint64> progress;
    };
    // Runs one download to its end and records its signals. Without an answer in 30 s the outcome
    // keeps its default and only the reason says "no result". The lambdas refer to the local d,
    // which is fine because the downloader that calls them ends with this function.
    Download download(HttpStandIn &server, UpdateHttp::Timeouts timeouts = kQuick,
                      qint64 mostBytes = UpdateDownloader::kMostBytes)
    {
        UpdateDownloader downloader;
        downloader.setMostBytes(mostBytes);
        Download d;
        connect(&downloader, &UpdateDownloader::sizeKnown, this, [&](qint64 s) { d.sizes << s; });
        connect(&downloader, &UpdateDownloader::progress, this, [&](qint64 n) { d.progress << n; });
        QSignalSpy done(&downloader, &UpdateDownloader::finished);
        downloader.start(QUrl(server.baseUrl() + kSetupPath), m_publisher.publicKey, timeouts);
        if (!done.wait(30000))
            d.result.reason = "no result";
        else
            d.result = done.first().first().value<UpdateDownloader::Result>();
        return d;
    }

private slots:
    // The spies store signal arguments as QVariant, which needs these two result types to be known
    // to the meta-type system before the first spy is made.
    void initTestCase()
    {
        qRegisterMetaType<UpdateChecker::Result>();
        qRegisterMetaType<UpdateDownloader::Result>();
        m_publisher = UpdateSignature::makeKeyPair();
    }
    void init()
    {
        // Both folders are made before TMPDIR changes, so they lie side by side in the usual
        // temporary location. Made afterwards, m_work would lie inside m_tmp and leftInTemp()
        // would report it as a leftover.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_work = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", m_tmp->path().toUtf8());
    }
    void cleanup()
    {
        // Unset before the folders go, so that the next init() does not try to create its folders
        // below one that no longer exists.
        qunsetenv("TMPDIR");
        m_tmp.reset();
        m_work.reset();
    }

    // Build 20 is asking, so 21 is newer while 20 and 19 are both current. The rows with an error
    // status carry a valid "21" on purpose: the status alone must make the check fail. An empty
    // reason means that the result must not give one either.
    void versionCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason"); // a part of it
        using O = UpdateChecker::Outcome;
        QTest::newRow("21") << 200 << QByteArray("21") << int(O::Newer) << "";
        QTest::newRow("20") << 200 << QByteArray("20") << int(O::Current) << "";
        QTest::newRow("19") << 200 << QByteArray("19") << int(O::Current) << "";
        QTest::newRow("21 and a line break")
            << 200 << QByteArray("21\n") << int(O::Failed) << "keine Versionsnummer";
        QTest::newRow("html page with 200")
            << 200 << QByteArray("<html><body>Willkommen</body></html>") << int(O::Failed)
            << "keine Versionsnummer";
        QTest::newRow("empty") << 200 << QByteArray() << int(O::Failed) << "keine Versionsnummer";
        // Digits only, yet refused: the length alone makes this no version number.
        QTest::newRow("endless digits")
            << 200 << QByteArray(100000, '9') << int(O::Failed) << "keine Versionsnummer";
        QTest::newRow("404") << 404 << QByteArray("21") << int(O::Failed) << "HTTP-Status 404";
        QTest::newRow("500") << 500 << QByteArray("21") << int(O::Failed) << "HTTP-Status 500";
    }
    void versionCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        HttpStandIn server;
        QVERIFY(server.listen());
        server.setRoute("/Korvane/Ver.txt", {status, body});
        const UpdateChecker::Result r = check(server.baseUrl());
        QCOMPARE(int(r.outcome), outcome);
        QVERIFY2(reason.isEmpty() ? r.reason.isEmpty() : r.reason.contains(reason),
                 qPrintable(r.reason));
        // One request, also after a 404 or 500: a failed check is not repeated by itself.
        QCOMPARE(server.requestCount("GET", "/Korvane/Ver.txt"), 1);
    }

    // The three stages at which a server can fail to answer: the connection is refused, it is made
    // but nothing follows, or it is never made. Each has to be told apart in the reason shown.
    void checkFailsWithoutAnswer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing listening") << "closed"
                                           << "abgelehnt";
        QTest::newRow("accepts, never answers") << "silent"
                                                << "1 s lang nicht geantwortet";
        QTest::newRow("connection never made") << "full"
                                               << "keine Verbindung";
    }
    void checkFailsWithoutAnswer()
    {
        QFETCH(QString, server);
        QFETCH(QString, reason);
        HttpStandIn silent;
        QVERIFY(silent.listen());
        silent.setRoute("/Korvane/Ver.txt", {200, "21", -2, true, -1, true});
        // Both servers are built for every row and only the address differs, so filling the queue
        // costs its time in the other rows as well.
        FullListener full;
        QString base = silent.baseUrl();
        if (server == "closed")
            base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        else if (server == "full")
            base = QStringLiteral("http://127.0.0.1:%1").arg(full.port);
        // The read time-out of 1000 ms is the "1 s" in the expected text of the silent row; change
        // both together.
        const UpdateChecker::Result r = check(base, {1000, 1000});
        QCOMPARE(r.outcome, UpdateChecker::Outcome::Failed);
        QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    }

    // With an empty source the check still ends in exactly the usual way, through finished, and
    // the reason names the "UpdateUrl" setting to look at.
    void noServerSendsNothing()
    {
        UpdateChecker checker(QStringLiteral("20"));
        QSignalSpy done(&checker, &UpdateChecker::finished);
        checker.check({}, kQuick);
        QVERIFY(done.isEmpty()); // on the event loop, like every other answer
        QVERIFY(done.wait(2000));
        const auto r = done.first().first().value<UpdateChecker::Result>();
        QCOMPARE(r.outcome, UpdateChecker::Outcome::Failed);
        QVERIFY(r.reason.contains("UpdateUrl"));
    }

    // The replaced check must stay mute. The two servers would lead to different results: 19 from
    // the quick one is Current, while the slow one could only bring a failure or a newer version.
    void newerCheckReplacesRunningOne()
    {
        HttpStandIn slow, quick;
        QVERIFY(slow.listen() && quick.listen());
        slow.setRoute("/Korvane/Ver.txt", {200, "21", -2, true, -1, true});
        quick.setBody("/Korvane/Ver.txt", "19");
        UpdateChecker checker(QStringLiteral("20"));
        QSignalSpy done(&checker, &UpdateChecker::finished);
        checker.check({slow.baseUrl(), {}}, kQuick);
        // Waits until the first request has reached the server. Without this the second call could
        // come before the first check was really under way.
        QTRY_COMPARE(slow.requests().size(), 1);
        checker.check({quick.baseUrl(), {}}, kQuick);
        QVERIFY(done.wait(5000));
        // Leaves time for a late second signal from the replaced check; without the pause the
        // count of 1 would prove little.
        QTest::qWait(200);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().value<UpdateChecker::Result>().outcome,
                 UpdateChecker::Outcome::Current);
    }

    // Every request of the update carries exactly the two headers the server expects, and no
    // cookie, even after the server tried to set one. A proxy set for the whole program and in
    // the environment is never used: it hears nothing. Qt itself never proxies 127.0.0.1, so the
    // server also stands on another host, in a network namespace made for the test.
    void requestHeaders_data()
    {
        QTest::addColumn<bool>("otherHost");
        QTest::newRow("server on this computer") << false;
        QTest::newRow("server on another host") << true;
    }
    void requestHeaders()
    {
        QFETCH(bool, otherHost);
        // The process number keeps parallel runs apart, and the remainder keeps the name short, at
        // most nine characters: process 12345 gives "updnet345".
        const QString pair =
            QStringLiteral("updnet%1").arg(QCoreApplication::applicationPid() % 1000);
        if (otherHost) {
            const QString why = Netns::unavailableBecause();
            if (!why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("skipped: ") + why));
            QVERIFY(Netns::up(pair));
        }
        // Declared before host, so it runs after host is destroyed: the test leaves the namespace
        // first and only then is the pair taken down.
        const auto down = qScopeGuard([&] {
            if (otherHost)
                Netns::down(pair);
        });
        // Everything below, the update's own threads included, runs on host a (10.77.0.1).
        std::optional<Netns::Enter> host;
        // Entered before the first socket is made, since a socket belongs to the network namespace
        // it was created in.
        if (otherHost) {
            host.emplace(pair + QStringLiteral("-a"));
            QVERIFY(host->ok());
        }
        const QHostAddress address = otherHost ? QHostAddress(QStringLiteral("10.77.0.1"))
                                               : QHostAddress(QHostAddress::LocalHost);

        QTcpServer proxy;
        proxy.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(proxy.listen(address));
        int proxyConnections = 0;
        // One signal can stand for several waiting connections, hence the loop. They are aborted
        // at once, so a request sent here by mistake fails quickly and is counted instead of
        // hanging until a time-out.
        connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
            while (QTcpSocket *s = proxy.nextPendingConnection()) {
                ++proxyConnections;
                s->abort();
                s->deleteLater();
            }
        });
        const QByteArray proxyUrl = "http://" + address.toString().toLatin1() + ':' +
                                    QByteArray::number(proxy.serverPort());
        // A null value means the variable was not set at all, an empty one that it was set to
        // nothing. The guard below needs the difference to put back exactly what was there.
        const QByteArray oldEnv = qgetenv("http_proxy");
        qputenv("http_proxy", proxyUrl);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, address.toString(), proxy.serverPort()));
        const auto restore = qScopeGuard([oldEnv] {
            QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
            if (oldEnv.isNull())
                qunsetenv("http_proxy");
            else
                qputenv("http_proxy", oldEnv);
        });

        HttpStandIn server;
        QVERIFY(server.listen(address));
        // Path=/ makes the cookie valid for every address on the server, so a client that kept
        // cookies would send it with each later request.
        const QList<QPair<QByteArray, QByteArray>> cookie = {{"Set-Cookie", "sitzung=abc; Path=/"}};
        HttpStandIn::Route version{200, "21"};
        version.extraHeaders = cookie;
        server.setRoute("/Korvane/Ver.txt", version);
        const QByteArray data = setupBytes(5000);
        publish(server, data, data);
        HttpStandIn::Route setup{200, data};
        setup.extraHeaders = cookie;
        // Replaces the setup route from publish() by one with the cookie; the signature route set
        // there stays.
        server.setRoute(kSetupPath, setup);
        // One checker asks twice, as the start-up and the menu check do.
        UpdateChecker checker(QStringLiteral("20"));
        QSignalSpy checked(&checker, &UpdateChecker::finished);
        checker.check({server.baseUrl(), {}}, kQuick);
        QVERIFY(checked.wait(5000));
        checker.check({server.baseUrl(), {}}, kQuick);
        QVERIFY(checked.wait(5000));
        QCOMPARE(download(server).result.outcome, UpdateDownloader::Outcome::Verified);

        // The order is part of the check: the size is asked for with HEAD before the file is
        // fetched, and the signature comes last.
        const QList<QByteArray> expected = {"GET /Korvane/Ver.txt", "GET /Korvane/Ver.txt",
                                            "HEAD " + kSetupPath, "GET " + kSetupPath,
                                            "GET " + kSetupPath + ".sig"};
        QList<QByteArray> seen;
        for (const auto &r : server.requests())
            seen << r.method + ' ' + r.path;
        QCOMPARE(seen, expected);
        for (const auto &r : server.requests()) {
            QCOMPARE(r.values("User-Agent"), QList<QByteArray>{"Mozilla/3.0 (compatible;)"});
            QCOMPARE(r.values("Accept"),
                     QList<QByteArray>{
                         "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"});
            // An empty list means the header is missing altogether, not that it has an empty
            // value.
            QCOMPARE(r.values("Cookie"), QList<QByteArray>{});
            QCOMPARE(r.values("Proxy-Connection"), QList<QByteArray>{});
            QCOMPARE(r.values("Proxy-Authorization"), QList<QByteArray>{});
            // A request sent through a proxy names the whole URL, not only the path.
            QVERIFY2(r.path.startsWith('/'), r.path.constData());
        }
        // A connection to the proxy may still be waiting for the event loop; it has to be
        // delivered before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(proxyConnections, 0);
    }

    // headLength sets what HEAD announces, apart from what is really sent: 200000 announced for
    // 300000 bytes is "larger", 400000 is "shorter". A broken size ends as DownloadFailed, a bad,
    // missing or unreadable signature as VerificationFailed.
    void downloadOutcome_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("headLength"); // -2 true size, -1 none
        QTest::addColumn<QString>("signature"); // valid, tampered, missing, garbage
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        using O = UpdateDownloader::Outcome;
        QTest::newRow("valid") << 1536000 << qint64(-2) << "valid" << int(O::Verified) << "";
        QTest::newRow("size not announced")
            << 300000 << qint64(-1) << "valid" << int(O::Verified) << "";
        QTest::newRow("larger than announced")
            << 300000 << qint64(200000) << "valid" << int(O::DownloadFailed) << "größer";
        QTest::newRow("shorter than announced")
            << 300000 << qint64(400000) << "valid" << int(O::DownloadFailed) << "kürzer";
        QTest::newRow("tampered file")
            << 300000 << qint64(-2) << "tampered" << int(O::VerificationFailed) << "passt nicht";
        QTest::newRow("signature missing")
            << 300000 << qint64(-2) << "missing" << int(O::VerificationFailed) << "fehlt";
        QTest::newRow("signature unreadable")
            << 300000 << qint64(-2) << "garbage" << int(O::VerificationFailed) << "unlesbar";
    }
    void downloadOutcome()
    {
        QFETCH(int, size);
        QFETCH(qint64, headLength);
        QFETCH(QString, signature);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        HttpStandIn server;
        QVERIFY(server.listen());
        const QByteArray data = setupBytes(size);
        QByteArray served = data;
        // Flips one bit and keeps the length, so the size checks pass and only the signature can
        // catch it. With 300000 bytes, byte 100000 changes from 0xEC to 0xCC.
        if (signature == "tampered")
            served[size / 3] = char(served.at(size / 3) ^ 0x20);
        publish(server, served, data);
        HttpStandIn::Route route{200, served, headLength};
        // In the row without an announced size GET must not give a length either, or the size
        // would become known after all.
        route.getLength = headLength != -1;
        server.setRoute(kSetupPath, route);
        // These replace the valid signature that publish() has just stored, so they have to come
        // after it.
        if (signature == "missing")
            server.setRoute(kSetupPath + ".sig", {404, "<html>Not Found</html>"});
        else if (signature == "garbage")
            server.setBody(kSetupPath + ".sig", "<html>Willkommen</html>");

        const Download d = download(server);
        QCOMPARE(int(d.result.outcome), outcome);
        QVERIFY2(reason.isEmpty() ? d.result.reason.isEmpty() : d.result.reason.contains(reason),
                 qPrintable(d.result.reason));
        // sizeKnown comes exactly once, also when no size was announced; the value is then -1.
        QCOMPARE(d.sizes, QList<qint64>{headLength == -2 ? qint64(size) : headLength});
        // Every failure has to leave the temporary location empty and give no path, so that nobody
        // can start an unverified file.
        if (d.result.outcome != UpdateDownloader::Outcome::Verified) {
            QCOMPARE(leftInTemp(), QStringList{});
            QCOMPARE(d.result.filePath, QString());
            return;
        }
        QCOMPARE(d.progress.last(), qint64(size));
        // The file stays for the installer, in a folder of its own that only this user enters.
        const QFileInfo file(d.result.filePath);
        QCOMPARE(file.fileName(), QStringLiteral("KorvaneSetup.deb"));
        QCOMPARE(file.dir().dirName(), leftInTemp().value(0));
        QCOMPARE(leftInTemp().size(), 1);
        // In QFile's permission bits 0x0070 is the group and 0x0007 are all others; both must be
        // empty. The owner's bits lie above the mask and do not matter here.
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFile::Permissions());
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), data);
    }

    void headFailureFetchesNothing()
    {
        HttpStandIn server;
        QVERIFY(server.listen());
        const Download d = download(server);
        QCOMPARE(d.result.outcome, UpdateDownloader::Outcome::HeadFailed);
        QVERIFY2(d.result.reason.contains("404"), qPrintable(d.result.reason));
        QCOMPARE(d.sizes, QList<qint64>{});
        QCOMPARE(server.requestCount("GET", kSetupPath), 0);
        QCOMPARE(leftInTemp(), QStringList{});
    }

    // A server whose answer never ends: the download stops at its bound, an error status ends it
    // at once, and a size beyond the bound is refused before the file is asked for. Nothing of
    // it stays in the temporary location, and the stand-in's answer is no longer read.
    void boundedDownload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("headLength"); // -1 none
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("gets"); // GET requests of the setup file
        QTest::newRow("endless, no size announced") << 200 << qint64(-1) << "größer als 2 MB" << 1;
        QTest::newRow("endless, a small size announced")
            << 200 << qint64(100000) << "größer als angekündigt" << 1;
        QTest::newRow("endless error page") << 404 << qint64(-1) << "HTTP-Status 404" << 1;
        QTest::newRow("announced size beyond the bound")
            << 200 << qint64(300) * 1024 * 1024 << "300 MB zu groß" << 0;
    }
    void boundedDownload()
    {
        QFETCH(int, status);
        QFETCH(qint64, headLength);
        QFETCH(QString, reason);
        QFETCH(int, gets);
        HttpStandIn server;
        QVERIFY(server.listen());
        HttpStandIn::Route route{status, {}, headLength};
        // HEAD succeeds even in the row with status 404, so that the download gets as far as GET
        // and it is the endless error page that ends it.
        route.headStatus = 200;
        route.endless = true;
        route.getLength = false;
        server.setRoute(kSetupPath, route);
        const qint64 bound = 2 * 1024 * 1024;
        const Download d =
            download(server, kQuick, headLength > bound ? UpdateDownloader::kMostBytes : bound);
        QCOMPARE(d.result.outcome, UpdateDownloader::Outcome::DownloadFailed);
        QVERIFY2(d.result.reason.contains(reason), qPrintable(d.result.reason));
        QCOMPARE(server.requestCount("GET", kSetupPath), gets);
        QCOMPARE(server.requestCount("GET", kSetupPath + ".sig"), 0);
        QVERIFY(d.progress.isEmpty() || d.progress.last() <= bound);
        QCOMPARE(leftInTemp(), QStringList{});
        // Retried, because the server learns of the closed connection only through its own events,
        // some time after the download has finished.
        QTRY_COMPARE(server.endlessOpen(), 0);
        // What was sent at all is the bound and what the system's buffers held, not more.
        QVERIFY2(server.endlessSent() < bound + 32 * 1024 * 1024,
                 qPrintable(QString::number(server.endlessSent())));
    }

    // "Abbrechen" is answered at once while a server streams without end: the transfer never
    // holds the window for long.
    void cancelDuringEndlessDownload()
    {
        HttpStandIn server;
        QVERIFY(server.listen());
        HttpStandIn::Route route{200, {}, -1};
        route.endless = true;
        route.getLength = false;
        server.setRoute(kSetupPath, route);
        UpdateDownloader downloader;
        QSignalSpy done(&downloader, &UpdateDownloader::finished);
        QSignalSpy progress(&downloader, &UpdateDownloader::progress);
        downloader.start(QUrl(server.baseUrl() + kSetupPath), m_publisher.publicKey, kQuick);
        // Cancels only once more than 1 MB has arrived, so that the transfer is running at full
        // speed and not still starting.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().first().toLongLong() > 1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        // The cancel comes through the event loop, as a click would, so a transfer that blocks the
        // loop delays it. The limit of 1100 ms is these 100 ms plus one second for the answer.
        QTimer::singleShot(100, &downloader, &UpdateDownloader::cancel);
        QVERIFY(done.wait(5000));
        QVERIFY2(clock.elapsed() < 1100, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(done.first().first().value<UpdateDownloader::Result>().outcome,
                 UpdateDownloader::Outcome::Cancelled);
        QCOMPARE(leftInTemp(), QStringList{});
    }

    // A window that is busy for a moment does not let the transfer read ahead without bound: what
    // the server has sent beyond what the download has taken stays within the system's socket
    // buffers and the transfer's small read buffer. The server runs on a thread of its own, as
    // a real one runs on another computer.
    void readsAheadBounded()
    {
        QThread serverThread;
        serverThread.start();
        auto *server = new HttpStandIn;
        // A QObject with a parent cannot change threads, which is why the server is a bare pointer
        // that the guard below deletes in its own thread.
        server->moveToThread(&serverThread);
        // The deletion is queued before quit(), and wait() lets the thread end before serverThread
        // is destroyed; destroying a QThread that still runs aborts the program.
        const auto stop = qScopeGuard([&] {
            QMetaObject::invokeMethod(server, &QObject::deleteLater);
            serverThread.quit();
            serverThread.wait(5000);
        });
        bool listening = false;
        // The listening socket has to be made in the thread that serves it. The blocking call also
        // makes sure that listening and the route are set before the test goes on.
        QMetaObject::invokeMethod(
            server,
            [&] {
                listening = server->listen();
                HttpStandIn::Route route{200, {}, -1};
                route.endless = true;
                route.getLength = false;
                server->setRoute(kSetupPath, route);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(listening);
        UpdateDownloader downloader;
        QSignalSpy done(&downloader, &UpdateDownloader::finished);
        qint64 ahead = 0;
        bool busy = false;
        connect(&downloader, &UpdateDownloader::progress, this, [&](qint64 received) {
            // The first progress signal holds up this thread for half a second while the server
            // goes on sending. The signals after it measure how far the server got ahead; at more
            // than 40 MB received the download is cancelled.
            if (!busy) {
                busy = true;
                QThread::msleep(500); // the window is busy
                return;
            }
            ahead = qMax(ahead, server->endlessSent() - received);
            if (received > 40 * 1024 * 1024)
                downloader.cancel();
        });
        downloader.start(QUrl(server->baseUrl() + kSetupPath), m_publisher.publicKey, kQuick);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.first().first().value<UpdateDownloader::Result>().outcome,
                 UpdateDownloader::Outcome::Cancelled);
        QVERIFY2(ahead < 32 * 1024 * 1024, qPrintable(QString::number(ahead)));
    }

    // A version file dripped a byte at a time never ends the silence time-out; the check's total
    // bound does.
    void drippingVersionFile()
    {
        HttpStandIn server;
        QVERIFY(server.listen());
        HttpStandIn::Route route{200, "21"};
        route.endless = true;
        // A byte every 50 ms stays far below the 10 s of silence allowed, so only the third value
        // given to check(), 1000 ms in total, can end it in time.
        route.dripMs = 50;
        route.getLength = false;
        server.setRoute("/Korvane/Ver.txt", route);
        QElapsedTimer clock;
        clock.start();
        const UpdateChecker::Result r = check(server.baseUrl(), {2000, 10000, 1000});
        QCOMPARE(r.outcome, UpdateChecker::Outcome::Failed);
        QVERIFY2(r.reason.contains("Zeitüberschreitung"), qPrintable(r.reason));
        QVERIFY(clock.elapsed() < 5000);
        // The start-up check has such a bound.
        QVERIFY(UpdateHttp::kStartupCheck.totalMs > 0 &&
                UpdateHttp::kStartupCheck.totalMs <= 60000);
    }

    // The folders earlier downloads left (a verified setup kept for its installer, a download
    // the program was killed in) go at the next start; nothing else in the temporary location.
    void leftoversRemoved()
    {
        QDir temp(m_tmp->path());
        // One folder with a file and a nested folder, so that removal has to go all the way down,
        // and one that is empty. "Anderes" lacks the prefix and has to stay.
        QVERIFY(temp.mkpath("Korvane-Update-a1B2c3/tief"));
        QVERIFY(temp.mkpath("Korvane-Update-XyZ789"));
        QVERIFY(temp.mkpath("Anderes"));
        QFile setup(temp.filePath("Korvane-Update-a1B2c3/KorvaneSetup.deb"));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("alt");
        setup.close();
        // Works on the test's own folder only because init() has set TMPDIR.
        UpdateDownloader::removeLeftovers();
        QCOMPARE(leftInTemp(), QStringList{"Anderes"});
    }

    void stopMidway_data()
    {
        QTest::addColumn<bool>("cancel"); // else the server falls silent
        QTest::newRow("cancelled") << true;
        QTest::newRow("server falls silent") << false;
    }
    void stopMidway()
    {
        QFETCH(bool, cancel);
        HttpStandIn server;
        QVERIFY(server.listen());
        const QByteArray data = setupBytes(1536000);
        publish(server, data, data);
        HttpStandIn::Route route{200, data};
        // Half of the 1536000 bytes are sent, then the server stops without closing the
        // connection.
        route.stallAfter = 768000;
        server.setRoute(kSetupPath, route);

        UpdateDownloader downloader;
        QSignalSpy done(&downloader, &UpdateDownloader::finished);
        QSignalSpy progress(&downloader, &UpdateDownloader::progress);
        // When cancelling, the time-out is long so that it cannot strike before cancel() does;
        // otherwise 500 ms end the silence quickly.
        downloader.start(QUrl(server.baseUrl() + kSetupPath), m_publisher.publicKey,
                         {2000, cancel ? 10000 : 500});
        if (cancel) {
            QTRY_COMPARE(progress.isEmpty() ? 0 : progress.last().first().toLongLong(),
                         qint64(768000));
            QCOMPARE(leftInTemp().size(), 1); // the partial file is on disk meanwhile
            // cancel() emits finished before it returns, so the count is checked directly. A
            // wait() here would miss the signal and run into its time-out.
            downloader.cancel();
            QCOMPARE(done.size(), 1);
        } else {
            QVERIFY(done.wait(5000));
        }
        const auto r = done.first().first().value<UpdateDownloader::Result>();
        QCOMPARE(r.outcome, cancel ? UpdateDownloader::Outcome::Cancelled
                                   : UpdateDownloader::Outcome::DownloadFailed);
        if (!cancel)
            QVERIFY2(r.reason.contains("Zeitüberschreitung"), qPrintable(r.reason));
        QCOMPARE(leftInTemp(), QStringList{});
        QVERIFY(!downloader.isRunning());
        QCOMPARE(server.requestCount("GET", kSetupPath + ".sig"), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateNet)
#include "tst_updatenet.moc"
