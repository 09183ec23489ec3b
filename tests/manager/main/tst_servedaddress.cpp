// This computer's address is chosen once, for the QR codes of the score cards, the live-results
// dialog and `Korvane --serve`: on a host whose first network interface keeps a fixed address
// but has no link (a pulled cable) and whose second one is running, all of them name the second,
// in the window as well as from the command line. The host is a network namespace of the test.
#include "manager/core/phone/GroupAccesses.h"
#include "manager/main/LiveControl.h"
#include "manager/main/TLiveFRM.h"
#include "manager/web/LiveSettings.h"
#include "shared/Discovery.h"
#include "tests/support/MainFormFixture.h"
#include "tests/support/Netns.h"
#include "tests/support/PdfReadback.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QUrl>
#include <QtTest>
#include <optional>

namespace {

const QString kPair = QStringLiteral("kvaddr");
const QString kHost = kPair + QStringLiteral("-a");
// The address of the interface that is running; 10.77.0.1 sits on the one without a link.
const QString kReached = QStringLiteral("10.77.0.3");
const QByteArray kPort = "8093";

// A course of 6 targets; Ada in group 1, whose card carries the link.
TournamentSettings course()
{
    TournamentSettings s;
    s.name = QStringLiteral("Adressen");
    s.anzZiele = 6;
    return s;
}
Archer ada()
{
    Archer a;
    a.name = QStringLiteral("Ada");
    a.anwTage = 1;
    a.gruppe = 1;
    return a;
}

// The environment of a program on the host: live results on a port, on every address.
QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVANE_LIVE_ADDRESS"));
    env.insert(QStringLiteral("KORVANE_LIVE_PORT"), QString::fromLatin1(kPort));
    return env;
}

} // namespace

class TestServedAddress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (const QString why = Netns::unavailableBecause(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("skipped: ") + why));
        QVERIFY(Netns::up(kPair));
        m_up = true;
        QVERIFY(Netns::withoutCarrier(kPair));
        qunsetenv("KORVANE_LIVE_ADDRESS");
        qputenv("KORVANE_LIVE_PORT", kPort);
    }
    void cleanupTestCase()
    {
        if (m_up)
            Netns::down(kPair);
    }

    // The one choice, as the card run, the dialog's server and the station ask for it.
    void oneChoice()
    {
        Netns::Enter host(kHost);
        QVERIFY(host.ok());
        QCOMPARE(Discovery::ownAddress(), kReached);
        const std::optional<GroupAccesses::Served> served = GroupAccesses::served();
        QVERIFY(served);
        QCOMPARE(served->address, kReached);
        QCOMPARE(LiveSettings::pageAddress(LiveSettings::address(), 8080),
                 QStringLiteral("http://%1:8080/").arg(kReached));
    }

    // The window's live results: the dialog shows the address the desk's cards carry.
    void windowAndDialog()
    {
        Netns::Enter host(kHost);
        QVERIFY(host.ok());
        MainFormFixture fx;
        auto *live = fx.form->findChild<LiveControl *>();
        QVERIFY(live->isOn());
        fx.openTournament(fx.makeTournament(QStringLiteral("Adressen.tm3"), course(), {ada()}));
        QVERIFY(live->isRunning());
        TLiveFRM dialog(*live);
        dialog.show();
        const QString shown = dialog.findChild<QLabel *>(QStringLiteral("AdresseLBL"))->text();
        QCOMPARE(QUrl(shown).host(), kReached);
        const std::optional<GroupAccesses::Served> served = GroupAccesses::served();
        QVERIFY(served);
        QCOMPARE(served->address, kReached);
        QCOMPARE(served->port, int(QUrl(shown).port()));
        fx.session->close();
    }

    // `--print-cards` puts into every QR code the address that `--serve` names.
    void commandLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("adressen.tm3"));
        {
            auto file = TournamentFile::createFromTemplate(
                TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
            file->saveSettings(course());
            file->insertArcher(ada());
        }
        const QString pdf = dir.filePath(QStringLiteral("karten.pdf"));
        QProcess cards;
        QProcessEnvironment env = hostEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        cards.setProcessEnvironment(env);
        cards.start(QStringLiteral("ip"),
                    Netns::execArguments(
                        kHost, TestSupport::binFolder() + QStringLiteral("/Korvane"),
                        {QStringLiteral("--print-cards"), path, QStringLiteral("--pdf"), pdf}));
        QVERIFY(cards.waitForFinished(60000));
        QVERIFY2(cards.exitCode() == 0, cards.readAllStandardError().constData());
        QStringList links;
        for (const QStringList &page : PdfReadback::barcodes(pdf))
            for (const QString &code : page)
                if (code.startsWith(QLatin1String("http://")))
                    links << code;
        QCOMPARE(links.size(), 1);
        QCOMPARE(QUrl(links.first()).host(), kReached);
        QCOMPARE(QUrl(links.first()).port(), kPort.toInt());

        TestSupport::Serving serve;
        const QStringList onTheHost{QStringLiteral("ip"), QStringLiteral("netns"),
                                    QStringLiteral("exec"), kHost};
        QVERIFY2(serve.start(path, onTheHost, hostEnvironment()),
                 qPrintable(serve.line() + serve.error()));
        QVERIFY2(serve.line().contains(QStringLiteral("http://%1:").arg(kReached)),
                 qPrintable(serve.line()));
    }

private:
    bool m_up = false;
};

QTEST_MAIN(TestServedAddress)
#include "tst_servedaddress.moc"
