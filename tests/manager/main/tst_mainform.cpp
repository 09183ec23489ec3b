// The manager's main window: tournament lifecycle, button rules, the child-window switch, sizes,
// command line, failures on open and start, the single instance.
#include "manager/link/StationLink.h"
#include "manager/main/ChildWindow.h"
#include "manager/main/Dialogs.h"
#include "manager/main/Led.h"
#include "manager/main/Startup.h"
#include "manager/main/TAboutBox.h"
#include "manager/main/TMainForm.h"
#include "shared/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {
const char *const kFunctionButtons[] = {"AnmeldungBTN", "GruppenBTN", "KartenBTN", "ErgebnisBTN",
                                        "AuswertungBTN"};
}

class TestMainForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Dialogs::Script m_script;

    Folders folders() const
    {
        Folders f;
        f.program = TestSupport::binFolder() + "/";
        f.data = m_dir->filePath("data") + "/";
        f.config = m_dir->filePath("config") + "/";
        return f;
    }
    std::unique_ptr<TMainForm> makeForm()
    {
        auto form = std::make_unique<TMainForm>(folders());
        QString error;
        if (!form->openConfig(&error))
            qWarning() << error;
        form->show();
        return form;
    }
    QString makeTournament(const QString &name, int archers)
    {
        const QString path = TestSupport::copyTemplate(*m_dir, "Korvane.abs", name + ".tm3");
        auto file = TournamentFile::open(path);
        TournamentSettings s;
        s.name = name;
        s.anzZiele = 12;
        s.klassen = {"Herren"};
        s.bogen = {"BOS"};
        file->saveSettings(s);
        for (int i = 0; i < archers; ++i) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(i);
            a.anwTage = 12;
            file->insertArcher(a);
        }
        return path;
    }
    QStringList enabledFunctionButtons(TMainForm &form)
    {
        QStringList on;
        for (const char *b : kFunctionButtons)
            if (form.button(b)->isEnabled())
                on << QString::fromLatin1(b);
        return on;
    }
    int liveChildren(TMainForm &form)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.findChildren<ChildWindow *>().size();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        Folders f = folders();
        QVERIFY(f.createMissing());
        m_script = {};
        Dialogs::install(&m_script);
    }
    void cleanup()
    {
        Dialogs::install(nullptr);
        m_dir.reset();
    }

    void startsWithoutTournament()
    {
        auto form = makeForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(form->button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(form->button("OeffnenBTN")->isEnabled());
        QVERIFY(form->button("EndeBTN")->isEnabled());
        QVERIFY(!form->button("SchliessenBTN")->isEnabled());
        QCOMPARE(enabledFunctionButtons(*form), QStringList{});
        QCOMPARE(form->led()->color(), Led::kGrey);
        QVERIFY(!form->findChild<QMenu *>("Netzwerk1")->isEnabled());
        QVERIFY(!form->link().timer()->isActive());
        // The first start copied the shipped configuration database.
        QVERIFY(QFile::exists(folders().config + "Korvane.cfg"));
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
    void openingEnablesButtons()
    {
        QFETCH(int, archers);
        QFETCH(QStringList, enabled);
        const QString path = makeTournament("Frühjahrsturnier", archers);
        auto form = makeForm();
        m_script.answers << path;
        form->FileOpen1Execute();
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane - Frühjahrsturnier"));
        QCOMPARE(enabledFunctionButtons(*form), enabled);
        QVERIFY(!form->button("OeffnenBTN")->isEnabled());
        QVERIFY(form->button("SchliessenBTN")->isEnabled());
        QCOMPARE(form->button("TurnierNeuBTN")->text(), QStringLiteral("Turniereinstellungen"));
        QCOMPARE(form->button("TurnierNeuBTN")->toolTip(), QStringLiteral("Einstellungen"));
        QVERIFY(form->link().timer()->isActive());
        // The settings window comes up first, with the tournament's caption.
        ChildWindow *settings = form->childWindow(ChildKind::Einstellungen);
        QVERIFY(settings);
        QCOMPARE(settings->caption(), QStringLiteral("Turniereinstellungen"));

        form->SchliessenBTNClick();
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(enabledFunctionButtons(*form), QStringList{});
        QVERIFY(form->button("OeffnenBTN")->isEnabled());
        QCOMPARE(form->button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(!form->tournament());
        QVERIFY(!form->link().timer()->isActive());
        QCOMPARE(form->led()->color(), Led::kGrey);
        QCOMPARE(liveChildren(*form), 0);
    }

    void cancelledOpenLeavesNoTournament()
    {
        auto form = makeForm();
        m_script.answers << makeTournament("A", 1);
        form->FileOpen1Execute();
        QVERIFY(form->tournament());
        m_script.answers << QString(); // cancelled
        form->findChild<QAction *>("FileOpen1")->trigger();
        QVERIFY(!form->tournament());
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane"));
    }

    void badFileLeavesNoTournament()
    {
        const QString path = m_dir->filePath("kaputt.tm3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        auto form = makeForm();
        m_script.answers << path;
        form->FileOpen1Execute();
        QVERIFY(!form->tournament());
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane"));
        QVERIFY(form->button("OeffnenBTN")->isEnabled());
        QCOMPARE(m_script.shown.last().kind, Dialogs::Kind::Error);
        QVERIFY(m_script.shown.last().text.contains(path));
    }

    void childSwitchKeepsOneAndStoresSize()
    {
        auto form = makeForm();
        m_script.answers << makeTournament("A", 2);
        form->FileOpen1Execute();
        QCOMPARE(liveChildren(*form), 1);
        for (const char *b : kFunctionButtons) {
            QTest::mouseClick(form->button(b), Qt::LeftButton);
            QCOMPARE(liveChildren(*form), 1);
        }
        // The same button again: the window is closed and made anew.
        QPointer<ChildWindow> before = form->childWindow(ChildKind::Auswertung);
        QTest::mouseClick(form->button("AuswertungBTN"), Qt::LeftButton);
        QCOMPARE(liveChildren(*form), 1);
        QVERIFY(before.isNull());
        QVERIFY(form->childWindow(ChildKind::Auswertung));
        // Every window that closed wrote its state, a child window fills the work area.
        for (const char *key : {"Neu", "Anmeldung", "Gruppe", "Karten", "Punkte"})
            QCOMPARE(form->config().geometry(key).state, 2);
        // The results window pauses the discovery, the registration window runs it again.
        QTest::mouseClick(form->button("ErgebnisBTN"), Qt::LeftButton);
        QVERIFY(!form->link().timer()->isActive());
        QTest::mouseClick(form->button("AnmeldungBTN"), Qt::LeftButton);
        QVERIFY(form->link().timer()->isActive());
    }

    void commandLineFileOpensAtStart()
    {
        const QString path = makeTournament("Herbstturnier", 1);
        auto form = std::make_unique<TMainForm>(folders());
        QVERIFY(form->openConfig(nullptr));
        form->setPendingFile(path);
        form->show();
        QTRY_VERIFY(form->tournament());
        QCOMPARE(form->windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        QVERIFY(form->childWindow(ChildKind::Einstellungen));
        QVERIFY(form->link().timer()->isActive());
    }

    void commandLineMissingFileIsIgnored()
    {
        auto form = std::make_unique<TMainForm>(folders());
        QVERIFY(form->openConfig(nullptr));
        form->setPendingFile(m_dir->filePath("gibtsnicht.tm3"));
        form->show();
        QTest::qWait(20);
        QVERIFY(!form->tournament());
        QVERIFY(m_script.shown.isEmpty());
    }

    void sizeSavedAndRestored()
    {
        {
            auto form = makeForm();
            form->resize(1000, 650);
            form->close();
        }
        {
            auto form = makeForm();
            QCOMPARE(form->size(), QSize(1000, 650));
            form->showMaximized();
            form->close();
        }
        ConfigDb cfg;
        cfg.open(folders().config + "Korvane.cfg");
        const WindowGeometry g = cfg.geometry("Main");
        QCOMPARE(g.state, 2);
        QCOMPARE(*g.width, 1000); // the last normal size stays
        QCOMPARE(cfg.fontSize(), 10);
    }

    void leastSizeAndEndeButton()
    {
        auto form = makeForm();
        form->resize(600, 300);
        QCOMPARE(form->size(), QSize(800, 489));
        form->resize(900, 700);
        QPushButton *ende = form->button("EndeBTN");
        QCOMPARE(ende->y(), 700 - 150);
        // At the least size it stays clear of the network light and inside the panel.
        form->resize(800, 489);
        QVERIFY(ende->y() > form->led()->geometry().bottom());
        QVERIFY(ende->geometry().bottom() < ende->parentWidget()->height());
    }

    void aboutShowsVersion()
    {
        auto form = makeForm();
        auto *about = form->findChild<TAboutBox *>();
        QVERIFY(about);
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, about, &QDialog::accept);
            form->findChild<QAction *>("HelpAbout1")->trigger();
            QCOMPARE(about->findChild<QLabel *>("Version")->text(), QStringLiteral("Ver. 2.2.20"));
        }
    }

    void brokenConfigIsReported()
    {
        QFile f(folders().config + "Korvane.cfg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kaputt");
        f.close();
        TMainForm form(folders());
        QString error;
        QVERIFY(!form.openConfig(&error));
        QVERIFY2(error.contains("Korvane.cfg"), qPrintable(error));
    }

    void secondInstanceIsRefused()
    {
        SingleInstance first(QStringLiteral("Korvane"));
        QVERIFY(first.acquire());
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(Startup::runKorvane(*app, {"Korvane"}), 1);
        QCOMPARE(m_script.shown.size(), 1);
        QCOMPARE(m_script.shown.first().text, QStringLiteral("Korvane läuft bereits!"));
        QCOMPARE(m_script.shown.first().kind, Dialogs::Kind::Warning);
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir->path());
        env.insert("TMPDIR", m_dir->path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DOCUMENTS_DIR");
        QProcess korvane;
        korvane.setProcessEnvironment(env);
        korvane.start(TestSupport::binFolder() + "/Korvane", {});
        QVERIFY(korvane.waitForStarted());
        const QString cfgPath = m_dir->filePath(".config/Korvane/Korvane.cfg");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cfgPath), 10000);
        QTest::qWait(300);
        ::kill(pid_t(korvane.processId()), signal);
        QVERIFY(korvane.waitForFinished(10000));
        QCOMPARE(korvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvane.exitCode(), 0);
        ConfigDb cfg;
        cfg.open(cfgPath);
        QCOMPARE(cfg.fontSize(), 10);
        QVERIFY(cfg.geometry("Main").width.has_value());
    }

    void germanStandardButtons()
    {
        Startup::installGermanTranslation(
            *qobject_cast<QApplication *>(QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, "t", "t", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Nein"));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
