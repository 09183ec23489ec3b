#pragma once

// The manager on fresh folders for window tests and benchmarks: a session with its configuration
// open and, unless asked otherwise, a main window on it. Header-only, so only programs that link
// korvane_manager pull it in.

#include "manager/main/TMainForm.h"
#include "manager/session/Session.h"
#include "manager/store/Folders.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/ChildWindow.h"
#include "manager/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class MainFormFixture {
public:
    struct Options {
        QString programFolder;     // templates; empty: the folder of the built programs
        bool mainWindow = true;    // false: the session alone
        bool answerDialogs = true; // false: whoever runs the program answers them
    };

    MainFormFixture() : MainFormFixture(Options{}) {}
    explicit MainFormFixture(const QString &programFolder)
        : MainFormFixture(Options{programFolder, true, true})
    {
    }
    explicit MainFormFixture(const Options &options)
        : m_answerDialogs(options.answerDialogs), m_mainWindow(options.mainWindow)
    {
        m_folders.program = options.programFolder.isEmpty()
                                ? TestSupport::binFolder() + QStringLiteral("/")
                                : options.programFolder;
        m_folders.data = m_dir.filePath(QStringLiteral("data")) + QStringLiteral("/");
        m_folders.config = m_dir.filePath(QStringLiteral("cfg")) + QStringLiteral("/");
        m_folders.createMissing();
        if (m_answerDialogs)
            Dialogs::install(&script);
        start();
    }
    ~MainFormFixture()
    {
        form.reset();
        session.reset();
        if (m_answerDialogs)
            Dialogs::install(nullptr);
    }
    MainFormFixture(const MainFormFixture &) = delete;
    MainFormFixture &operator=(const MainFormFixture &) = delete;

    // Ends the program (the main window closes as by the user) and starts it again on the same
    // folders.
    void restart()
    {
        if (form)
            form->close();
        form.reset();
        session.reset();
        start();
    }

    const Folders &folders() const { return m_folders; }
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

    // A tournament file in the data folder made from the template, with `settings` written.
    QString makeTournament(const QString &fileName, const TournamentSettings &settings,
                           const QList<Archer> &archers = {})
    {
        const QString path = m_folders.data + fileName;
        auto file = TournamentFile::createFromTemplate(
            m_folders.program + QStringLiteral("Korvane.abs"), path);
        file->saveSettings(settings);
        file->db().transaction([&] {
            for (const Archer &a : archers)
                file->insertArcher(a);
        });
        return path;
    }

    // Opens the file as "Turnier öffnen" does (with a main window it also shows the settings
    // window).
    void openTournament(const QString &path)
    {
        if (!form) {
            session->open(path);
            return;
        }
        form->setPendingFile(path);
        form->FileOpen1Execute();
    }

    // Makes the main window the active window, as a user's click does.
    bool activate()
    {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // The names of the widgets that Tab reaches from `start`, `steps` presses on (a spin box or
    // combo box counts under its own name, not its inner editor's).
    static QStringList tabChain(QWidget *start, int steps)
    {
        start->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            while (w && (w->objectName().isEmpty() || w->objectName().startsWith("qt_")))
                w = w->parentWidget();
            names << (w ? w->objectName() : QString());
        }
        return names;
    }

    // Lets closed windows go away.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    template <typename T> T *child(ChildKind kind) const
    {
        return qobject_cast<T *>(form->childWindow(kind));
    }

    template <typename T> T *find(const char *objectName) const
    {
        return form->findChild<T *>(QString::fromLatin1(objectName));
    }
    QPushButton *button(const char *objectName) const { return find<QPushButton>(objectName); }

    Dialogs::Script script;
    std::unique_ptr<Session> session;
    std::unique_ptr<TMainForm> form;

private:
    void start()
    {
        session = std::make_unique<Session>(m_folders);
        QString error;
        if (!session->openConfig(&error))
            qWarning("%s", qPrintable(error));
        if (m_mainWindow) {
            form = std::make_unique<TMainForm>(*session);
            form->show();
        }
    }

    QTemporaryDir m_dir;
    Folders m_folders;
    bool m_answerDialogs;
    bool m_mainWindow;
};
