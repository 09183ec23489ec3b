#pragma once

#include "manager/ui/ChildKind.h"

#include <QWidget>

class MainServices;
class Session;

// Base of the manager's function windows: a borderless window that fills the main window's work
// area. It works on the session's open tournament and asks the main window only through
// MainServices, so it can also be made without one.
//
// Its steps: FormShow once when first shown, then FormActivate; FormActivate again each time
// the window becomes active again (the main window tells it, after a modal dialog or when the
// program gets the focus back) and FormDeactivate each time it stops being active, also when it
// closes. Closing saves its size into cfg and destroys it.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    ChildWindow(Session &session, ChildKind kind, MainServices &services,
                QWidget *parent = nullptr);
    ~ChildWindow() override;

    ChildKind kind() const { return m_kind; }
    Session &session() const { return m_session; }
    MainServices &services() const { return m_services; }
    QString caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }

    // Window state as stored in cfg: a child window always fills the work area (2, maximised).
    int windowStateCode() const { return 2; }

    // The main window became active (true) or lost its activation (false). Runs FormActivate or
    // FormDeactivate when the state changes; before the first show nothing runs.
    void setActive(bool active);
    bool isActiveChild() const { return m_active; }

    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}

signals:
    void closed(ChildWindow *window);

protected:
    // Runs before the size is saved when the window closes.
    virtual void FormClose() {}
    // Shows a store failure through the main window.
    void showError(const QString &text);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void saveGeometry();

    Session &m_session;
    MainServices &m_services;
    ChildKind m_kind;
    bool m_shownOnce = false;
    bool m_active = false;
    bool m_closing = false;
};
