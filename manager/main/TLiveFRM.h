#pragma once

#include <QDialog>

#include "manager/main/LiveControl.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTableWidget;

// "Live-Ergebnisse im Netz": on or off, the address to open, its QR code to hold up or print,
// how many pages are open right now, and the links of the groups' scoring pages (each group's QR
// code at a click), which can be renewed when a link got into the wrong hands.
class TLiveFRM : public QDialog {
    Q_OBJECT
public:
    explicit TLiveFRM(LiveControl &live, QWidget *parent = nullptr);

private:
    void showState();
    void showLinks(const QList<LiveControl::GroupLink> &links);
    void showQr(int row);
    void renew();

    LiveControl &m_live;
    QCheckBox *m_ein;
    QLabel *m_adresse, *m_qr, *m_qrText, *m_zuschauer, *m_problem;
    QGroupBox *m_handy;
    QTableWidget *m_gruppen;
    QList<LiveControl::GroupLink> m_links;
};
