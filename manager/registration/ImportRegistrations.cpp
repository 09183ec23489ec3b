/*
 * Leads an import from the file dialog through the preview to the write, and then to the group
 * station. Nothing is written before the preview is accepted, and the station hears of the archers
 * only after write has returned them. Errors in the preview or the write arrive as exceptions, and
 * both a stop and an error end with an empty list.
 */
#include "manager/registration/ImportRegistrations.h"

#include "manager/core/registration/RegistrationImport.h"
#include "manager/core/registration/StationSender.h"
#include "manager/registration/ImportPreviewDialog.h"
#include "manager/store/StoreError.h"
#include "manager/ui/Dialogs.h"

#include <QProgressDialog>

namespace ImportRegistrations {

namespace {
// The window's turns between rows: often enough for "Abbrechen", seldom enough to cost little.
constexpr int kRowsPerStep = 50;
// An import expected to take less time than this shows no progress window.
constexpr int kShowProgressAfterMs = 300;
} // namespace

QList<Archer> run(QWidget *parent, TournamentFile &tournament, ConfigDb &config,
                  StationSender &station, const QString &folder, QString *chosenPath)
{
    const QString path = Dialogs::openFileName(
        parent, kTitle, folder, QStringLiteral("Tabellen (*.csv *.txt);;Alle Dateien (*)"));
    // Handed out before any check, so the caller also learns the path when the preview is declined
    // or the import fails.
    if (chosenPath)
        *chosenPath = path;
    if (path.isEmpty())
        return {};
    QList<Archer> added;
    try {
        const RegistrationImport::Preview preview =
            RegistrationImport::previewFile(path, tournament);
        ImportPreviewDialog dialog(path, preview, parent);
        if (dialog.exec() != QDialog::Accepted || preview.rows.isEmpty())
            return {};
        // A long import shows how far it is and can be stopped; stopped, nothing is written.
        QProgressDialog progress(QStringLiteral("Anmeldungen werden übernommen..."),
                                 QStringLiteral("Abbrechen"), 0, int(preview.rows.size()), parent);
        progress.setObjectName(QStringLiteral("ImportFortschritt"));
        progress.setWindowTitle(kTitle);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(kShowProgressAfterMs);
        added = RegistrationImport::write(tournament, config, preview.rows,
                                          [&progress](int done, int total) {
                                              // A modal progress dialog lets pending events
                                              // run when its value is set.
                                              if (done % kRowsPerStep == 0 || done == total)
                                                  progress.setValue(done);
                                              // Asked at every call, though the answer can change
                                              // only when setValue has let events run. With 120
                                              // rows that is at 50, 100 and 120.
                                              return !progress.wasCanceled();
                                          });
    } catch (const RegistrationStore::Cancelled &) {
        // The user stopped the import himself, so no error box follows.
        return {};
    } catch (const StoreError &e) {
        Dialogs::error(parent, kTitle,
                       QStringLiteral("Es wurde nichts übernommen. %1").arg(e.message()));
        return {};
    }
    if (station.isConnected())
        for (const Archer &a : added)
            station.sendArcher(a.id, a.name, a.gruppeOrZero());
    return added;
}

} // namespace ImportRegistrations
