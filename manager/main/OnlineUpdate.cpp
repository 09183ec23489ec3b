/*
 * Runs the online update as a chain of signals: a check ends in checkFinished(), which sets the
 * menu and, for a check the user asked for, answers in a dialog. A download goes from the settings
 * through the downloader to the progress window, and once verified to the starter, after which the
 * main window closes. The calls that start a check or a transfer do not wait for its result. What
 * must survive until then is kept in members, above all m_menuCheck, which has to be set before
 * the check starts.
 */
#include "manager/main/OnlineUpdate.h"

#include "manager/main/TUpdateFRM.h"
#include "manager/main/Version.h"
#include "manager/ui/Dialogs.h"
#include "manager/update/UpdateSource.h"
#include "manager/update/UpdateStarter.h"

#include <QMenu>

namespace {
const QString kTitle = QStringLiteral("Update");
} // namespace

OnlineUpdate::OnlineUpdate(QWidget *mainWindow, QMenu *updateMenu)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_updateMenu(updateMenu),
      m_progress(std::make_unique<TUpdateFRM>(mainWindow)),
      m_starter(std::make_unique<SystemUpdateStarter>()), m_checker(Version::kBuildNumber)
{
    setObjectName(QStringLiteral("OnlineUpdate"));
    // Whatever an earlier run left of its download (the installer has read its file by now).
    UpdateDownloader::removeLeftovers();
    connect(&m_checker, &UpdateChecker::finished, this, &OnlineUpdate::checkFinished);
    connect(&m_downloader, &UpdateDownloader::sizeKnown, this, &OnlineUpdate::downloadSizeKnown);
    connect(&m_downloader, &UpdateDownloader::progress, m_progress.get(), &TUpdateFRM::HTTPWork);
    connect(&m_downloader, &UpdateDownloader::finished, this, &OnlineUpdate::downloadFinished);
    // Cancelling only asks the downloader to stop; the window is closed in downloadFinished().
    connect(m_progress.get(), &TUpdateFRM::cancelRequested, &m_downloader,
            &UpdateDownloader::cancel);
    setUpdateAvailable(false);
}

// Defined here because the header only forward-declares TUpdateFRM and UpdateStarter, and
// unique_ptr needs the complete types to delete them.
OnlineUpdate::~OnlineUpdate() = default;

// Must not be given null: downloadFinished() calls the starter without a check.
void OnlineUpdate::setStarter(std::unique_ptr<UpdateStarter> starter)
{
    m_starter = std::move(starter);
}

// The values are read when a check or download starts, so call this before starting one.
void OnlineUpdate::setTimeouts(UpdateHttp::Timeouts startup, UpdateHttp::Timeouts menu)
{
    m_startupTimeouts = startup;
    m_menuTimeouts = menu;
}

void OnlineUpdate::setUpdateAvailable(bool available)
{
    m_updateAvailable = available;
    // A menu in a menu bar is shown or hidden through its action; setVisible() on the QMenu itself
    // would pop it up.
    if (m_updateMenu)
        m_updateMenu->menuAction()->setVisible(available);
}

void OnlineUpdate::startupCheck()
{
    m_menuCheck = false;
    m_checker.check(UpdateSource::fromSettings(), m_startupTimeouts);
}

void OnlineUpdate::NachUpdatessuchen1Click()
{
    m_menuCheck = true;
    m_checker.check(UpdateSource::fromSettings(), m_menuTimeouts);
}

void OnlineUpdate::checkFinished(const UpdateChecker::Result &result)
{
    using Outcome = UpdateChecker::Outcome;
    // A failed check tells nothing about the server's builds: the menu stays as it was.
    if (result.outcome != Outcome::Failed)
        setUpdateAvailable(result.outcome == Outcome::Newer);
    // A start-up check ends here without a word. If it found a newer build, the menu is visible by
    // now.
    if (!m_menuCheck)
        return;
    switch (result.outcome) {
    case Outcome::Newer:
        // Any answer but Yes leaves the menu visible, so the download can still be started from
        // there later.
        if (Dialogs::question(m_mainWindow, kTitle,
                              QStringLiteral("Eine neuere Version von Korvane ist vorhanden!\r"
                                             "Onlineupdate jetzt starten? ")) == QMessageBox::Yes)
            download();
        break;
    case Outcome::Current:
        Dialogs::information(m_mainWindow, kTitle, QStringLiteral("Korvane ist aktuell"));
        break;
    case Outcome::Failed:
        Dialogs::warning(m_mainWindow, kTitle,
                         QStringLiteral("Die Suche nach Updates ist fehlgeschlagen: ") +
                             result.reason);
        break;
    }
}

void OnlineUpdate::Updatestarten1Click()
{
    download();
}

void OnlineUpdate::download()
{
    // Both the question after a check and the menu entry lead here; a second request during a
    // transfer is dropped.
    if (m_downloader.isRunning())
        return;
    const UpdateSource source = UpdateSource::fromSettings();
    QString problem = source.serverProblem();
    if (problem.isEmpty())
        problem = source.keyProblem(); // without the key no file could ever be trusted
    if (!problem.isEmpty()) {
        Dialogs::error(m_mainWindow, kTitle,
                       QStringLiteral("Das Update kann nicht geladen werden: ") + problem);
        return;
    }
    m_downloader.start(source.setupUrl(), source.key(), m_menuTimeouts);
}

// The window opens here and not in download(), so a transfer that ends before its size is known
// never shows it. That is why closeProgress() tests for visibility.
void OnlineUpdate::downloadSizeKnown(qint64 size)
{
    m_progress->prepare(size);
    m_progress->show(); // disables the main window
}

void OnlineUpdate::closeProgress()
{
    if (m_progress->isVisible())
        m_progress->close(); // enables the main window again
}

void OnlineUpdate::downloadFinished(const UpdateDownloader::Result &result)
{
    using Outcome = UpdateDownloader::Outcome;
    if (result.outcome == Outcome::Verified)
        m_progress->HTTPWorkEnd();
    // Comes before the switch because the main window is disabled while the progress window shows,
    // and it is the parent of the messages below.
    closeProgress();
    switch (result.outcome) {
    case Outcome::Verified: {
        const QString problem = m_starter->start(result.filePath);
        // The file is proven: the manager closes either way. A failed start is said first, with
        // the file's place, so that it can be installed by hand.
        if (!problem.isEmpty())
            Dialogs::error(m_mainWindow, kTitle, problem);
        if (m_mainWindow)
            m_mainWindow->close();
        break;
    }
    // The user's own choice needs no message; the menu stays visible for another try.
    case Outcome::Cancelled:
        break;
    case Outcome::HeadFailed:
    case Outcome::DownloadFailed:
        Dialogs::error(m_mainWindow, kTitle,
                       QStringLiteral("Das Update kann nicht geladen werden: ") + result.reason);
        break;
    case Outcome::VerificationFailed:
        Dialogs::error(m_mainWindow, kTitle,
                       QStringLiteral("Das heruntergeladene Update hat die Echtheitsprüfung "
                                      "nicht bestanden und wurde gelöscht. ") +
                           result.reason);
        break;
    }
}
