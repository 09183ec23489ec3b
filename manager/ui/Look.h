#pragma once

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

// The manager's shared look: fonts, hints and the teal header bar of the function windows.
namespace Look {
QFont arial(int pixels, bool bold = false);
// A hint "short|long": the short part is the tool tip, the long part goes to the status bar.
// A hint without a bar shows the same text in both.
void setHint(QWidget *widget, const QString &hint);
void setHint(QAction *action, const QString &hint);
// The same hint with a key named after its short part: "Neues Turnier (F2)|Neues Turnier
// erstellen".
QString withKey(const QString &hint, const QString &keyName);
// Gives `button` keys that click it from anywhere in its window whenever a click could (the
// button shown and enabled), and names the key in its tool tip ("Drucken (Strg+P)").
void addKey(QAbstractButton *button, const QList<QKeySequence> &keys, const QString &keyName);
// The key of the print desks' "Drucken".
inline const QKeySequence kPrintKey{Qt::CTRL | Qt::Key_P};
inline const QString kPrintKeyName = QStringLiteral("Strg+P");
// The teal header bar (objectName "Panel1") at the top of a function window.
QLabel *makeHeader(QWidget *parent, const QString &text);
} // namespace Look
