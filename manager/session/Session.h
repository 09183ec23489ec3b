#pragma once

#include "manager/session/DialogFolders.h"
#include "manager/session/GroupUndo.h"
#include "manager/store/ConfigDb.h"
#include "manager/store/Folders.h"
#include "manager/store/Records.h"
#include "manager/store/TournamentChange.h"

#include <QObject>
#include <QString>
#include <memory>

class StationLink;
class TournamentBackup;
class TournamentFile;

// What the manager has open: the configuration database, at most one tournament file, the
// station link that works on it and its backups. Opening, making and closing a tournament go
// through here, and the signals tell the windows what happened; the session itself shows
// nothing. A session without a main window (the command line, a test) works the same.
//
// Operations that fail throw StoreError with a German text; the caller shows it. Failures the
// link meets on its own come as storeFailed().
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(const Folders &folders, QObject *parent = nullptr);
    ~Session() override;

    // Copies the shipped "Korvane.cfg" into the config folder when it is missing and opens it.
    // On failure returns false with a German text naming the file and the reason.
    bool openConfig(QString *error);

    const Folders &folders() const { return m_folders; }
    // The template of a new tournament file, beside the program.
    QString templatePath() const;
    ConfigDb &config() { return m_config; }
    StationLink &link() { return *m_link; }
    TournamentBackup &backup() { return *m_backup; }
    // The groups before the last "Gruppen bilden…"; emptied when the tournament closes or its
    // settings are saved (the course may have changed).
    GroupUndo &groupUndo() { return m_groupUndo; }

    TournamentFile *tournament() const { return m_tournament.get(); }
    bool isOpen() const { return m_tournament != nullptr; }
    // The tournament's name as it was when the tournament was opened or made.
    QString tournamentName() const { return m_name; }
    // Registered archers of the open tournament; 0 without one. A failed read is reported by
    // storeFailed() and counts as none.
    int archerCount();
    bool isTransferRunning() const;

    // Closes the open tournament, then opens `path` and starts the station discovery.
    void open(const QString &path);
    // Makes `path` from the template with `settings` in it, replacing an existing file only
    // once the new one is complete; with `asDefaults` the settings also become the defaults of
    // new tournaments (both or neither). Then the new file is the open tournament, and the
    // station is looked for anew.
    void createTournament(const QString &path, const TournamentSettings &settings, bool asDefaults);
    // Writes the open tournament's settings; archers in groups the course no longer has lose
    // their group; with `asDefaults` the defaults are written too and a connected station is
    // told the name. All of it or nothing. Then the station is looked for anew, so that it gets
    // the whole list again.
    void saveSettings(const TournamentSettings &settings, bool asDefaults);
    // Closes the tournament: first the windows (aboutToClose), then the link and the file.
    void close();

    // The folder a file dialog of `kind` starts in, and the file chosen in it (see DialogFolders).
    QString dialogFolder(DialogFolders::Kind kind) const;
    void fileChosen(DialogFolders::Kind kind, const QString &path);

signals:
    // The tournament is about to close; windows working on it close now.
    void aboutToClose();
    void tournamentOpened();
    void tournamentClosed();
    // The open tournament's settings were saved.
    void settingsSaved();
    // A write into the open tournament was committed (by a window, the link, an import …):
    // what it changed.
    void changed(TournamentChanges what);
    // The list of archers goes out to the station (true) or has gone (false).
    void transferRunningChanged(bool running);
    // Reading or writing a file failed outside of a call; the text is for an error box.
    void storeFailed(const QString &message);
    // A backup could not be made; German text for the status bar, once per run of failures.
    void backupFailed(const QString &message);

private:
    void adopt(std::unique_ptr<TournamentFile> file);

    Folders m_folders;
    ConfigDb m_config;
    std::unique_ptr<TournamentFile> m_tournament;
    QString m_name;
    StationLink *m_link;
    TournamentBackup *m_backup;
    DialogFolders m_dialogFolders;
    GroupUndo m_groupUndo;
};
