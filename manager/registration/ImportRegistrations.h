#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>

class ConfigDb;
class QWidget;
class StationSender;
class TournamentFile;

// "Anmeldungen importieren...": a spreadsheet file chosen, its preview shown, the accepted rows
// written in one transaction and sent to a connected group station.
namespace ImportRegistrations {

inline const QString kTitle = QStringLiteral("Anmeldungen importieren");

// Returns the archers added; empty when the user cancelled or the import failed (which is told
// in an error box, with nothing written). The file dialog starts in `folder`; `chosenPath`, when
// given, receives the file the user chose (empty when cancelled).
QList<Archer> run(QWidget *parent, TournamentFile &tournament, ConfigDb &config,
                  StationSender &station, const QString &folder, QString *chosenPath = nullptr);

} // namespace ImportRegistrations
