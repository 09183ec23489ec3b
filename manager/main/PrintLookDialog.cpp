/*
 * Edits the logo and footer line on a working copy and writes them to PrintLookStore on OK.
 * Choosing or removing a logo changes just m_logo and m_changed, then showLogo() redraws the
 * preview from them. accept() goes through keep(), which stores the logo first and the footer
 * second, and the dialog closes when both steps are done.
 */
#include "manager/main/PrintLookDialog.h"

#include "manager/core/printlook/PrintLook.h"
#include "manager/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Druckbild");
constexpr int kFooterLength = 200;
} // namespace

PrintLookDialog::PrintLookDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintLookDialog"));
    setWindowTitle(kTitle);
    m_logo = PrintLookStore::logoPath();

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("LogoVorschau"));
    m_preview->setFixedSize(180, 120);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    auto *choose = new QPushButton(QStringLiteral("Logo wählen..."), this);
    choose->setObjectName(QStringLiteral("LogoWaehlen"));
    connect(choose, &QPushButton::clicked, this, &PrintLookDialog::chooseLogo);
    m_remove = new QPushButton(QStringLiteral("Logo entfernen"), this);
    m_remove->setObjectName(QStringLiteral("LogoEntfernen"));
    connect(m_remove, &QPushButton::clicked, this, &PrintLookDialog::removeLogo);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(choose);
    logoButtons->addWidget(m_remove);
    logoButtons->addStretch(1);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_preview);
    logoRow->addLayout(logoButtons);

    m_footer = new QLineEdit(PrintLookStore::footerLine(), this);
    m_footer->setObjectName(QStringLiteral("Fusszeile"));
    // A stored line longer than this is cut when the dialog opens.
    m_footer->setMaxLength(kFooterLength);
    m_footer->setPlaceholderText(QStringLiteral("z. B. Wir danken unseren Sponsoren"));
    m_footer->setMinimumWidth(360);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Vereinslogo:"), logoRow);
    form->addRow(QStringLiteral("Fußzeile:"), m_footer);
    auto *note = new QLabel(QStringLiteral("Das Logo (PNG oder SVG) steht oben rechts auf jeder "
                                           "Ergebnisliste, die Fußzeile unten auf jeder Liste "
                                           "und auf den Schießkarten."),
                            this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so this reaches the override below and OK stores before it closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    showLogo();
}

// Tells three states apart: no path gives "kein Logo", a path whose image cannot be read gives
// "Logo fehlt", and otherwise the image is shown. In the second state the logo can still be
// removed, since the button depends on the path and not on the image.
void PrintLookDialog::showLogo()
{
    const QImage logo = m_logo.isEmpty() ? QImage() : PrintLookStore::readLogo(m_logo);
    if (logo.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(m_logo.isEmpty() ? QStringLiteral("kein Logo")
                                            : QStringLiteral("Logo fehlt"));
    } else {
        // The 8 pixels leave a margin inside the frame: of 180 x 120 the logo gets at most 172 x
        // 112. An 800 x 400 logo is limited by its width and becomes 172 x 86; a smaller one is
        // enlarged.
        m_preview->setPixmap(QPixmap::fromImage(logo).scaled(
            m_preview->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_remove->setEnabled(!m_logo.isEmpty());
}

void PrintLookDialog::chooseLogo()
{
    const QString path = Dialogs::openFileName(this, QStringLiteral("Vereinslogo wählen"),
                                               m_logo.isEmpty() ? QDir::homePath()
                                                                : QFileInfo(m_logo).absolutePath(),
                                               QStringLiteral("Bilder (*.png *.svg)"));
    if (path.isEmpty())
        return;
    // Tested before m_logo is touched, so a refused file leaves the earlier choice and its preview
    // in place.
    if (const QString problem = PrintLookStore::logoProblem(path); !problem.isEmpty()) {
        Dialogs::warning(this, kTitle, problem);
        return;
    }
    m_logo = path;
    m_changed = true;
    showLogo();
}

void PrintLookDialog::removeLogo()
{
    // Clears the working copy; the stored logo stays until keep() runs, so Cancel still leaves it
    // as it was.
    m_logo.clear();
    m_changed = true;
    showLogo();
}

bool PrintLookDialog::keep()
{
    // An untouched logo is not stored again, so the footer can be changed even when the logo's
    // file has gone missing.
    if (m_changed) {
        if (m_logo.isEmpty()) {
            PrintLookStore::removeLogo();
        } else {
            QString error;
            if (!PrintLookStore::setLogo(m_logo, &error)) {
                Dialogs::error(this, kTitle, error);
                // Leaves m_changed set and the footer unsaved, so the next OK tries both again.
                return false;
            }
        }
        m_changed = false;
    }
    PrintLookStore::setFooterLine(m_footer->text());
    return true;
}

void PrintLookDialog::accept()
{
    if (keep())
        QDialog::accept();
}
