#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box and file dialog of the manager goes through here, so that a test can answer
// them in advance instead of a person.
namespace Dialogs {

enum class Kind { Information, Warning, Error, Question, Choice, OpenFile, SaveFile };

struct Shown {
    Kind kind;
    QString title;
    QString text;        // message text, or the proposed file name of a file dialog
    QStringList buttons; // the named answers of a choice
};

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton error(QWidget *parent, const QString &title, const QString &text);
// Yes/No question; returns Yes or No.
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::No);

// A question whose answers are named on their buttons, with "Abbrechen" beside them: returns
// the index of the chosen answer, or -1 when none was chosen. Enter takes `defaultChoice`.
int choice(QWidget *parent, const QString &title, const QString &text, const QStringList &answers,
           int defaultChoice = 0);

// Open dialog: returns the chosen file or "" when cancelled.
QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                     const QString &filter);
// Save dialog that asks before replacing an existing file; "" when cancelled. A name typed
// without an extension gets `defaultSuffix` (without the dot), as the dialog shows it.
QString saveFileName(QWidget *parent, const QString &title, const QString &proposedPath,
                     const QString &filter, const QString &defaultSuffix = {});
// The save dialog of an export or a print: a file that must not be written (the open tournament
// `tournamentPath`, its journal, any tournament or configuration file) is refused with an error
// box, and the choice counts as cancelled.
QString saveOutputFileName(QWidget *parent, const QString &title, const QString &proposedPath,
                           const QString &filter, const QString &defaultSuffix,
                           const QString &tournamentPath);

// Test support. While a script is installed no dialog is shown: every call is recorded, and the
// answer is taken from the front of `answers` (a StandardButton for boxes, a button's text or
// index for a choice, a path for file dialogs); with no answer left, boxes and choices return
// their default and file dialogs are cancelled.
struct Script {
    QList<QVariant> answers;
    QList<Shown> shown;
};
void install(Script *script); // nullptr uninstalls

} // namespace Dialogs
