#pragma once

#include <QObject>

class MainServices;
class QAction;
class QMenu;
class QWidget;
class Session;

// The "Datei" menu's two spreadsheet entries: "Anmeldungen importieren..." brings registrations
// in from a club's spreadsheet, "Ergebnisse exportieren..." writes the results for one.
class SpreadsheetMenu : public QObject {
    Q_OBJECT
public:
    SpreadsheetMenu(Session &session, MainServices &services, QWidget *window, QMenu *menu);

    // Import goes with the registration desk, export with the results desk.
    void setEnabled(bool import, bool exportResults);

    void importRegistrations();
    void exportResults();

private:
    Session &m_session;
    MainServices &m_services;
    QWidget *m_window;
    QAction *m_import;
    QAction *m_export;
};
