#include "manager/registration/ImportRegistrations.h"

#include "manager/core/registration/RegistrationImport.h"
#include "manager/core/registration/StationSender.h"
#include "manager/registration/ImportPreviewDialog.h"
#include "manager/store/StoreError.h"
#include "manager/ui/Dialogs.h"

namespace ImportRegistrations {

QList<Archer> run(QWidget *parent, TournamentFile &tournament, ConfigDb &config,
                  StationSender &station, const QString &folder, QString *chosenPath)
{
    const QString path = Dialogs::openFileName(
        parent, kTitle, folder, QStringLiteral("Tabellen (*.csv *.txt);;Alle Dateien (*)"));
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
        added = RegistrationImport::write(tournament, config, preview.rows);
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
