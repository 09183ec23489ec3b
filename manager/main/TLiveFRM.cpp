/*
 * Shows the state of a LiveControl in a dialog and passes the user's wishes back to it. The check
 * box calls setOn, and stateChanged leads to showState, which reads the state anew from
 * LiveControl. Group links come from the two buttons and go through showLinks into m_links and the
 * table; selecting a row then leads to showQr, which draws the link. Row r of the table and
 * m_links[r] must be the same group, because showQr finds the link by row number. The LiveControl
 * is held by reference and must outlive the dialog.
 */
#include "manager/main/TLiveFRM.h"

#include "manager/main/LiveControl.h"
#include "manager/print/Barcode.h"
#include "manager/store/StoreError.h"
#include "manager/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Modules drawn this many pixels wide, with the quiet zone a reader needs around the code.
constexpr int kModulePixels = 6;
constexpr int kQuietModules = 4;

// Copies the code into a larger one-bit image with a border, then scales it up. A code 25 modules
// wide gives a frame of 25 + 2 * 4 = 33 modules and a pixmap of 33 * 6 = 198 pixels. If qrCode
// returns a null image, the result is a null pixmap.
QPixmap qrPixmap(const QString &text)
{
    const QImage code = Print::Barcode::qrCode(text);
    if (code.isNull())
        return {};
    QImage framed(code.width() + 2 * kQuietModules, code.height() + 2 * kQuietModules,
                  QImage::Format_Mono);
    // The loop below copies colour indices, not colours, so the frame needs the code's own colour
    // table. The border takes index 0.
    framed.setColorTable(code.colorTable());
    framed.fill(0);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            framed.setPixel(x + kQuietModules, y + kQuietModules, code.pixelIndex(x, y));
    // The fast transformation does not smooth, so the module edges stay sharp.
    return QPixmap::fromImage(
        framed.scaled(framed.size() * kModulePixels, Qt::KeepAspectRatio, Qt::FastTransformation));
}
} // namespace

TLiveFRM::TLiveFRM(LiveControl &live, QWidget *parent) : QDialog(parent), m_live(live)
{
    setObjectName(QStringLiteral("TLiveFRM"));
    setWindowTitle(QStringLiteral("Live-Ergebnisse im Netz"));
    auto *layout = new QVBoxLayout(this);
    m_ein = new QCheckBox(QStringLiteral("Live-Ergebnisse im Netz zeigen"), this);
    m_ein->setObjectName(QStringLiteral("EinCB"));
    layout->addWidget(m_ein);
    m_adresse = new QLabel(this);
    m_adresse->setObjectName(QStringLiteral("AdresseLBL"));
    m_adresse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = m_adresse->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_adresse->setFont(big);
    layout->addWidget(m_adresse);
    m_qr = new QLabel(this);
    m_qr->setObjectName(QStringLiteral("QrLBL"));
    m_qr->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qr);
    m_qrText = new QLabel(this);
    m_qrText->setObjectName(QStringLiteral("QrTextLBL"));
    m_qrText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrText);
    m_zuschauer = new QLabel(this);
    m_zuschauer->setObjectName(QStringLiteral("ZuschauerLBL"));
    layout->addWidget(m_zuschauer);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("ProblemLBL"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #9c1c1c;"));
    layout->addWidget(m_problem);

    m_handy = new QGroupBox(QStringLiteral("Erfassung per Handy"), this);
    m_handy->setObjectName(QStringLiteral("HandyGB"));
    auto *handy = new QVBoxLayout(m_handy);
    auto *hint = new QLabel(QStringLiteral("Jede Gruppe trägt ihre Punkte über den QR-Code ihrer "
                                           "Schießkarte ein. Hier stehen die Links aller Gruppen."),
                            m_handy);
    hint->setWordWrap(true);
    handy->addWidget(hint);
    auto *row = new QHBoxLayout;
    auto *zeigen = new QPushButton(QStringLiteral("Links der Gruppen zeigen"), m_handy);
    zeigen->setObjectName(QStringLiteral("LinksBTN"));
    auto *erneuern = new QPushButton(QStringLiteral("Zugänge erneuern"), m_handy);
    erneuern->setObjectName(QStringLiteral("ErneuernBTN"));
    row->addWidget(zeigen);
    row->addWidget(erneuern);
    row->addStretch();
    handy->addLayout(row);
    m_gruppen = new QTableWidget(0, 3, m_handy);
    m_gruppen->setObjectName(QStringLiteral("GruppenTBL"));
    m_gruppen->setHorizontalHeaderLabels(
        {QStringLiteral("Gruppe"), QStringLiteral("Tag"), QStringLiteral("Link")});
    m_gruppen->verticalHeader()->hide();
    m_gruppen->horizontalHeader()->setStretchLastSection(true);
    m_gruppen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gruppen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gruppen->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gruppen->setMinimumSize(520, 200);
    m_gruppen->hide();
    handy->addWidget(m_gruppen);
    layout->addWidget(m_handy);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A toggle that already agrees with LiveControl is ignored, so setOn is called only for a real
    // change.
    connect(m_ein, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_live.isOn())
            m_live.setOn(on);
    });
    connect(zeigen, &QPushButton::clicked, this, [this] {
        try {
            showLinks(m_live.groupLinks());
        } catch (const StoreError &e) {
            Dialogs::error(this, windowTitle(), e.message());
        }
    });
    connect(erneuern, &QPushButton::clicked, this, &TLiveFRM::renew);
    // Of the signal's four arguments only the first is taken, the new row, which is -1 when no
    // cell is current.
    connect(m_gruppen, &QTableWidget::currentCellChanged, this,
            [this](int current) { showQr(current); });
    connect(&m_live, &LiveControl::stateChanged, this, &TLiveFRM::showState);
    showState();
}

void TLiveFRM::showState()
{
    // setChecked would emit toggled. With the signal blocked, the box follows LiveControl without
    // the handler running in turn.
    const QSignalBlocker quiet(m_ein);
    m_ein->setChecked(m_live.isOn());
    const QString address = m_live.pageAddress();
    m_adresse->setVisible(!address.isEmpty());
    m_qr->setVisible(!address.isEmpty());
    m_zuschauer->setVisible(!address.isEmpty());
    m_qrText->setVisible(!address.isEmpty());
    m_handy->setVisible(!address.isEmpty());
    if (!address.isEmpty()) {
        m_adresse->setText(address);
        // A selected row gets its own code again, so a state change does not throw the user back
        // to the results' address. Without a selection currentRow() is -1.
        showQr(m_gruppen->currentRow());
        m_zuschauer->setText(QStringLiteral("Geöffnete Seiten: %1").arg(m_live.viewers()));
    } else if (m_gruppen->isVisibleTo(this)) {
        // Served again later, perhaps on another port: the links are asked for anew.
        showLinks({});
    }
    m_problem->setText(m_live.problem());
    m_problem->setVisible(!m_live.problem().isEmpty());
    adjustSize();
}

void TLiveFRM::showLinks(const QList<LiveControl::GroupLink> &links)
{
    // Stored before the table is touched: changing the rows can emit currentCellChanged and so
    // call showQr, which must already read the new list.
    m_links = links;
    m_gruppen->setRowCount(0);
    m_gruppen->setRowCount(int(links.size()));
    for (int r = 0; r < links.size(); ++r) {
        const LiveControl::GroupLink &l = links[r];
        m_gruppen->setItem(r, 0, new QTableWidgetItem(QString::number(l.gruppe)));
        m_gruppen->setItem(r, 1, new QTableWidgetItem(QString::number(l.tag)));
        m_gruppen->setItem(r, 2, new QTableWidgetItem(l.link));
    }
    m_gruppen->resizeColumnsToContents();
    m_gruppen->setVisible(!links.isEmpty());
    // Called outright, since currentCellChanged comes only when the current cell really changes.
    showQr(-1);
    adjustSize();
}

// The QR code shows the selected group's link, or the results' address without a selection.
void TLiveFRM::showQr(int row)
{
    // Both bounds matter: -1 means no selection, and a row beyond m_links also falls back to the
    // page address.
    if (row >= 0 && row < m_links.size()) {
        const LiveControl::GroupLink &l = m_links[row];
        m_qr->setPixmap(qrPixmap(l.link));
        m_qrText->setText(
            QStringLiteral("Gruppe %1, Tag %2: Punkte eintragen").arg(l.gruppe).arg(l.tag));
    } else {
        const QString address = m_live.pageAddress();
        m_qr->setPixmap(address.isEmpty() ? QPixmap() : qrPixmap(address));
        m_qrText->setText(QStringLiteral("Live-Ergebnisse"));
    }
}

void TLiveFRM::renew()
{
    if (Dialogs::question(this, QStringLiteral("Zugänge erneuern"),
                          QStringLiteral("Alle bisherigen Links der Gruppen und die QR-Codes der "
                                         "schon gedruckten Schießkarten gelten dann nicht mehr. "
                                         "Zugänge erneuern?")) != QMessageBox::Yes)
        return;
    try {
        // If renewGroupLinks throws, showLinks is not entered and the table keeps the list it had.
        // On success the new links appear even if the table was hidden before.
        showLinks(m_live.renewGroupLinks());
    } catch (const StoreError &e) {
        Dialogs::error(this, windowTitle(), e.message());
    }
}
