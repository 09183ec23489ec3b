#pragma once

#include "manager/core/csv/Csv.h"
#include "manager/core/registration/RegistrationStore.h"
#include "manager/store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>

class ConfigDb;
class TournamentFile;

// Registrations from a spreadsheet: what a file would add, what is wrong with it, and the
// import itself with the registration desk's rules.
namespace RegistrationImport {

struct Row {
    int line = 0; // where the row starts in the file
    RegistrationStore::Registration entry;
};

struct Problem {
    int line = 0; // 0: the file as a whole
    QString text;
    bool skipped = true; // false: the row is still added (a note, e.g. a name that is cut)
};

struct Preview {
    QList<Row> rows; // to be added, in file order
    QList<Problem> problems;
    int dataRows = 0; // rows of the file below its header: every one is added or refused
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    QChar separator = QLatin1Char(';');
};

// More registrations than any tournament has (the group station numbers archers up to this):
// a file with more data rows is refused as a whole, before its rows are read.
inline constexpr int kMostRows = 32000;

// What the file would add to a tournament with `settings` whose archers are `registered`.
// Columns are found by their header: Name (or Nachname and Vorname), Verein, Klasse, Bogen
// (or Bogenklasse), Tage (or Tag 1 and Tag 2). Every text is taken with its blanks tidied and
// capitalised as the desk capitalises a typed name and club; class and bow must be entries of
// the tournament's lists (compared without regard to case); a name already registered, or
// twice in the file, is added once.
Preview preview(const QByteArray &bytes, const TournamentSettings &settings,
                const QList<Archer> &registered);
// The same for a file on disk and the open tournament. Throws StoreError when the file cannot
// be read.
Preview previewFile(const QString &path, TournamentFile &tournament);

// Writes every row as the desk saves an archer (print marks, pool), all in one transaction.
// Returns the archers as stored. Throws StoreError; then nothing is written.
// `progress` is told as the rows are written and may stop the import (RegistrationStore::Cancelled
// is thrown, nothing is written).
QList<Archer> write(TournamentFile &tournament, ConfigDb &config, const QList<Row> &rows,
                    const RegistrationStore::Progress &progress = {});

// Rows of the file that are not added (each named among the problems, or all of them by a
// problem of the whole file).
int refusedRows(const Preview &preview);

// "Zeile 4: …" or, for the file as a whole, the text alone.
QString problemText(const Problem &problem);

} // namespace RegistrationImport
