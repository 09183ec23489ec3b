#pragma once

#include <QDialog>

class LiveControl;
class QCheckBox;
class QLabel;

// "Live-Ergebnisse im Netz": on or off, the address to open, its QR code to hold up or print,
// and how many pages are open right now.
class TLiveFRM : public QDialog {
    Q_OBJECT
public:
    explicit TLiveFRM(LiveControl &live, QWidget *parent = nullptr);

private:
    void showState();

    LiveControl &m_live;
    QCheckBox *m_ein;
    QLabel *m_adresse, *m_qr, *m_zuschauer, *m_problem;
};
