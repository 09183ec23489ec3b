// "Netzwerk" → "Live-Ergebnisse im Netz…": switched on by the setting or the dialog, the address
// with its QR code, the open pages counted, the pages told of the desk's saves, and every
// connection closed when switched off or when the tournament closes.
#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/main/LiveControl.h"
#include "manager/main/TLiveFRM.h"
#include "manager/main/TMainForm.h"
#include "manager/results/ResultsTableModel.h"
#include "manager/results/TErgebnisFRM.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/MainFormFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

namespace {
// Listening without a port number lets the system pick a free one. The probe closes when the
// function returns, which releases the port for the live server to take.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A one-day tournament with a single class and bow type. Tests that need more days or fewer
// targets change their own copy.
TournamentSettings settings()
{
    TournamentSettings s;
    s.name = QStringLiteral("Live");
    s.dauer = 1;
    s.klassen = {QStringLiteral("Herren")};
    s.bogen = {QStringLiteral("LB")};
    s.anzZiele = 28;
    return s;
}

// Class and bow match the ones in settings(). No group is set; the test that enters points by
// phone adds one.
Archer archer()
{
    Archer a;
    a.name = QStringLiteral("Ada");
    a.klasse = QStringLiteral("Herren");
    a.bogen = QStringLiteral("LB");
    a.anwTage = 12;
    return a;
}

// Reads the code back the way a phone would: the label's picture is saved as PNG and given to the
// external program zbarimg. `--raw` leaves out the prefix with the code type, and trimming removes
// the line break at the end. If the program cannot be started the result is empty and the caller's
// comparison fails.
QString decodedQr(const QLabel *label)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    label->pixmap().save(png);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    zbar.waitForFinished(10000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// One open results page, reduced to its WebSocket and a count of the messages received. The lambda
// holds `this`, so a Page must stay where it was built: on the stack or behind a unique_ptr. The
// handler is connected before the socket opens, so the first message cannot be missed.
struct Page {
    QWebSocket socket;
    int messages = 0;
    explicit Page(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this] { ++messages; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/live").arg(port)));
    }
};
} // namespace

// Each test builds its own main window through MainFormFixture. The port reaches LiveControl by
// the environment variable, which therefore has to be set before the fixture is created.
class TestLiveDialog : public QObject {
    Q_OBJECT
private slots:
    // Sends QStandardPaths to Qt's test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after every test, failed ones too, so a port never leaks into the next one; menuEntry
    // depends on the variable being unset.
    void cleanup() { qunsetenv("KORVANE_LIVE_PORT"); }

    void menuEntry();
    void onByTheSettingWithAddressQrAndViewers();
    void switchedOffAndClosedTournamentCloseEveryConnection();
    void portInUseIsSaid();
    void groupLinksShownAndRenewed();
    void phoneEntryReachesTheResultsDesk();
};

void TestLiveDialog::menuEntry()
{
    MainFormFixture fx;
    auto *action = fx.find<QAction>("LiveErgebnisse1");
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Live-Ergebnisse im Netz…"));
    // Finding the action by name does not prove that it sits in this menu.
    QVERIFY(fx.find<QMenu>("Netzwerk1")->actions().contains(action));
    // Off without the setting.
    QVERIFY(!fx.form->findChild<LiveControl *>()->isOn());
}

void TestLiveDialog::onByTheSettingWithAddressQrAndViewers()
{
    const quint16 port = freePort();
    qputenv("KORVANE_LIVE_PORT", QByteArray::number(port));
    MainFormFixture fx;
    auto *live = fx.form->findChild<LiveControl *>();
    // isOn() is the switch, isRunning() the server itself. The server needs the switch, an open
    // tournament and a free port.
    QVERIFY(live->isOn());
    QVERIFY(!live->isRunning()); // nothing to serve yet
    fx.openTournament(fx.makeTournament("Live.tm3", settings(), {archer()}));
    QVERIFY(live->isRunning());

    TLiveFRM dialog(*live);
    dialog.show();
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QCOMPARE(dialog.findChild<QLabel *>("AdresseLBL")->text(), address);
    QCOMPARE(decodedQr(dialog.findChild<QLabel *>("QrLBL")), address);
    QVERIFY(dialog.findChild<QCheckBox *>("EinCB")->isChecked());

    Page page(port);
    // The first message arrives on connecting, without any change to the results. It is the
    // baseline for the save further down.
    QTRY_COMPARE_WITH_TIMEOUT(page.messages, 1, 3000);
    QTRY_COMPARE(dialog.findChild<QLabel *>("ZuschauerLBL")->text(),
                 QStringLiteral("Geöffnete Seiten: 1"));
    // For a person to look at, beside the pages' screenshots.
    QDir(TestSupport::binFolder()).mkpath(QStringLiteral("../live-screenshots"));
    dialog.grab().save(TestSupport::binFolder() +
                       QStringLiteral("/../live-screenshots/dialog.png"));
    // A save at the desk reaches the page.
    TournamentFile *file = fx.session->tournament();
    // Written straight to the store and not through a window, so the server must notice the change
    // by itself.
    file->writePoints(file->archers().first().id, PointsWrite().punkte1(222));
    QTRY_COMPARE_WITH_TIMEOUT(page.messages, 2, 1000);
}

void TestLiveDialog::switchedOffAndClosedTournamentCloseEveryConnection()
{
    const quint16 port = freePort();
    qputenv("KORVANE_LIVE_PORT", QByteArray::number(port));
    MainFormFixture fx;
    auto *live = fx.form->findChild<LiveControl *>();
    const QString path = fx.makeTournament("Live.tm3", settings(), {archer()});
    fx.openTournament(path);
    TLiveFRM dialog(*live);
    dialog.show();
    auto *ein = dialog.findChild<QCheckBox *>("EinCB");

    // Held by pointer because the second half of the test needs a new page: a closed QWebSocket
    // does not reconnect on its own.
    auto page = std::make_unique<Page>(port);
    QTRY_COMPARE_WITH_TIMEOUT(page->messages, 1, 3000);
    // The spy must exist before the click. The client learns of the close only in the event loop,
    // which wait() runs.
    QSignalSpy closed(&page->socket, &QWebSocket::disconnected);
    ein->click();
    QVERIFY(closed.wait(3000));
    QVERIFY(!live->isRunning());
    QVERIFY(!dialog.findChild<QLabel *>("AdresseLBL")->isVisible());

    ein->click();
    QVERIFY(live->isRunning());
    page = std::make_unique<Page>(port);
    QTRY_COMPARE_WITH_TIMEOUT(page->messages, 1, 3000);
    QSignalSpy closedAgain(&page->socket, &QWebSocket::disconnected);
    fx.session->close();
    QVERIFY(closedAgain.wait(3000));
    QVERIFY(!live->isRunning());
    // Closing the tournament stops the server but leaves the switch on, which is why the next one
    // is served without a click.
    QVERIFY(live->isOn());
    // The next tournament is served at once.
    fx.openTournament(path);
    QVERIFY(live->isRunning());
}

void TestLiveDialog::portInUseIsSaid()
{
    // Keeps listening until the end of the test, so the port stays taken throughout.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    qputenv("KORVANE_LIVE_PORT", QByteArray::number(taken.serverPort()));
    MainFormFixture fx;
    auto *live = fx.form->findChild<LiveControl *>();
    fx.openTournament(fx.makeTournament("Live.tm3", settings(), {archer()}));
    QVERIFY(!live->isRunning());
    TLiveFRM dialog(*live);
    dialog.show();
    QCOMPARE(dialog.findChild<QLabel *>("ProblemLBL")->text(),
             QStringLiteral("Der Port %1 ist schon belegt.").arg(taken.serverPort()));
    // The box shows what is really running, not what the setting asked for.
    QVERIFY(!dialog.findChild<QCheckBox *>("EinCB")->isChecked());
}

void TestLiveDialog::groupLinksShownAndRenewed()
{
    const quint16 port = freePort();
    qputenv("KORVANE_LIVE_PORT", QByteArray::number(port));
    MainFormFixture fx;
    auto *live = fx.form->findChild<LiveControl *>();
    // Three targets on two days make the six accesses expected below. The only archer has no
    // group, so the links do not depend on groups being filled.
    TournamentSettings two = settings();
    two.dauer = 2;
    two.anzZiele = 3;
    fx.openTournament(fx.makeTournament("Live.tm3", two, {archer()}));
    QVERIFY(live->isRunning());
    // Cards printed now name this server, whatever the settings say later.
    qunsetenv("KORVANE_LIVE_PORT");
    const std::optional<GroupAccesses::Served> here = GroupAccesses::served();
    QVERIFY(here);
    QCOMPARE(here->port, int(port));
    // Only the host is compared, since the port has a field of its own.
    QCOMPARE(here->address, QUrl(live->pageAddress()).host());

    TLiveFRM dialog(*live);
    dialog.show();
    TournamentFile *file = fx.session->tournament();
    auto *table = dialog.findChild<QTableWidget *>("GruppenTBL");
    QVERIFY(!table->isVisible());
    // Only asking for the links makes accesses: the file stays as it was until then.
    QVERIFY(!PhoneScoringTables::exist(file->db()));
    dialog.findChild<QPushButton *>("LinksBTN")->click();
    QCOMPARE(table->rowCount(), 6); // 3 groups, 2 days
    const QList<GroupAccess> made = PhoneScoringTables::accesses(file->db());
    QCOMPARE(made.size(), 6);
    // Built by hand from address, port and token, to pin down the form of the link and that row 0
    // belongs to the first access.
    const QString first =
        QStringLiteral("http://%1:%2/g/%3").arg(here->address).arg(port).arg(made[0].token);
    QCOMPARE(table->item(0, 2)->text(), first);
    // Choosing a row replaces the QR code of the results page with that of the group's link.
    table->setCurrentCell(0, 0);
    QCOMPARE(decodedQr(dialog.findChild<QLabel *>("QrLBL")), first);
    QCOMPARE(dialog.findChild<QLabel *>("QrTextLBL")->text(),
             QStringLiteral("Gruppe 1, Tag 1: Punkte eintragen"));
    QDir(TestSupport::binFolder()).mkpath(QStringLiteral("../live-screenshots"));
    dialog.grab().save(TestSupport::binFolder() +
                       QStringLiteral("/../live-screenshots/dialog-groups.png"));
    // Asked again: the same links.
    dialog.findChild<QPushButton *>("LinksBTN")->click();
    QCOMPARE(table->item(0, 2)->text(), first);

    // "Zugänge erneuern" asks first; no keeps every link.
    fx.script.answers = {QMessageBox::No};
    dialog.findChild<QPushButton *>("ErneuernBTN")->click();
    // The whole lists are compared, so a "no" may not change even one token.
    QCOMPARE(PhoneScoringTables::accesses(file->db()), made);
    fx.script.answers = {QMessageBox::Yes};
    dialog.findChild<QPushButton *>("ErneuernBTN")->click();
    const QList<GroupAccess> renewed = PhoneScoringTables::accesses(file->db());
    QCOMPARE(renewed.size(), 6);
    // Groups keep their order while every token changes. The old token must no longer be found in
    // the file, and the table must already show the new link in the same row.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(renewed[i].gruppe, made[i].gruppe);
        QVERIFY(renewed[i].token != made[i].token);
        QVERIFY(!PhoneScoringTables::accessByToken(file->db(), made[i].token));
        QVERIFY(table->item(i, 2)->text().endsWith(renewed[i].token));
    }

    // Switched off: cards go back to the settings (none here).
    dialog.findChild<QCheckBox *>("EinCB")->click();
    QVERIFY(!GroupAccesses::served());
}

void TestLiveDialog::phoneEntryReachesTheResultsDesk()
{
    const quint16 port = freePort();
    qputenv("KORVANE_LIVE_PORT", QByteArray::number(port));
    MainFormFixture fx;
    Archer grouped = archer();
    // The points are sent through the link of group 2, so the archer has to be in it.
    grouped.gruppe = 2;
    fx.openTournament(fx.makeTournament("Live.tm3", settings(), {grouped}));
    auto *live = fx.form->findChild<LiveControl *>();
    QVERIFY(live->isRunning());
    // Opened before the points arrive, so the window has to update itself and cannot simply load
    // the new total.
    fx.form->ShowChildWindow(ChildKind::Ergebnis);
    auto *results = fx.child<TErgebnisFRM>(ChildKind::Ergebnis);
    QVERIFY(results);
    const ArcherId id = fx.session->tournament()->archers().first().id;
    const int row = results->model()->rowOf(id);
    QVERIFY(row >= 0);

    QString link;
    // The tournament lasts one day, so only one link belongs to group 2.
    for (const LiveControl::GroupLink &l : live->groupLinks())
        if (l.gruppe == 2)
            link = l.link;
    // The page and the address that takes its entries differ only in the prefix: "/g/abc" becomes
    // "/api/g/abc".
    const QString path = QUrl(link).path().replace(QLatin1String("/g/"), QLatin1String("/api/g/"));
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Day 1, target 2, 18 points. It is the archer's only entry, so the day's total must be 18 as
    // well.
    const QByteArray body =
        QStringLiteral(R"({"entry":"e1","archer":%1,"day":1,"target":2,"value":18})")
            .arg(id)
            .toUtf8();
    // Declared after `net`, so the reply is deleted before the manager, which is its QObject
    // parent and would otherwise delete it first.
    std::unique_ptr<QNetworkReply> reply(net.post(request, body));
    // The server answers from this same process, so the event loop has to keep running while the
    // test waits.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The desk shows the phone's total without being asked.
    QTRY_COMPARE_WITH_TIMEOUT(
        results->model()->index(row, ResultsRules::Tag1Column).data().toString(),
        QStringLiteral("18"), 1000);
}

QTEST_MAIN(TestLiveDialog)
#include "tst_livedialog.moc"
