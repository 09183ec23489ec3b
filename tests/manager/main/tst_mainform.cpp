// The manager's main window: tournament lifecycle, button rules, the child-window switch, sizes,
// command line, failures on open and start, the single instance, stop signals.
#include "manager/cards/TKartenFRM.h"
#include "manager/evaluation/TAuswertungFRM.h"
#include "manager/link/StationLink.h"
#include "manager/main/FunctionButtons.h"
#include "manager/main/Startup.h"
#include "manager/main/TAboutBox.h"
#include "manager/ui/Led.h"
#include "manager/ui/Printers.h"
#include "shared/SingleInstance.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

using FunctionButtons::Buttons;
// Lets the set of buttons be a column of the test table.
Q_DECLARE_METATYPE(Buttons)

namespace {
// enabledFunctionButtons() returns names in this order, so expected lists must be written in it
// too. childSwitchKeepsOneAndStoresSize also relies on AuswertungBTN being the last. The buttons
// for new, open, close and end are left out because they are checked one by one.
const char *const kFunctionButtons[] = {"AnmeldungBTN", "GruppenBTN", "KartenBTN", "ErgebnisBTN",
                                        "AuswertungBTN"};

// Writes a tournament named `name` to `name`.tm3 and returns its path. The archers get only a name
// and both days, no class, bow or group, which is enough for rules that just count them; 0 gives a
// tournament without archers.
QString makeTournament(MainFormFixture &fx, const QString &name, int archers)
{
    TournamentSettings s;
    s.name = name;
    s.anzZiele = 12;
    s.klassen = {"Herren"};
    s.bogen = {"BOS"};
    QList<Archer> list;
    for (int i = 0; i < archers; ++i) {
        Archer a;
        a.name = QStringLiteral("Schütze %1").arg(i);
        a.anwTage = 12;
        list << a;
    }
    return fx.makeTournament(name + ".tm3", s, list);
}

// Imports the table `text` from the file `path` through "Anmeldungen importieren...", taking
// every row the preview shows.
void importTable(MainFormFixture &fx, const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Answers the file dialog that the import opens first.
    fx.script.answers << path;
    // trigger() does not return while the preview is open, so the click has to be queued
    // beforehand; the timer fires inside the preview's own event loop.
    QTimer::singleShot(0, [] {
        if (QWidget *preview = QApplication::activeModalWidget())
            preview->findChild<QPushButton *>("Importieren")->click();
    });
    fx.find<QAction>("ImportItem")->trigger();
}

QStringList enabledFunctionButtons(MainFormFixture &fx)
{
    QStringList on;
    for (const char *b : kFunctionButtons)
        if (fx.button(b)->isEnabled())
            on << QString::fromLatin1(b);
    return on;
}

// Counts the child windows that still exist. Windows closed with deleteLater() remain children of
// the form until their DeferredDelete event is delivered, so that is done first; otherwise a
// window already closed would be counted.
int liveChildren(MainFormFixture &fx)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fx.form->findChildren<ChildWindow *>().size();
}

// A Korvane process in a home of its own below `home`.
QProcessEnvironment ownHome(const QString &home)
{
    // Starts from the full environment because the program still needs the display and library
    // settings of the caller.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("TMPDIR", home);
    // The single-instance lock lives in the user's runtime folder.
    env.insert("XDG_RUNTIME_DIR", home);
    // Both would take precedence over HOME and lead the process back to the user's real folders.
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DOCUMENTS_DIR");
    return env;
}
} // namespace

// Most tests drive a main window built by MainFormFixture. Its `script` takes the place of the
// user at message and file dialogs: queued `answers` are handed out, and `shown` records what
// appeared. The tests for pending files build the window themselves, and those for stop signals
// start the real program as a separate process.
class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void functionButtonRule_data()
    {
        using namespace FunctionButtons;
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("archers");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<Buttons>("enabled");
        // Enabled in every row, even during a transfer.
        const Buttons always = TurnierNeu;
        const Buttons opened = always | Schliessen | Anmeldung | Karten;
        QTest::newRow("no tournament") << false << 0 << false << Buttons(always | Oeffnen);
        // A closed tournament outweighs the count: five archers left over from the last one must
        // not enable anything.
        QTest::newRow("no tournament, stale count")
            << false << 5 << false << Buttons(always | Oeffnen);
        QTest::newRow("no archers") << true << 0 << false << opened;
        QTest::newRow("archers") << true << 3 << false
                                 << Buttons(opened | Gruppen | Ergebnis | Auswertung);
        // Compared with the row before, a transfer takes away Schliessen and Gruppen and leaves
        // the rest.
        QTest::newRow("archers, transfer")
            << true << 3 << true << Buttons(always | Anmeldung | Karten | Ergebnis | Auswertung);
        QTest::newRow("no archers, transfer")
            << true << 0 << true << Buttons(always | Anmeldung | Karten);
    }
    void functionButtonRule()
    {
        QFETCH(bool, open);
        QFETCH(int, archers);
        QFETCH(bool, transfer);
        // Only the rule is called here, without any window. QTEST compares its result with the
        // column "enabled".
        QTEST(FunctionButtons::enabled({open, archers, transfer}), "enabled");
    }

    void startsWithoutTournament()
    {
        MainFormFixture fx;
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(fx.button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(fx.button("OeffnenBTN")->isEnabled());
        QVERIFY(fx.button("EndeBTN")->isEnabled());
        QVERIFY(!fx.button("SchliessenBTN")->isEnabled());
        QCOMPARE(enabledFunctionButtons(fx), QStringList{});
        QCOMPARE(fx.find<Led>("Led")->color(), Led::kGrey);
        QVERIFY(!fx.form->findChild<QMenu *>("Netzwerk1")->isEnabled());
        // Without a tournament no station is searched for.
        QVERIFY(!fx.session->link().timer()->isActive());
        // The first start copied the shipped configuration database.
        QVERIFY(QFile::exists(fx.folders().config + "Korvane.cfg"));
    }

    // The station search leaves its own item off for minutes while no station answers; the
    // menu and the live results in it are there as long as a tournament is open.
    void networkMenuWhileTheStationSearchRuns()
    {
        MainFormFixture fx;
        auto *netzwerk = fx.find<QMenu>("Netzwerk1");
        auto *live = fx.find<QAction>("LiveErgebnisse1");
        auto *neu = fx.find<QAction>("NeuSzarten1");
        // The title in the menu bar follows menuAction(), so that action decides whether a user
        // can open the menu at all.
        QVERIFY(!netzwerk->menuAction()->isEnabled() && !live->isEnabled());
        fx.openTournament(makeTournament(fx, "Suche", 1));
        QVERIFY(fx.session->link().timer()->isActive()); // searching, no station answers
        QVERIFY(!fx.session->link().isNetworkMenuEnabled());
        QVERIFY(netzwerk->isEnabled());
        QVERIFY(netzwerk->menuAction()->isEnabled());
        QVERIFY(live->isEnabled());
        // This item does need a station, so it stays off while the menu around it is on.
        QVERIFY(!neu->isEnabled());

        // The dialog opens from the menu.
        QString shown;
        // Queued before the trigger, since the dialog blocks until it is closed. If none comes up,
        // `shown` stays empty and the comparison below fails.
        QTimer::singleShot(0, fx.form.get(), [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown = dialog->objectName();
                dialog->close();
            }
        });
        live->trigger();
        QCOMPARE(shown, QStringLiteral("TLiveFRM"));

        // Closing must switch off the menu and both of its items again.
        fx.form->SchliessenBTNClick();
        QVERIFY(!netzwerk->menuAction()->isEnabled());
        QVERIFY(!live->isEnabled());
        QVERIFY(!neu->isEnabled());
    }

    void buttonsFollowTheSession()
    {
        MainFormFixture fx;
        fx.openTournament(makeTournament(fx, "A", 0));
        QCOMPARE(enabledFunctionButtons(fx), (QStringList{"AnmeldungBTN", "KartenBTN"}));
        // An archer written by some window: the buttons follow as soon as it is committed.
        Archer a;
        a.name = QStringLiteral("Jäger");
        a.anwTage = 12;
        // No event loop runs between this insert and the check, so the buttons must be updated
        // before insertArcher() returns.
        fx.session->tournament()->insertArcher(a);
        QCOMPARE(enabledFunctionButtons(fx), (QStringList{"AnmeldungBTN", "GruppenBTN", "KartenBTN",
                                                          "ErgebnisBTN", "AuswertungBTN"}));
        // Closed by the session itself: the windows go and the main window follows.
        fx.session->close();
        // Called on the session and not on the main window, the close still has to take the child
        // windows along.
        QCOMPARE(liveChildren(fx), 0);
        QCOMPARE(enabledFunctionButtons(fx), QStringList{});
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QVERIFY(!fx.form->findChild<QAction *>("FileCloseItem")->isEnabled());
    }

    void openingEnablesButtons_data()
    {
        QTest::addColumn<int>("archers");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("no archers") << 0 << QStringList{"AnmeldungBTN", "KartenBTN"};
        QTest::newRow("archers") << 3
                                 << QStringList{"AnmeldungBTN", "GruppenBTN", "KartenBTN",
                                                "ErgebnisBTN", "AuswertungBTN"};
    }
    // Follows one tournament from the open dialog to the close button, checking title, buttons,
    // the station search and the child windows on both sides.
    void openingEnablesButtons()
    {
        QFETCH(int, archers);
        QFETCH(QStringList, enabled);
        MainFormFixture fx;
        const QString path = makeTournament(fx, "Frühjahrsturnier", archers);
        // Queued for the file dialog that FileOpen1Execute() is about to show.
        fx.script.answers << path;
        fx.form->FileOpen1Execute();
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Frühjahrsturnier"));
        QCOMPARE(enabledFunctionButtons(fx), enabled);
        QVERIFY(!fx.button("OeffnenBTN")->isEnabled());
        QVERIFY(fx.button("SchliessenBTN")->isEnabled());
        // One button with two roles: it makes a new tournament while none is open and leads to the
        // settings afterwards, so caption and tool tip change with the state.
        QCOMPARE(fx.button("TurnierNeuBTN")->text(), QStringLiteral("Turniereinstellungen"));
        QCOMPARE(fx.button("TurnierNeuBTN")->toolTip(), QStringLiteral("Einstellungen (F2)"));
        QVERIFY(fx.session->link().timer()->isActive());
        // The settings window comes up first, with the tournament's caption.
        ChildWindow *settings = fx.form->childWindow(ChildKind::Einstellungen);
        QVERIFY(settings);
        QCOMPARE(settings->caption(), QStringLiteral("Turniereinstellungen"));

        // From here on everything has to be back as it was before opening.
        fx.form->SchliessenBTNClick();
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(enabledFunctionButtons(fx), QStringList{});
        QVERIFY(fx.button("OeffnenBTN")->isEnabled());
        QCOMPARE(fx.button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(!fx.session->tournament());
        QVERIFY(!fx.session->link().timer()->isActive());
        QCOMPARE(fx.find<Led>("Led")->color(), Led::kGrey);
        QCOMPARE(liveChildren(fx), 0);
    }

    // Every function button has a key that works from whatever window has the focus, and does
    // nothing while the button is disabled.
    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("archers"); // -1: no tournament open
        QTest::addColumn<int>("opens");   // the window it opens, -1: none
        // Rows with 0 archers have a tournament open. They show which keys need no archers, and
        // for F4, F6 and F7 that an open tournament alone is not enough.
        const int none = -1;
        QTest::newRow("F2 settings") << int(Qt::Key_F2) << 0 << int(ChildKind::Einstellungen);
        QTest::newRow("F3 registration") << int(Qt::Key_F3) << 0 << int(ChildKind::Anmeldung);
        QTest::newRow("F3 without tournament") << int(Qt::Key_F3) << -1 << none;
        QTest::newRow("F4 groups") << int(Qt::Key_F4) << 2 << int(ChildKind::Gruppen);
        QTest::newRow("F4 without archers") << int(Qt::Key_F4) << 0 << none;
        QTest::newRow("F5 cards") << int(Qt::Key_F5) << 0 << int(ChildKind::Karten);
        QTest::newRow("F6 results") << int(Qt::Key_F6) << 2 << int(ChildKind::Ergebnis);
        QTest::newRow("F6 without archers") << int(Qt::Key_F6) << 0 << none;
        QTest::newRow("F7 evaluation") << int(Qt::Key_F7) << 2 << int(ChildKind::Auswertung);
        QTest::newRow("F7 without archers") << int(Qt::Key_F7) << 0 << none;
    }
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(int, archers);
        QFETCH(int, opens);
        MainFormFixture fx;
        if (archers >= 0) {
            fx.openTournament(makeTournament(fx, "Tasten", archers));
            // Start from another window than the one the key opens, its focus deep inside.
            fx.button(key == Qt::Key_F3 ? "KartenBTN" : "AnmeldungBTN")->click();
        }
        // Without an active window there is no focus widget, and shortcuts are not delivered.
        QVERIFY(fx.activate());
        // Remembers which child window is open before the key press. At most one exists at a time,
        // so the loop finds that one or leaves -1.
        int before = -1;
        for (ChildKind kind : kAllChildKinds)
            if (fx.form->childWindow(kind))
                before = int(kind);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Sent to the widget with the focus, not to the main window, since the key has to work
        // from inside a child window's fields.
        QTest::keyClick(focus, Qt::Key(key));
        MainFormFixture::settle();
        // For a disabled button each kind must be open exactly if it was before; with `before` at
        // -1 no window may be open at all.
        if (opens < 0) {
            // Nothing happened: the same window (or none) is shown.
            for (ChildKind kind : kAllChildKinds)
                QCOMPARE(fx.form->childWindow(kind) != nullptr, int(kind) == before);
            return;
        }
        ChildWindow *shown = fx.form->childWindow(ChildKind(opens));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // The window from which the key was pressed has been replaced.
        QVERIFY(!fx.form->childWindow(ChildKind(before)));
        // The tool tip names the key.
        const QString keyName = QKeySequence(key).toString(QKeySequence::PortableText);
        const char *buttonName = childKindInfo(ChildKind(opens)).button;
        QVERIFY2(fx.button(buttonName)->toolTip().endsWith(" (" + keyName + ")"),
                 qPrintable(fx.button(buttonName)->toolTip()));
    }

    void cancelledOpenLeavesNoTournament()
    {
        MainFormFixture fx;
        fx.script.answers << makeTournament(fx, "A", 1);
        fx.form->FileOpen1Execute();
        QVERIFY(fx.session->tournament());
        fx.script.answers << QString(); // cancelled
        fx.form->findChild<QAction *>("FileOpen1")->trigger();
        // The first tournament is not kept when the dialog is cancelled: the open command gives it
        // up either way.
        QVERIFY(!fx.session->tournament());
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
    }

    void badFileLeavesNoTournament()
    {
        MainFormFixture fx;
        const QString path = fx.tempPath("kaputt.tm3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists and has content, so the failure must come from reading it and not from a
        // missing file.
        f.write(QByteArray(4096, 'x'));
        f.close();
        fx.script.answers << path;
        fx.form->FileOpen1Execute();
        QVERIFY(!fx.session->tournament());
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QVERIFY(fx.button("OeffnenBTN")->isEnabled());
        // The last box has to be an error that names the file, and the main window must stay ready
        // for another try.
        QCOMPARE(fx.script.shown.last().kind, Dialogs::Kind::Error);
        QVERIFY(fx.script.shown.last().text.contains(path));
    }

    void childSwitchKeepsOneAndStoresSize()
    {
        MainFormFixture fx;
        fx.script.answers << makeTournament(fx, "A", 2);
        fx.form->FileOpen1Execute();
        // The settings window that opening shows is already there, so the switching below starts
        // from one child and not from none.
        QCOMPARE(liveChildren(fx), 1);
        for (const char *b : kFunctionButtons) {
            QTest::mouseClick(fx.button(b), Qt::LeftButton);
            QCOMPARE(liveChildren(fx), 1);
        }
        // The same button again: the window is closed and made anew.
        QPointer<ChildWindow> before = fx.form->childWindow(ChildKind::Auswertung);
        QTest::mouseClick(fx.button("AuswertungBTN"), Qt::LeftButton);
        // Has to come before the isNull() check, because liveChildren() delivers the pending
        // deletion.
        QCOMPARE(liveChildren(fx), 1);
        QVERIFY(before.isNull());
        QVERIFY(fx.form->childWindow(ChildKind::Auswertung));
        // Every window that closed wrote its state, a child window fills the work area.
        for (const char *key : {"Neu", "Anmeldung", "Gruppe", "Karten", "Punkte"})
            QCOMPARE(fx.session->config().geometry(key).state, 2);
        // The results window pauses the discovery, the registration window runs it again.
        QTest::mouseClick(fx.button("ErgebnisBTN"), Qt::LeftButton);
        QVERIFY(!fx.session->link().timer()->isActive());
        QTest::mouseClick(fx.button("AnmeldungBTN"), Qt::LeftButton);
        QVERIFY(fx.session->link().timer()->isActive());
    }

    void commandLineFileOpensAtStart()
    {
        MainFormFixture fx(MainFormFixture::Options{{}, false});
        const QString path = makeTournament(fx, "Herbstturnier", 1);
        // Built here on the fixture's session so that the pending file can be set before the
        // window is first shown.
        TMainForm form(*fx.session);
        form.setPendingFile(path);
        form.show();
        // Opening may take a turn of the event loop after show(), so the test waits for it.
        QTRY_VERIFY(fx.session->tournament());
        QCOMPARE(form.windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        QVERIFY(form.childWindow(ChildKind::Einstellungen));
        QVERIFY(fx.session->link().timer()->isActive());
    }

    void commandLineMissingFileIsIgnored()
    {
        MainFormFixture fx(MainFormFixture::Options{{}, false});
        TMainForm form(*fx.session);
        form.setPendingFile(fx.tempPath("gibtsnicht.tm3"));
        form.show();
        // Gives a delayed open its chance; checking at once would pass even if the file were
        // opened a moment later.
        QTest::qWait(20);
        QVERIFY(!fx.session->tournament());
        // A missing file is passed over without any box.
        QVERIFY(fx.script.shown.isEmpty());
    }

    void sizeSavedAndRestored()
    {
        MainFormFixture fx;
        fx.form->resize(1000, 650);
        // The size must survive the end of one main window and the start of the next, which only
        // works through the configuration database.
        fx.restart();
        QCOMPARE(fx.form->size(), QSize(1000, 650));
        fx.form->showMaximized();
        fx.form->close();
        // Opened only after close(), since closing is what writes the geometry.
        ConfigDb cfg;
        cfg.open(fx.folders().config + "Korvane.cfg");
        const WindowGeometry g = cfg.geometry("Main");
        // 2 is the stored value for a maximized window.
        QCOMPARE(g.state, 2);
        QCOMPARE(*g.width, 1000); // the last normal size stays
        QCOMPARE(cfg.fontSize(), 10);
    }

    void leastSizeAndEndeButton()
    {
        MainFormFixture fx;
        fx.form->resize(600, 300);
        // A request below the least size is raised to it in both directions.
        QCOMPARE(fx.form->size(), QSize(800, 489));
        fx.form->resize(900, 700);
        QPushButton *ende = fx.button("EndeBTN");
        // The button keeps its distance from the bottom edge: at a height of 700 it sits at 550.
        QCOMPARE(ende->y(), 700 - 150);
        // At the least size it stays clear of the network light and inside the panel.
        fx.form->resize(800, 489);
        // QRect::bottom() is the last row that still belongs to the rectangle, so "greater" means
        // the two share no row. In the same way, "less than the height" in the next check keeps
        // the button's last row inside the panel.
        QVERIFY(ende->y() > fx.find<Led>("Led")->geometry().bottom());
        QVERIFY(ende->geometry().bottom() < ende->parentWidget()->height());
    }

    void aboutShowsVersion()
    {
        MainFormFixture fx;
        auto *about = fx.form->findChild<TAboutBox *>();
        QVERIFY(about);
        // The same dialog object serves every call, so it is opened twice to show that it can come
        // up again after being closed.
        for (int i = 0; i < 2; ++i) {
            // Set before the trigger, which returns only when the box has been closed.
            QTimer::singleShot(0, about, &QDialog::accept);
            fx.form->findChild<QAction *>("HelpAbout1")->trigger();
            QCOMPARE(about->findChild<QLabel *>("Version")->text(), QStringLiteral("Ver. 2.2.20"));
        }
    }

    void brokenConfigIsReported()
    {
        MainFormFixture fx(MainFormFixture::Options{{}, false});
        QFile f(fx.folders().config + "Korvane.cfg");
        // The fixture's session has to let go of the database before the file is overwritten
        // beneath it.
        fx.session.reset();
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kaputt");
        f.close();
        // A new session meets the damaged file. openConfig() must report it by returning false
        // with a text that names the file, and not by an exception.
        Session session(fx.folders());
        QString error;
        QVERIFY(!session.openConfig(&error));
        QVERIFY2(error.contains("Korvane.cfg"), qPrintable(error));
    }

    void secondInstanceIsRefused()
    {
        // Held until the end of the test, it plays the Korvane that is already running.
        SingleInstance first(QStringLiteral("Korvane"));
        QVERIFY(first.acquire());
        Dialogs::Script script;
        // Catches the warning box, which would otherwise wait for a user and block the test.
        Dialogs::install(&script);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(Startup::runKorvane(*app, {"Korvane"}), 1);
        // The script is a local object, so it is taken out again before it goes out of scope.
        Dialogs::install(nullptr);
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.shown.first().text, QStringLiteral("Korvane läuft bereits!"));
        QCOMPARE(script.shown.first().kind, Dialogs::Kind::Warning);
    }

    void stopSignalClosesNormally_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalClosesNormally()
    {
        QFETCH(int, signal);
        // A real Korvane in a home of its own: a stop signal runs the normal close, which
        // writes the window size and font size into its configuration database.
        QTemporaryDir home;
        QProcess korvane;
        // The private home keeps the process away from the user's configuration and from the lock
        // of a Korvane that may be running.
        korvane.setProcessEnvironment(ownHome(home.path()));
        korvane.start(TestSupport::binFolder() + "/Korvane", {});
        QVERIFY(korvane.waitForStarted());
        const QString cfgPath = home.filePath(".config/Korvane/Korvane.cfg");
        // The configuration file appears during the start, so it shows that the program has come
        // that far. The extra 300 ms let the rest of the start finish before the signal is sent.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cfgPath), 10000);
        QTest::qWait(300);
        ::kill(pid_t(korvane.processId()), signal);
        QVERIFY(korvane.waitForFinished(10000));
        // A process that simply died of the signal would be reported as CrashExit.
        QCOMPARE(korvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvane.exitCode(), 0);
        ConfigDb cfg;
        cfg.open(cfgPath);
        QCOMPARE(cfg.fontSize(), 10);
        // The width is in the database only if the main window went through its normal close.
        QVERIFY(cfg.geometry("Main").width.has_value());
    }

    void stopSignalEndsTheStartBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("already running") << "running";
        QTest::newRow("broken configuration") << "configuration";
    }
    void stopSignalEndsTheStartBoxes()
    {
        QFETCH(QString, box);
        // Korvane stops at a message box before its main window exists; a stop signal must end
        // it there too.
        QTemporaryDir home;
        // ownHome() makes this folder the runtime folder, so the lock lies where the started
        // process looks for it. Creating the object takes no lock yet; only the first case does.
        QLockFile otherInstance(home.filePath("Korvane.instance.lock"));
        if (box == "running") {
            // 0 means no waiting: in a new folder nobody else can hold the lock.
            QVERIFY(otherInstance.tryLock(0));
        } else {
            QVERIFY(QDir().mkpath(home.filePath(".config/Korvane")));
            QFile cfg(home.filePath(".config/Korvane/Korvane.cfg"));
            QVERIFY(cfg.open(QIODevice::WriteOnly));
            // Any content that is no database will do; the start then stops at the box about the
            // configuration.
            cfg.write("kaputt");
        }
        QProcess korvane;
        korvane.setProcessEnvironment(ownHome(home.path()));
        korvane.start(TestSupport::binFolder() + "/Korvane", {});
        QVERIFY(korvane.waitForStarted());
        QTest::qWait(1500); // the box is up
        // A process that had already ended by itself would make the signal below meaningless.
        QCOMPARE(korvane.state(), QProcess::Running);
        ::kill(pid_t(korvane.processId()), SIGTERM);
        const bool ended = korvane.waitForFinished(10000);
        // A process that ignored the signal is removed before the check, because a failed QVERIFY
        // leaves the function at once.
        if (!ended) {
            korvane.kill();
            korvane.waitForFinished();
        }
        QVERIFY(ended);
        QCOMPARE(korvane.exitStatus(), QProcess::NormalExit);
        // The start did not succeed, so the code is 1, unlike the 0 after a normal close.
        QCOMPARE(korvane.exitCode(), 1);
    }

    // "Anmeldungen importieren..." goes with the registration desk, "Ergebnisse exportieren..."
    // with the results desk; both work on the open tournament and the buttons follow an import.
    void spreadsheetMenu()
    {
        MainFormFixture fx;
        auto *import = fx.find<QAction>("ImportItem");
        auto *exportItem = fx.find<QAction>("ExportItem");
        QVERIFY(!import->isEnabled() && !exportItem->isEnabled());
        fx.openTournament(makeTournament(fx, "Herbst", 0));
        // Import needs only an open tournament, while export needs archers as well.
        QVERIFY(import->isEnabled());
        QVERIFY(!exportItem->isEnabled());

        importTable(fx, fx.tempPath("anmeldungen.csv"),
                    "Name;Klasse;Bogen\nAnna Alt;Herren;BOS\nBen Bach;Herren;BOS\n");
        // Two lines below the header make two archers, and the count is right as soon as the
        // import returns.
        QCOMPARE(fx.session->archerCount(), 2);
        QCOMPARE(fx.form->statusBar()->currentMessage(),
                 QStringLiteral("2 Anmeldungen importiert."));
        QVERIFY(exportItem->isEnabled());
        QVERIFY(fx.button("ErgebnisBTN")->isEnabled());

        // Differs from the proposed name on purpose: the file has to be written where the user
        // chose.
        const QString out = fx.tempPath("ergebnisse.csv");
        fx.script.answers << out;
        exportItem->trigger();
        QCOMPARE(fx.script.shown.last().kind, Dialogs::Kind::SaveFile);
        // The proposal lies in the data folder because the tournament does, and it carries the
        // tournament's name.
        QCOMPARE(fx.script.shown.last().text, fx.folders().data + "Ergebnisse Herbst.csv");
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // One line for the header and one for each of the two archers, all ending in CR LF.
        QCOMPARE(written.readAll().count("\r\n"), 3);

        // The save dialog refuses the open tournament and the configuration with an error box.
        const QString tournament = fx.session->tournament()->path();
        for (const QString &target :
             {tournament, fx.folders().config + QStringLiteral("Korvane.cfg")}) {
            // Equal hashes before and after show that the target was refused before anything was
            // written to it.
            const QByteArray before = TestSupport::fileHash(target);
            fx.script.answers << target;
            exportItem->trigger();
            QCOMPARE(fx.script.shown.last().kind, Dialogs::Kind::Error);
            QVERIFY2(fx.script.shown.last().text.contains(QStringLiteral("nicht überschrieben")),
                     qPrintable(fx.script.shown.last().text));
            QCOMPARE(TestSupport::fileHash(target), before);
        }
    }

    // Every file dialog starts beside the open tournament until a file of its kind was chosen,
    // then in that file's folder; PDF files of lists and cards are one kind.
    void fileDialogsStartWhereFilesOfTheirKindWent()
    {
        MainFormFixture fx;
        // The tournament goes into a subfolder so that "beside the tournament" and "in the data
        // folder" are different answers.
        const QString club = fx.folders().data + "Verein";
        QVERIFY(QDir().mkpath(club));
        TournamentSettings s;
        s.name = QStringLiteral("Herbst");
        s.dauer = 1;
        s.anzZiele = 12;
        s.klassen = {"Herren"};
        s.bogen = {"BOS"};
        Archer a;
        a.name = QStringLiteral("Alt, Anna");
        a.klasse = QStringLiteral("Herren");
        a.bogen = QStringLiteral("BOS");
        a.anwTage = 12;
        // Unlike the archers of makeTournament(), this one has class, bow and group, as lists and
        // cards are printed from it.
        a.gruppe = 1;
        fx.openTournament(fx.makeTournament("Verein/Herbst.tm3", s, {a}));
        // The text recorded for the last dialog: just the folder when a file is opened, folder and
        // proposed name when one is saved. folderOf() cuts the second form down to the folder.
        const auto proposed = [&fx] { return fx.script.shown.last().text; };
        const auto folderOf = [](const QString &path) { return QFileInfo(path).absolutePath(); };

        // Import: beside the tournament, then where the last table came from.
        auto *import = fx.find<QAction>("ImportItem");
        import->trigger(); // cancelled
        QCOMPARE(proposed(), club);
        const QString tables = fx.tempPath("Tabellen");
        QVERIFY(QDir().mkpath(tables));
        importTable(fx, tables + "/anmeldungen.csv", "Name;Klasse;Bogen\nBen Bach;Herren;BOS\n");
        // The archer the tournament began with and the one just imported.
        QCOMPARE(fx.session->archerCount(), 2);
        import->trigger();
        QCOMPARE(proposed(), tables);

        // Results as a table: a kind of its own.
        auto *exportItem = fx.find<QAction>("ExportItem");
        const QString exports = fx.tempPath("Export");
        QVERIFY(QDir().mkpath(exports));
        fx.script.answers << exports + "/ergebnisse.csv";
        exportItem->trigger();
        // The import has already moved to its own folder, yet the first export still starts beside
        // the tournament, so the two kinds are remembered apart.
        QCOMPARE(folderOf(proposed()), club);
        exportItem->trigger(); // cancelled
        QCOMPARE(proposed(), exports + "/Ergebnisse Herbst.csv");

        // A result list as PDF, then score cards as PDF start where the list went.
        fx.form->ShowChildWindow(ChildKind::Auswertung);
        auto *evaluation = fx.child<TAuswertungFRM>(ChildKind::Auswertung);
        QVERIFY(evaluation);
        auto *drucker = evaluation->findChild<QComboBox *>("Drucker");
        drucker->setCurrentIndex(drucker->findText(Print::Printers::pdfFile()));
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the
        // user, so the test sends it itself.
        emit drucker->activated(drucker->currentIndex());
        const QString pdfs = fx.tempPath("Listen");
        QVERIFY(QDir().mkpath(pdfs));
        fx.script.answers << pdfs + "/liste.pdf";
        evaluation->DruckenClick();
        // The first PDF dialog starts beside the tournament too; neither the import's nor the
        // export's folder counts for it.
        QCOMPARE(folderOf(proposed()), club);
        QVERIFY(QFile::exists(pdfs + "/liste.pdf"));
        fx.form->ShowChildWindow(ChildKind::Karten);
        MainFormFixture::settle();
        auto *cards = fx.child<TKartenFRM>(ChildKind::Karten);
        QVERIFY(cards);
        auto *printer = cards->findChild<QComboBox *>("Drucker");
        printer->setCurrentIndex(printer->findText(Print::Printers::pdfFile()));
        cards->DruckenClick(); // cancelled
        // Cards have never been saved before, so this folder can only come from the result list.
        QCOMPARE(proposed(), pdfs + "/Schießkarten Herbst.pdf");

        // The next tournament's dialogs still start where this run's files went.
        fx.form->SchliessenBTNClick();
        // Lies directly in the data folder and not in the club's, yet the remembered folder goes
        // before the place of the new tournament.
        fx.openTournament(fx.makeTournament("Winter.tm3", s));
        import->trigger();
        QCOMPARE(proposed(), tables);
    }

    // The settings window that opening shows is a new one each time, inside the work area,
    // whether the program waited before the open (a window built ahead) or not: nothing typed
    // into the last one comes back, and it shows the new file.
    void openShowsFreshSettingsWindow_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after waiting") << 300;
    }
    void openShowsFreshSettingsWindow()
    {
        QFETCH(int, waitMs);
        MainFormFixture fx;
        // With 0 the open comes before a window can be built ahead, with 300 after it, so both
        // ways are covered.
        QTest::qWait(waitMs);
        fx.openTournament(makeTournament(fx, "Herbst", 1));
        QPointer<ChildWindow> first = fx.form->childWindow(ChildKind::Einstellungen);
        QVERIFY(first);
        // Typed but never saved. Both texts would show up again if the old window were reused.
        first->findChild<QLineEdit *>("Klasse")->setText("Jugend");
        first->findChild<QLineEdit *>("Edit1")->setText("Getippt");
        fx.form->SchliessenBTNClick();
        QTest::qWait(waitMs);
        fx.openTournament(makeTournament(fx, "Winter", 1));
        // The old window is deleted by a posted event, which must be delivered before the pointer
        // can become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        ChildWindow *w = fx.form->childWindow(ChildKind::Einstellungen);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // A window built ahead but never put into the work area would fail here.
        QVERIFY(fx.form->isAncestorOf(w));
        QCOMPARE(liveChildren(fx), 1);
        // Neither the typed text nor the first tournament's name may remain in the field.
        QCOMPARE(w->findChild<QLineEdit *>("Edit1")->text(), QStringLiteral("Winter"));
        QVERIFY(w->findChild<QLineEdit *>("Klasse")->text().isEmpty());
        QVERIFY(!w->findChild<QPushButton *>("Button8")->isEnabled());
        // A window built ahead for the next time is no window of the work area.
        QTest::qWait(waitMs);
        QCOMPARE(liveChildren(fx), 1);
    }

    // Opening a tournament makes its first backup beside it; one closed and opened unchanged
    // gets no second one.
    void backupOnOpen()
    {
        MainFormFixture fx;
        const QString path = makeTournament(fx, "Herbst", 2);
        const QString folder = fx.folders().data + "Sicherungen/";
        fx.openTournament(path);
        // The copy may appear a little after the open, so the test waits for it. The blank in the
        // pattern asks for something between name and ending, as in a copy's name; "Herbst.tm3"
        // itself would not match.
        QTRY_COMPARE(QDir(folder).entryList({"Herbst *.tm3"}, QDir::Files).size(), 1);
        fx.session->close();
        fx.openTournament(path);
        // Leaves time for a second backup, so that its absence means something.
        QTest::qWait(200);
        fx.session->close();
        QCOMPARE(QDir(folder).entryList({"Herbst *.tm3"}, QDir::Files).size(), 1);
    }

    void germanStandardButtons()
    {
        // Must come before the box is built, since the buttons take their texts when they are
        // created.
        Startup::installGermanTranslation(
            *qobject_cast<QApplication *>(QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, "t", "t", QMessageBox::Yes | QMessageBox::No);
        // The ampersand only marks the shortcut letter: "&Ja" is compared as "Ja".
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Nein"));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
