#pragma once

#include <QFont>
#include <QString>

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
// The teal header bar (objectName "Panel1") at the top of a function window.
QLabel *makeHeader(QWidget *parent, const QString &text);
} // namespace Look
