/*
 * Adds the import and export entries to a menu and carries them out on the session's open
 * tournament. Both actions follow the same path: fetch the tournament, let the user pick a file,
 * report that file to the session, and show the outcome in the status text. Without an open
 * tournament they do nothing.
 */
#include "manager/main/SpreadsheetMenu.h"

#include "manager/core/export/ResultsExport.h"
#include "manager/core/registration/StationSender.h"
#include "manager/registration/ImportRegistrations.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/MainServices.h"

#include <QAction>
#include <QDir>
#include <QMenu>

SpreadsheetMenu::SpreadsheetMenu(Session &session, MainServices &services, QWidget *window,
                                 QMenu *menu)
    : QObject(window), m_session(session), m_services(services), m_window(window)
{
    m_import = menu->addAction(QStringLiteral("Anmeldungen &importieren..."));
    m_import->setObjectName(QStringLiteral("ImportItem"));
    m_import->setStatusTip(QStringLiteral("Anmeldungen aus einer Tabelle (CSV) übernehmen"));
    connect(m_import, &QAction::triggered, this, &SpreadsheetMenu::importRegistrations);
    m_export = menu->addAction(QStringLiteral("Ergebnisse &exportieren..."));
    m_export->setObjectName(QStringLiteral("ExportItem"));
    m_export->setStatusTip(QStringLiteral("Ergebnisse aller Schützen als Tabelle (CSV) speichern"));
    connect(m_export, &QAction::triggered, this, &SpreadsheetMenu::exportResults);
    // Both entries start disabled and stay so until the owner calls setEnabled().
    setEnabled(false, false);
}

void SpreadsheetMenu::setEnabled(bool import, bool exportResults)
{
    m_import->setEnabled(import);
    m_export->setEnabled(exportResults);
}

void SpreadsheetMenu::importRegistrations()
{
    TournamentFile *tournament = m_session.tournament();
    if (!tournament)
        return;
    LinkSender station(m_session.link());
    QString chosen;
    const QList<Archer> added =
        ImportRegistrations::run(m_window, *tournament, m_session.config(), station,
                                 m_session.dialogFolder(DialogFolders::Kind::Import), &chosen);
    // Comes before the test for an empty list, so the session is told of the file even when
    // nothing was imported from it.
    m_session.fileChosen(DialogFolders::Kind::Import, chosen);
    // Nothing added means no status text, whether the user cancelled or no registration was taken
    // over.
    if (added.isEmpty())
        return;
    m_services.showStatusText(added.size() == 1
                                  ? QStringLiteral("1 Anmeldung importiert.")
                                  : QStringLiteral("%1 Anmeldungen importiert.").arg(added.size()));
}

void SpreadsheetMenu::exportResults()
{
    TournamentFile *tournament = m_session.tournament();
    if (!tournament)
        return;
    // Set before the try block: if reading the settings throws, the assignment there does not
    // happen and this name remains.
    QString name = m_session.tournamentName();
    try {
        name = tournament->settings().name;
    } catch (const StoreError &) {
        // The name it was opened with will do for a proposal.
    }
    // The proposal joins the session's folder for CSV files with a file name made from the
    // tournament's name.
    const QString path =
        Dialogs::saveOutputFileName(m_window, ResultsExport::kTitle,
                                    QDir(m_session.dialogFolder(DialogFolders::Kind::Csv))
                                        .filePath(ResultsExport::proposedFileName(name)),
                                    QStringLiteral("Tabellen (*.csv);;Alle Dateien (*)"),
                                    QStringLiteral("csv"), tournament->path());
    if (path.isEmpty())
        return;
    // Reported before writing, so the choice reaches the session even if the export then fails.
    m_session.fileChosen(DialogFolders::Kind::Csv, path);
    QString error;
    if (!ResultsExport::write(*tournament, path, &error)) {
        Dialogs::error(m_window, ResultsExport::kTitle, error);
        // Leaves before the status text, which would otherwise report a failed export as saved.
        return;
    }
    m_services.showStatusText(QStringLiteral("Ergebnisse gespeichert: %1").arg(path));
}
