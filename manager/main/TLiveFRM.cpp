#include "manager/main/TLiveFRM.h"

#include "manager/main/LiveControl.h"
#include "manager/print/Barcode.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// Modules drawn this many pixels wide, with the quiet zone a reader needs around the code.
constexpr int kModulePixels = 6;
constexpr int kQuietModules = 4;

QPixmap qrPixmap(const QString &text)
{
    const QImage code = Print::Barcode::qrCode(text);
    if (code.isNull())
        return {};
    QImage framed(code.width() + 2 * kQuietModules, code.height() + 2 * kQuietModules,
                  QImage::Format_Mono);
    framed.setColorTable(code.colorTable());
    framed.fill(0);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            framed.setPixel(x + kQuietModules, y + kQuietModules, code.pixelIndex(x, y));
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
    m_zuschauer = new QLabel(this);
    m_zuschauer->setObjectName(QStringLiteral("ZuschauerLBL"));
    layout->addWidget(m_zuschauer);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("ProblemLBL"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #9c1c1c;"));
    layout->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_ein, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_live.isOn())
            m_live.setOn(on);
    });
    connect(&m_live, &LiveControl::stateChanged, this, &TLiveFRM::showState);
    showState();
}

void TLiveFRM::showState()
{
    const QSignalBlocker quiet(m_ein);
    m_ein->setChecked(m_live.isOn());
    const QString address = m_live.pageAddress();
    m_adresse->setVisible(!address.isEmpty());
    m_qr->setVisible(!address.isEmpty());
    m_zuschauer->setVisible(!address.isEmpty());
    if (!address.isEmpty()) {
        m_adresse->setText(address);
        m_qr->setPixmap(qrPixmap(address));
        m_zuschauer->setText(QStringLiteral("Geöffnete Seiten: %1").arg(m_live.viewers()));
    }
    m_problem->setText(m_live.problem());
    m_problem->setVisible(!m_live.problem().isEmpty());
    adjustSize();
}
