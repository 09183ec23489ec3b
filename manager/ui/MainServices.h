#pragma once

#include <QString>

class QWidget;

// What a function window may ask of the main window around it, and nothing more: the status
// bar's text and the error box. The windows get the session for everything else. A window made
// without a main window (a test, a tool) gets none(): no status bar, error boxes on their own.
class MainServices {
public:
    virtual ~MainServices() = default;

    // The text of the main window's status bar; an empty text clears it.
    virtual void showStatusText(const QString &text) = 0;
    // A failure the user must see, as an error box over `parent` (or the main window).
    virtual void showError(QWidget *parent, const QString &text) = 0;

    // Services without a main window.
    static MainServices &none();
};
