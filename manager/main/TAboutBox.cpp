/*
 * Builds a small fixed-size modal box with an icon, the product name, the version and an OK
 * button. The widgets are children of the dialog, so Qt frees them with it. showEvent runs
 * whenever the box comes up: it writes the version text and centres the box over its parent's
 * window, so one instance can be shown again and again.
 */
#include "manager/main/TAboutBox.h"

#include "manager/main/Version.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48));

    auto *product = new QLabel(QStringLiteral("Korvane"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setBold(true);
    f.setItalic(true);
    product->setFont(f);
    product->setStyleSheet(QStringLiteral("color: #008000;"));

    // Only a first text: showEvent puts Version::aboutText() in its place, which is why this label
    // is kept as a member.
    m_version = new QLabel(Version::kLabel, this);
    m_version->setObjectName(QStringLiteral("Version"));
    auto *maker = new QLabel(QStringLiteral("Turnierverwaltung des Bogensportvereins"), this);
    maker->setObjectName(QStringLiteral("Copyright"));
    auto *comments = new QLabel(
        QStringLiteral("Anmeldung, Gruppen, Schießkarten und Ergebnisse für 3D-Bogenturniere"),
        this);
    comments->setObjectName(QStringLiteral("Comments"));
    comments->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(m_version, 1, 1);
    grid->addWidget(maker, 2, 1);
    grid->addWidget(comments, 3, 0, 1, 2);
    grid->addWidget(ok, 4, 0, 1, 2, Qt::AlignHCenter);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The design text plus the built-in build number, the same every time.
    m_version->setText(Version::aboutText());
    QDialog::showEvent(event);
    // A nested parent has coordinates relative to its own parent, so its top-level window is used.
    // With that window centred at (500, 400) and a box of 300 by 200, rect().center() is (149, 99)
    // and the box moves to (351, 301).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}
