#pragma once

#include "manager/update/UpdateChecker.h"
#include "manager/update/UpdateDownloader.h"
#include "manager/update/UpdateHttp.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;
class QWidget;
class TUpdateFRM;
class UpdateStarter;

// The online update as the main window offers it: the silent check at start-up, "Nach Updates
// suchen...", the menu "Update vorhanden" with "Update starten", the download in TUpdateFRM and
// the hand-over of the verified setup file to the installer, after which the main window closes.
// Everything runs on the event loop; the main window is never blocked by a transfer.
class OnlineUpdate : public QObject {
    Q_OBJECT
public:
    // `updateMenu` is "Update vorhanden": visible exactly while a newer build is known.
    OnlineUpdate(QWidget *mainWindow, QMenu *updateMenu);
    ~OnlineUpdate() override;

    // When the main window is first shown. Shows nothing; it only sets "Update vorhanden".
    void startupCheck();
    void NachUpdatessuchen1Click();
    void Updatestarten1Click();

    bool updateAvailable() const { return m_updateAvailable; }
    bool isChecking() const { return m_checker.isRunning(); }
    TUpdateFRM *progressWindow() const { return m_progress.get(); }

    // For tests: an installer that records instead of installing, and shorter time-outs.
    void setStarter(std::unique_ptr<UpdateStarter> starter);
    void setTimeouts(UpdateHttp::Timeouts startup, UpdateHttp::Timeouts menu);

private:
    void checkFinished(const UpdateChecker::Result &result);
    void download();
    void downloadSizeKnown(qint64 size);
    void downloadFinished(const UpdateDownloader::Result &result);
    void setUpdateAvailable(bool available);
    void closeProgress();

    QPointer<QWidget> m_mainWindow;
    QPointer<QMenu> m_updateMenu;
    std::unique_ptr<TUpdateFRM> m_progress;
    std::unique_ptr<UpdateStarter> m_starter;
    UpdateChecker m_checker;
    UpdateDownloader m_downloader;
    UpdateHttp::Timeouts m_startupTimeouts = UpdateHttp::kStartupCheck;
    UpdateHttp::Timeouts m_menuTimeouts = UpdateHttp::kMenu;
    bool m_menuCheck = false; // whether the running check answers the menu
    bool m_updateAvailable = false;
};
