#pragma once

#include <QHash>
#include <QString>

// Where the manager's file dialogs start, per kind of file: in the folder a file of that kind was
// last chosen in during this run of the program, else beside the open tournament, else in the
// data folder. Nothing of it is kept beyond the run.
class DialogFolders {
public:
    enum class Kind {
        Pdf,    // printed lists and score cards as PDF files
        Csv,    // results written as a table
        Import, // registrations read from a table
    };

    // The folder a dialog of `kind` starts in, without a trailing separator. `tournamentPath` is
    // the open tournament's file (empty without one); `dataFolder` the last resort.
    QString folder(Kind kind, const QString &tournamentPath, const QString &dataFolder) const;
    // A file of `kind` was chosen at `path`; an empty path (a cancelled dialog) changes nothing.
    void chosen(Kind kind, const QString &path);

private:
    QHash<Kind, QString> m_last;
};
