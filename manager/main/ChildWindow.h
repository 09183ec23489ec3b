#pragma once

#include "manager/main/ChildKind.h"

#include <QWidget>

class TMainForm;

// Base of the manager's function windows: a borderless window that fills the main window's work
// area. It saves its size into cfg when it closes and then destroys itself; the main window
// forgets it at once. Subclasses load their data in FormShow/FormActivate.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    ChildWindow(TMainForm *mainForm, ChildKind kind);
    ~ChildWindow() override;

    ChildKind kind() const { return m_kind; }
    TMainForm *mainForm() const { return m_main; }
    QString caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }

    // Window state as stored in cfg: a child window always fills the work area (2, maximised).
    int windowStateCode() const { return 2; }

    // Called once after the window is shown, then once after it is activated.
    virtual void FormShow() {}
    virtual void FormActivate() {}

signals:
    void closed(ChildWindow *window);

protected:
    // Runs before the size is saved when the window closes.
    virtual void FormClose() {}
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TMainForm *m_main;
    ChildKind m_kind;
    bool m_shownOnce = false;
    bool m_closing = false;
};
