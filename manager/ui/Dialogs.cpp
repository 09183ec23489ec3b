/*
 * Puts the message boxes and file dialogs behind one switch: scripted() is asked first, and a real
 * Qt dialog opens only when no script is installed. The plain boxes share box(), while choice()
 * and the file functions turn a scripted answer into their own result. The script pointer is
 * global and has no lock, so install() belongs on the thread that shows the dialogs.
 */
#include "manager/ui/Dialogs.h"

#include "manager/store/OutputGuard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace Dialogs {
namespace {

Script *g_script = nullptr;

// Has three outcomes: nullopt means no script, so the caller opens the real dialog; an invalid
// QVariant means the script has run out of answers, so the caller takes its default or cancels;
// otherwise it is the front answer, which is removed from the list.
std::optional<QVariant> scripted(Kind kind, const QString &title, const QString &text,
                                 const QStringList &buttons = {})
{
    if (!g_script)
        return std::nullopt;
    g_script->shown << Shown{kind, title, text, buttons};
    if (g_script->answers.isEmpty())
        return QVariant();
    return g_script->answers.takeFirst();
}

QMessageBox::StandardButton box(QWidget *parent, Kind kind, QMessageBox::Icon icon,
                                const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    if (auto answer = scripted(kind, title, text)) {
        if (answer->isValid())
            return QMessageBox::StandardButton(answer->toInt());
        return defaultButton;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Information, QMessageBox::Information, title, text, QMessageBox::Ok,
               QMessageBox::Ok);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Warning, QMessageBox::Warning, title, text, QMessageBox::Ok,
               QMessageBox::Ok);
}

QMessageBox::StandardButton error(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Error, QMessageBox::Critical, title, text, QMessageBox::Ok,
               QMessageBox::Ok);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton)
{
    return box(parent, Kind::Question, QMessageBox::Question, title, text,
               QMessageBox::Yes | QMessageBox::No, defaultButton);
}

int choice(QWidget *parent, const QString &title, const QString &text, const QStringList &answers,
           int defaultChoice)
{
    if (auto answer = scripted(Kind::Choice, title, text, answers)) {
        if (!answer->isValid())
            return defaultChoice;
        // A text is looked up among the buttons, anything else is taken as the index. With the
        // answers Ja and Nein, the text Nein gives 1, while an unknown text or the number 5 ends
        // as -1, like a cancelled box.
        const int chosen = answer->typeId() == QMetaType::QString
                               ? int(answers.indexOf(answer->toString()))
                               : answer->toInt();
        return chosen >= 0 && chosen < answers.size() ? chosen : -1;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // Filled in the order of `answers`, so a button's position here is the index to return.
    QList<QAbstractButton *> buttons;
    for (const QString &answer : answers)
        buttons << box.addButton(answer, QMessageBox::AcceptRole);
    // Cancel stays out of the list, so clicking it or pressing Escape makes indexOf() below give
    // -1.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    if (defaultChoice >= 0 && defaultChoice < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(defaultChoice)));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                     const QString &filter)
{
    // An invalid QVariant turns into an empty string, which reads as cancelled.
    if (auto answer = scripted(Kind::OpenFile, title, folder))
        return answer->toString();
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &proposedPath,
                     const QString &filter, const QString &defaultSuffix)
{
    if (auto answer = scripted(Kind::SaveFile, title, proposedPath)) {
        // The answer stands for what was typed; the dialog would have added the suffix.
        const QString typed = answer->toString();
        // With the default suffix csv, liste becomes liste.csv and liste.txt stays. Whatever
        // follows the last dot counts as a suffix, so runde.2 is left alone too.
        if (typed.isEmpty() || defaultSuffix.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
            return typed;
        return typed + QLatin1Char('.') + defaultSuffix;
    }
    // The dialog adds the suffix before it checks for an existing file, so replacing a file
    // is always asked about under the name that will be written.
    QFileDialog dialog(parent, title, QFileInfo(proposedPath).path(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString saveOutputFileName(QWidget *parent, const QString &title, const QString &proposedPath,
                           const QString &filter, const QString &defaultSuffix,
                           const QString &tournamentPath)
{
    const QString path = saveFileName(parent, title, proposedPath, filter, defaultSuffix);
    if (path.isEmpty())
        return {};
    // Checked after the dialog has closed, so a replacement the user has just agreed to can still
    // be refused. The caller sees the same empty path as for a cancel.
    if (const QString refused = OutputGuard::problem(path, tournamentPath); !refused.isEmpty()) {
        error(parent, title, refused);
        return {};
    }
    return path;
}

void install(Script *script)
{
    // The pointer is kept, not a copy: the script must live until install() is called with nullptr
    // or another script.
    g_script = script;
}

} // namespace Dialogs
