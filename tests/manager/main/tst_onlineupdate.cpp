// The online update as a person meets it in the main window, against a stand-in update server on
// 127.0.0.1: the silent check at start-up, "Nach Updates suchen...", the download window, cancel,
// a rejected file, and the hand-over of a verified one to the installer.
#include "manager/main/OnlineUpdate.h"
#include "manager/main/TUpdateFRM.h"
#include "manager/update/UpdateSignature.h"
#include "manager/update/UpdateStarter.h"
#include "tests/manager/update/HttpStandIn.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// HttpStandIn matches requests by path, so these two and the setup path with ".sig" appended are
// the routes the tests set up and count.
const QByteArray kVersionPath = "/Korvane/Ver.txt";
const QByteArray kSetupPath = "/Korvane/KorvaneSetup.deb";
// menuCheck compares the shown text as a whole, so the carriage return and the trailing space are
// part of what is expected.
const QString kQuestion =
    QStringLiteral("Eine neuere Version von Korvane ist vorhanden!\rOnlineupdate jetzt starten? ");
// Ends in a space because the tests append the reason, as kRejected does too.
const QString kFailedCheck = QStringLiteral("Die Suche nach Updates ist fehlgeschlagen: ");
const QString kRejected = QStringLiteral(
    "Das heruntergeladene Update hat die Echtheitsprüfung nicht bestanden und wurde gelöscht. ");

// Records the hand-over instead of installing; keeps what the file held at that moment.
class RecordingStarter : public UpdateStarter {
public:
    // Returns whatever the test put into answer. A text set there stands for a failed start and is
    // expected in an error message; left alone, the hand-over counts as done.
    QString start(const QString &setupFile) override
    {
        calls << setupFile;
        QFile f(setupFile);
        // If the file cannot be opened, content stays empty and the comparison in downloadAndStart
        // fails.
        if (f.open(QIODevice::ReadOnly))
            content = f.readAll();
        return answer;
    }
    QStringList calls;
    QByteArray content;
    QString answer;
};

// Builds repeatable test data. The low byte of i * 31 repeats every 256 bytes, so i >> 9 is mixed
// in to make neighbouring 512-byte blocks differ: byte 0 is 0, while byte 512 is 0 ^ 1 = 1. A
// block lost or swapped on the way therefore shows up in a comparison.
QByteArray setupBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31) ^ (i >> 9));
    return data;
}

} // namespace

class TestOnlineUpdate : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpStandIn> m_server;
    std::unique_ptr<MainFormFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_tmp;
    UpdateSignature::KeyPair m_publisher;
    // Borrowed: startWith() hands ownership to the OnlineUpdate, so this may be used only while
    // m_fx is alive.
    RecordingStarter *m_starter = nullptr;

    // The manager starts against the stand-in server, trusting the publisher.
    void start() { startWith(m_server->baseUrl(), m_publisher.publicKey); }
    void startWith(const QString &base, const QByteArray &key)
    {
        // Both variables must be set before the fixture is built, because building the main form
        // already sets off the start-up check.
        qputenv("KORVANE_UPDATE_URL", base.toUtf8());
        qputenv("KORVANE_UPDATE_KEY", UpdateSignature::encode(key));
        m_fx = std::make_unique<MainFormFixture>();
        auto starter = std::make_unique<RecordingStarter>();
        // The raw pointer is taken before the move, which leaves starter empty.
        m_starter = starter.get();
        update()->setStarter(std::move(starter));
        // Downloads land here from now on.
        m_tmp = std::make_unique<QTemporaryDir>();
        // Qt takes its temporary path from TMPDIR on Unix. It is redirected only after the fixture
        // exists, so leftInTemp() does not see files made while the form was being built.
        qputenv("TMPDIR", m_tmp->path().toUtf8());
    }
    OnlineUpdate *update() const { return m_fx->form->findChild<OnlineUpdate *>(); }
    TUpdateFRM *window() const { return update()->progressWindow(); }
    template <typename T> T *inWindow(const char *name) const
    {
        return window()->findChild<T *>(QString::fromLatin1(name));
    }
    bool menuVisible() const
    {
        // A QMenu is itself visible only while popped up; whether its entry appears in the menu
        // bar is told by its menuAction().
        return m_fx->find<QMenu>("Updatevorhanden1")->menuAction()->isVisible();
    }
    void trigger(const char *action) { m_fx->find<QAction>(action)->trigger(); }
    // Runs the event loop until no check is open, for at most the five seconds QTRY_VERIFY allows
    // by default.
    void settle() const { QTRY_VERIFY(!update()->isChecking()); }
    QStringList leftInTemp() const
    {
        return QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Puts a setup file and its signature on the server. The signature is made over signedBytes
    // while the server delivers served, so passing two different arrays gives a file that fails
    // verification. With stallAfter at 0 or more the server holds the body back after that many
    // bytes until release().
    void publish(const QByteArray &served, const QByteArray &signedBytes, qint64 stallAfter = -1)
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("setup"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(signedBytes);
        // signFile() opens the file by its name, so the buffered bytes have to be on disk first.
        f.close();
        QString error;
        const auto sig = UpdateSignature::signFile(f.fileName(), m_publisher.secretKey, &error);
        QVERIFY2(sig, qPrintable(error));
        HttpStandIn::Route setup{200, served};
        setup.stallAfter = stallAfter;
        m_server->setRoute(kSetupPath, setup);
        m_server->setBody(kSetupPath + ".sig", *sig);
    }
    QList<Dialogs::Shown> shown() const { return m_fx->script.shown; }

private slots:
    // One key pair serves the whole run, while init() and cleanup() give every data row its own
    // server and main form.
    void initTestCase() { m_publisher = UpdateSignature::makeKeyPair(); }
    void init()
    {
        m_server = std::make_unique<HttpStandIn>();
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        // The form goes first, so that nothing in the manager still talks to the server when that
        // is destroyed. TMPDIR is likewise unset before the directory it names is removed.
        m_fx.reset();
        m_server.reset();
        qunsetenv("TMPDIR");
        m_tmp.reset();
        qputenv("KORVANE_UPDATE_URL", "");
        qputenv("KORVANE_UPDATE_KEY", "");
    }

    // Only a bare, higher number shows the menu: 21 does, 20 and 19 do not. A trailing line break
    // already makes the answer invalid, and a 404 counts as a failure even though its body says
    // 21.
    void startupCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("visible");
        QTest::newRow("21") << 200 << QByteArray("21") << true;
        QTest::newRow("20") << 200 << QByteArray("20") << false;
        QTest::newRow("19") << 200 << QByteArray("19") << false;
        QTest::newRow("21 and a line break") << 200 << QByteArray("21\n") << false;
        QTest::newRow("html page") << 200 << QByteArray("<html>21</html>") << false;
        QTest::newRow("404") << 404 << QByteArray("21") << false;
    }
    void startupCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, visible);
        m_server->setRoute(kVersionPath, {status, body});
        start();
        settle();
        QCOMPARE(m_server->requestCount("GET", kVersionPath), 1);
        QCOMPARE(menuVisible(), visible);
        QCOMPARE(update()->updateAvailable(), visible);
        QCOMPARE(shown().size(), 0); // the start-up check never says anything
    }

    void startupWithoutServerSendsNothing()
    {
        // Should a request reach the server after all, it would be answered with 21, and the menu
        // would give it away as well as the request count.
        m_server->setBody(kVersionPath, "21");
        startWith(QString(), m_publisher.publicKey);
        settle();
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(!menuVisible());
        QCOMPARE(shown().size(), 0);
    }

    // A server that takes the connection and never answers holds up neither the window nor
    // its first paint; the menu check then fails with its reason.
    void silentServer()
    {
        m_server->setRoute(kVersionPath, {200, "21", -2, true, -1, true});
        start();
        QVERIFY(QTest::qWaitForWindowExposed(m_fx->form.get()));
        QVERIFY(!m_fx->form->grab().isNull());
        QTRY_COMPARE(m_server->requests().size(), 1);
        // The request has arrived but is unanswered, so the checks that follow see the window in
        // the middle of the start-up check.
        QVERIFY(update()->isChecking());
        QVERIFY(m_fx->form->isEnabled());
        QVERIFY(!menuVisible());

        // Set before the trigger, so that the check ends within the time settle() waits.
        update()->setTimeouts({2000, 500}, {2000, 500});
        trigger("NachUpdatessuchen1");
        settle();
        // The start-up check was still open when the menu item was triggered. Exactly one message
        // means that only the check asked for by hand reports its failure.
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().kind, Dialogs::Kind::Warning);
        QVERIFY2(shown().first().text.startsWith(kFailedCheck + "Zeitüberschreitung"),
                 qPrintable(shown().first().text));
    }

    // atStart decides whether the menu is visible before the check by hand: 21 shows it, 19 does
    // not. A valid answer then sets the menu anew, while a failed check leaves it as it was. So
    // the html page after 21 expects true, and "21" with a line break after 19 expects false.
    void menuCheck_data()
    {
        QTest::addColumn<QByteArray>("atStart");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        using K = Dialogs::Kind;
        QTest::newRow("21") << QByteArray("19") << 200 << QByteArray("21") << int(K::Question)
                            << kQuestion << true;
        QTest::newRow("20 hides the menu") << QByteArray("21") << 200 << QByteArray("20")
                                           << int(K::Information) << "Korvane ist aktuell" << false;
        QTest::newRow("19 hides the menu") << QByteArray("21") << 200 << QByteArray("19")
                                           << int(K::Information) << "Korvane ist aktuell" << false;
        QTest::newRow("21 and a line break")
            << QByteArray("19") << 200 << QByteArray("21\n") << int(K::Warning)
            << kFailedCheck + "Die Antwort des Servers ist keine Versionsnummer." << false;
        QTest::newRow("html page keeps the menu")
            << QByteArray("21") << 200 << QByteArray("<html><body>Wartung</body></html>")
            << int(K::Warning) << kFailedCheck + "Die Antwort des Servers ist keine Versionsnummer."
            << true;
        QTest::newRow("404") << QByteArray("21") << 404 << QByteArray("21") << int(K::Warning)
                             << kFailedCheck +
                                    "Der Server antwortete mit HTTP-Status 404 (Not Found)."
                             << true;
    }
    void menuCheck()
    {
        QFETCH(QByteArray, atStart);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        m_server->setBody(kVersionPath, atStart);
        start();
        settle();
        // Replaced only once the start-up check has ended, so that one sees atStart and the check
        // by hand sees the new answer.
        m_server->setRoute(kVersionPath, {status, body});
        // Needed only by the row that raises the question; the other rows show a plain message.
        m_fx->script.answers = {int(QMessageBox::No)};
        trigger("NachUpdatessuchen1");
        settle();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(int(shown().first().kind), kind);
        QCOMPARE(shown().first().title, QStringLiteral("Update"));
        QCOMPARE(shown().first().text, text);
        QCOMPARE(menuVisible(), visible);
        // "Nein" downloads nothing.
        QCOMPARE(m_server->requestCount("HEAD", kSetupPath), 0);
    }

    void menuCheckWithoutAnswer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing listening") << "closed"
                                           << "Der Server hat die Verbindung abgelehnt.";
        QTest::newRow("no server set") << ""
                                       << "Es ist kein Update-Server eingestellt (UpdateUrl).";
    }
    void menuCheckWithoutAnswer()
    {
        QFETCH(QString, base);
        QFETCH(QString, text);
        // The probe lets the system pick a free port and gives it up again at the end of this
        // block. The address then points at a port where nobody listens, and the connection is
        // refused.
        if (base == "closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        startWith(base, m_publisher.publicKey);
        settle();
        // The start-up check has failed for the same reason by now, but silently.
        QCOMPARE(shown().size(), 0);
        trigger("NachUpdatessuchen1");
        settle();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(shown().first().text, kFailedCheck + text);
        QVERIFY(!menuVisible());
    }

    // The whole way a person goes: the window with its texts, the main window disabled
    // meanwhile, then the verified file handed to the installer and the manager closed.
    void downloadAndStart_data()
    {
        QTest::addColumn<bool>("viaQuestion");
        QTest::newRow("Update starten") << false;
        QTest::newRow("Ja to the question") << true;
    }
    void downloadAndStart()
    {
        QFETCH(bool, viaQuestion);
        const QByteArray data = setupBytes(1536000);
        m_server->setBody(kVersionPath, "21");
        // Holding the body back at byte 0 keeps the download window in its opening state while its
        // texts are checked.
        publish(data, data, 0);
        start();
        settle();
        QVERIFY(menuVisible());
        if (viaQuestion) {
            m_fx->script.answers = {int(QMessageBox::Yes)};
            trigger("NachUpdatessuchen1");
        } else {
            // This way skips the question, so no dialog at all may appear in this row.
            trigger("Updatestarten1");
        }
        QTRY_VERIFY(window()->isVisible());
        QCOMPARE(window()->windowTitle(), QStringLiteral("Onlineupdate"));
        QCOMPARE(inWindow<QLabel>("Label1")->text(), QStringLiteral("Update wird heruntergeladen"));
        QCOMPARE(inWindow<QLabel>("Label2")->text(), QStringLiteral("Bitte warten..."));
        QCOMPARE(inWindow<QPushButton>("Button1")->text(), QStringLiteral("Abbrechen"));
        // The opening text has no "KB" and no full stop, unlike the progress text later. 1536000
        // bytes / 1024 = 1500.
        QCOMPARE(inWindow<QLabel>("Label3")->text(), QStringLiteral("0 / 1500 geladen"));
        // The bar counts bytes, not KB, and knows the full size before any of the body has
        // arrived.
        QCOMPARE(inWindow<QProgressBar>("Fortschritt")->maximum(), 1536000);
        QVERIFY(!m_fx->form->isEnabled());
        QVERIFY(window()->isEnabled());

        // Waiting for the GET makes sure release() comes while the server is really holding a
        // download.
        QTRY_COMPARE(m_server->requestCount("GET", kSetupPath), 1);
        m_server->release();
        QTRY_COMPARE(m_starter->calls.size(), 1);
        QCOMPARE(inWindow<QLabel>("Label3")->text(), QStringLiteral("1500 KB / 1500 KB geladen."));
        QCOMPARE(inWindow<QProgressBar>("Fortschritt")->value(), 1536000);
        QCOMPARE(QFileInfo(m_starter->calls.first()).fileName(),
                 QStringLiteral("KorvaneSetup.deb"));
        // The content was read inside start(), so this proves the file was complete at the moment
        // of the hand-over and not just afterwards.
        QVERIFY(m_starter->content == data);
        QVERIFY(!window()->isVisible());
        QVERIFY(!m_fx->form->isVisible()); // closed through its normal close
        // The one message is the question itself; a successful download adds none.
        QCOMPARE(shown().size(), viaQuestion ? 1 : 0);
        // The installer reads the file after the manager has gone.
        QVERIFY(QFile::exists(m_starter->calls.first()));
    }

    void startFailureIsSaidAndManagerCloses()
    {
        const QByteArray data = setupBytes(4000);
        m_server->setBody(kVersionPath, "21");
        publish(data, data);
        start();
        settle();
        // Has to come after start(), which creates the starter, and before the trigger.
        m_starter->answer = QStringLiteral("Das Setup konnte nicht gestartet werden.");
        trigger("Updatestarten1");
        // The manager closes even though the installer did not start, so the form's disappearance
        // marks the end of the whole sequence.
        QTRY_VERIFY(!m_fx->form->isVisible());
        QCOMPARE(m_starter->calls.size(), 1);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(shown().first().text, m_starter->answer);
    }

    void cancelMidway()
    {
        const QByteArray data = setupBytes(1536000);
        m_server->setBody(kVersionPath, "21");
        // The server stops halfway: 768000 of 1536000 bytes, which the label shows as 750 KB of
        // 1500 KB.
        publish(data, data, 768000);
        start();
        settle();
        trigger("Updatestarten1");
        QTRY_COMPARE(inWindow<QLabel>("Label3")->text(),
                     QStringLiteral("750 KB / 1500 KB geladen."));
        QCOMPARE(inWindow<QProgressBar>("Fortschritt")->value(), 768000);
        QTest::mouseClick(inWindow<QPushButton>("Button1"), Qt::LeftButton);
        // The click is delivered directly and nothing waits here, so window, main form and partial
        // file must all be dealt with by the time the button's handler returns.
        QVERIFY(!window()->isVisible());
        QVERIFY(m_fx->form->isEnabled());
        QVERIFY(m_fx->form->isVisible());
        QVERIFY(menuVisible());
        QCOMPARE(leftInTemp(), QStringList{});
        QCOMPARE(shown().size(), 0); // a cancel is not reported
        QCOMPARE(m_starter->calls.size(), 0);
    }

    void rejectedFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tampered file") << "tampered"
                                       << "Die Signatur passt nicht zur Datei oder stammt nicht "
                                          "vom Herausgeber.";
        QTest::newRow("signature missing")
            << "missing"
            << "Die Signatur fehlt. Der Server antwortete mit HTTP-Status 404 (Not Found).";
        QTest::newRow("another publisher")
            << "otherKey"
            << "Die Signatur passt nicht zur Datei oder stammt nicht "
               "vom Herausgeber.";
    }
    void rejectedFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QByteArray data = setupBytes(100000);
        m_server->setBody(kVersionPath, "21");
        QByteArray served = data;
        // Flips a single bit and keeps the length, so only the signature check can notice the
        // change.
        if (fault == "tampered")
            served[5000] = char(served.at(5000) ^ 0x01);
        publish(served, data);
        // publish() has just set a valid signature on this route, so this must come after it.
        if (fault == "missing")
            m_server->setRoute(kSetupPath + ".sig", {404, "Not Found"});
        // File and signature still belong together here; the manager merely trusts a different key
        // from the one that signed them.
        if (fault == "otherKey")
            startWith(m_server->baseUrl(), UpdateSignature::makeKeyPair().publicKey);
        else
            start();
        settle();
        trigger("Updatestarten1");
        QTRY_COMPARE(shown().size(), 1);
        QCOMPARE(shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(shown().first().text, kRejected + reason);
        QVERIFY(!window()->isVisible());
        QVERIFY(m_fx->form->isVisible());
        QVERIFY(m_fx->form->isEnabled());
        QCOMPARE(m_starter->calls.size(), 0);
        // The rejected download must be gone from the temporary directory, as its message claims.
        QCOMPARE(leftInTemp(), QStringList{});
    }

    // heads tells how far the attempt gets: without a key it ends before the server is asked for
    // the setup file, while a missing file is noticed by the one HEAD request. Neither case
    // reaches the GET.
    void downloadRefused_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("heads");
        QTest::newRow("no key")
            << "nokey"
            << "Das Update kann nicht geladen werden: Es ist kein Schlüssel zur Prüfung von "
               "Updates eingestellt (UpdatePublicKey)."
            << 0;
        QTest::newRow("no setup file on the server")
            << "nosetup"
            << "Das Update kann nicht geladen werden: Der Server antwortete mit HTTP-Status 404 "
               "(Not Found)."
            << 1;
    }
    void downloadRefused()
    {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(int, heads);
        m_server->setBody(kVersionPath, "21");
        // publish() is not called in this test, so the server has no route for the setup file and
        // answers 404.
        startWith(m_server->baseUrl(), setting == "nokey" ? QByteArray() : m_publisher.publicKey);
        settle();
        trigger("Updatestarten1");
        QTRY_COMPARE(shown().size(), 1);
        QCOMPARE(shown().first().kind, Dialogs::Kind::Error);
        QCOMPARE(shown().first().text, text);
        QCOMPARE(m_server->requestCount("HEAD", kSetupPath), heads);
        QCOMPARE(m_server->requestCount("GET", kSetupPath), 0);
        QVERIFY(!window()->isVisible());
        QVERIFY(m_fx->form->isEnabled());
        QVERIFY(m_fx->form->isVisible());
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this .cpp file
// rather than in a header.
QTEST_MAIN(TestOnlineUpdate)
#include "tst_onlineupdate.moc"
