#include "manager/session/Session.h"

#include "manager/link/StationLink.h"
#include "manager/session/TournamentBackup.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "shared/TextCut.h"

#include <QFileInfo>

namespace {
// The reset record carries at most this much of the tournament's name.
constexpr int kResetNameLength = 255;
} // namespace

Session::Session(const Folders &folders, QObject *parent)
    : QObject(parent), m_folders(folders), m_link(new StationLink(this)),
      m_backup(new TournamentBackup(this))
{
    connect(m_link, &StationLink::transferRunningChanged, this, &Session::transferRunningChanged);
    connect(m_link, &StationLink::storeFailed, this, &Session::storeFailed);
    connect(m_backup, &TournamentBackup::backupFailed, this, &Session::backupFailed);
}

Session::~Session()
{
    // The link goes first: it must not touch the file on its way out.
    m_link->setTournament(nullptr);
    delete m_link;
    m_backup->stop();
    if (m_tournament)
        m_tournament->setChangeHandler({});
    m_tournament.reset();
    m_config.close();
}

bool Session::openConfig(QString *error)
{
    const QString target = m_folders.config + QStringLiteral("Korvane.cfg");
    if (!QFileInfo::exists(target))
        FileCopy(m_folders.program + QStringLiteral("Korvane.cfg"), target);
    try {
        m_config.open(target);
    } catch (const StoreError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

QString Session::templatePath() const
{
    return m_folders.program + QStringLiteral("Korvane.abs");
}

int Session::archerCount()
{
    if (!m_tournament)
        return 0;
    try {
        return m_tournament->archerCount();
    } catch (const StoreError &e) {
        emit storeFailed(e.message());
        return 0;
    }
}

bool Session::isTransferRunning() const
{
    return m_link->isTransferring();
}

void Session::adopt(std::unique_ptr<TournamentFile> file)
{
    m_tournament = std::move(file);
    try {
        m_name = m_tournament->settings().name;
    } catch (const StoreError &e) {
        m_name.clear();
        emit storeFailed(e.message());
    }
    m_tournament->setChangeHandler([this](TournamentChanges what) { emit changed(what); });
    m_link->setTournament(m_tournament.get());
    m_backup->start(m_tournament->path());
    emit tournamentOpened();
}

void Session::open(const QString &path)
{
    close();
    adopt(TournamentFile::open(path));
    m_link->startDiscovery();
}

void Session::createTournament(const QString &path, const TournamentSettings &settings,
                               bool asDefaults)
{
    if (isOpen())
        close();
    std::unique_ptr<TournamentFile> file;
    // The defaults are committed only once the new file stands in its place, so a failure on
    // the way leaves both files as they were.
    m_config.db().transaction([&] {
        file = TournamentFile::createFromTemplate(templatePath(), path, [&](TournamentFile &made) {
            made.saveSettings(settings);
            if (asDefaults)
                m_config.saveDefaults(settings);
        });
    });
    adopt(std::move(file));
    m_link->closeConnection();
    m_link->startDiscovery();
}

void Session::saveSettings(const TournamentSettings &settings, bool asDefaults)
{
    if (!m_tournament)
        throw StoreError(QStringLiteral("Es ist kein Turnier geöffnet."));
    // The tournament's row, the group cleanup and the defaults stand or fall together: the
    // defaults are committed inside the tournament's transaction.
    m_tournament->db().transaction([&] {
        m_tournament->saveSettings(settings);
        m_tournament->clearGroupsAbove(settings.anzZiele);
        if (asDefaults)
            m_config.db().transaction([&] { m_config.saveDefaults(settings); });
    });
    if (asDefaults)
        m_link->sendReset(TextCut::left(settings.name, kResetNameLength));
    // The course may have changed under the groups kept for "Rückgängig".
    m_groupUndo.clear();
    // The station is found again and gets the whole list anew.
    m_link->closeConnection();
    m_link->startDiscovery();
    emit settingsSaved();
}

void Session::close()
{
    emit aboutToClose();
    m_link->tournamentClosed();
    m_link->setTournament(nullptr);
    m_backup->stop();
    if (m_tournament)
        m_tournament->setChangeHandler({});
    m_tournament.reset();
    m_name.clear();
    m_groupUndo.clear();
    emit tournamentClosed();
}

QString Session::dialogFolder(DialogFolders::Kind kind) const
{
    return m_dialogFolders.folder(kind, m_tournament ? m_tournament->path() : QString(),
                                  m_folders.data);
}

void Session::fileChosen(DialogFolders::Kind kind, const QString &path)
{
    m_dialogFolders.chosen(kind, path);
}
