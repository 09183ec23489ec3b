#pragma once

// A manager main window on fresh folders for window tests. Header-only, so only tests that link
// korvane_manager pull it in.

#include "manager/main/ChildWindow.h"
#include "manager/main/Dialogs.h"
#include "manager/main/TMainForm.h"
#include "manager/store/Folders.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class MainFormFixture {
public:
    // Program folder: the build's bin folder (templates); data and config in a temporary folder.
    MainFormFixture() : MainFormFixture(TestSupport::binFolder() + QStringLiteral("/")) {}
    explicit MainFormFixture(const QString &programFolder)
    {
        m_folders.program = programFolder;
        m_folders.data = m_dir.filePath(QStringLiteral("data")) + QStringLiteral("/");
        m_folders.config = m_dir.filePath(QStringLiteral("cfg")) + QStringLiteral("/");
        m_folders.createMissing();
        Dialogs::install(&script);
        form = std::make_unique<TMainForm>(m_folders);
        QString error;
        if (!form->openConfig(&error))
            qWarning("%s", qPrintable(error));
        form->show();
    }
    ~MainFormFixture()
    {
        form.reset();
        Dialogs::install(nullptr);
    }
    MainFormFixture(const MainFormFixture &) = delete;
    MainFormFixture &operator=(const MainFormFixture &) = delete;

    const Folders &folders() const { return m_folders; }
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

    // A tournament file in the data folder made from the template, with `settings` written.
    QString makeTournament(const QString &fileName, const TournamentSettings &settings,
                           const QList<Archer> &archers = {})
    {
        const QString path = m_folders.data + fileName;
        auto file = TournamentFile::createFromTemplate(
            TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
        file->saveSettings(settings);
        for (const Archer &a : archers)
            file->insertArcher(a);
        return path;
    }

    // Opens the file as "Turnier öffnen" does (it also shows the settings window).
    void openTournament(const QString &path)
    {
        form->setPendingFile(path);
        form->FileOpen1Execute();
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

    Dialogs::Script script;
    std::unique_ptr<TMainForm> form;

private:
    QTemporaryDir m_dir;
    Folders m_folders;
};
