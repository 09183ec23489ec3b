#pragma once

#include "manager/core/evaluation/TeamRanking.h"
#include "manager/core/results/ResultsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TournamentFile;

// "Ergebnisse exportieren...": every archer with his results as a spreadsheet file, for a club's
// web page or its own records. German spreadsheet programs open it as it is: ";" between the
// fields and UTF-8 with a byte order mark.
namespace ResultsExport {

inline const QString kTitle = QStringLiteral("Ergebnisse exportieren");

// The sheet's rows, the header first. Archers are sorted by class, bow and place; the place is
// the one a ranking of the archer's class and bow gives (1, 2, 2, 4, ranking keys computed from
// the stored points), empty for an archer without points, who comes last in his class and bow.
// Day values stand as stored (an empty day stays empty); day 2 is filled in two-day tournaments
// only.
//
// The numbers are taken at 64 bits, as the file stores them: a file another program wrote may
// hold values beyond 32 bits, which must come out as they are, never wrapped.
struct SheetRow {
    Archer archer; // texts, kills and body hits
    std::optional<qint64> gruppe;
    std::optional<qint64> punkte1;
    std::optional<qint64> punkte2;
};
QList<QStringList> sheet(QList<SheetRow> rows, int dauer);
// The same for the rows a results view reads.
QList<QStringList> sheet(const QList<ResultRow> &rows, int dauer);

// The file's bytes for the open tournament. Throws StoreError when it cannot be read.
QByteArray bytes(TournamentFile &tournament);

// Writes the sheet to `path`, complete or not at all (an existing file is replaced only by a
// complete new one). On failure returns false with one German line in `error`.
bool write(TournamentFile &tournament, const QString &path, QString *error);

// The command line's export: opens `tournament`, writes `csv`; the tournament file stays as it
// was. On failure returns false with one German line in `error`, and no file is left behind.
bool run(const QString &tournament, const QString &csv, QString *error);

// The team sheet: one row per team with its bow, place (empty for an incomplete team, which says
// "unvollständig"), club, sums and members, in the order of the team list.
QList<QStringList> teamSheet(const QList<TeamRanking::Team> &teams);
// The command line's team export, as `run` for the archers.
bool runTeams(const QString &tournament, const QString &csv, int teamSize, QString *error);

// The file name the window proposes: "Ergebnisse " + tournament name + ".csv".
QString proposedFileName(const QString &tournamentName);

} // namespace ResultsExport
