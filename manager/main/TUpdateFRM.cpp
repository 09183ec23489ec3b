/*
 * Shows the progress of a download and lets the user ask for it to stop, without touching the
 * transfer itself. The calls go in order: prepare with the size, HTTPWork with running totals,
 * HTTPWorkEnd; m_size and m_unit, set in prepare, decide how HTTPWork scales the bar. Cancelling
 * goes out as a signal, from the button and from closing alike. Showing disables the main window
 * and the close event enables it again, so this window has to be closed, not merely hidden.
 */
#include "manager/main/TUpdateFRM.h"

#include "manager/update/UpdateProgressText.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {
QFont tahoma(int pixels)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    return f;
}
} // namespace

TUpdateFRM::TUpdateFRM(QWidget *mainWindow) : QWidget(nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("UpdateFRM"));
    setWindowTitle(QStringLiteral("Onlineupdate"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFont(tahoma(11));
    // Never keeps the program running on its own once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *label1 = new QLabel(QStringLiteral("Update wird heruntergeladen"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(tahoma(16));
    auto *label2 = new QLabel(QStringLiteral("Bitte warten..."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(tahoma(16));
    m_label3 = new QLabel(QStringLiteral("0 kb / 0 kb geladen"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setAlignment(Qt::AlignCenter);
    m_fortschritt = new QProgressBar(this);
    m_fortschritt->setObjectName(QStringLiteral("Fortschritt"));
    m_fortschritt->setTextVisible(false);
    m_fortschritt->setRange(0, 100);
    m_fortschritt->setValue(0);
    auto *button1 = new QPushButton(QStringLiteral("Abbrechen"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    connect(button1, &QPushButton::clicked, this, &TUpdateFRM::Button1Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addSpacing(8);
    layout->addWidget(m_label3);
    layout->addWidget(m_fortschritt);
    layout->addWidget(button1, 0, Qt::AlignHCenter);
    setFixedWidth(320);
}

void TUpdateFRM::prepare(qint64 size)
{
    m_size = size;
    m_unit = 1;
    // QProgressBar counts in int, so the unit grows by 1024 until the size fits: 3221225472 bytes
    // give a unit of 1024 and a maximum of 3145728.
    while (size / m_unit > std::numeric_limits<int>::max())
        m_unit *= 1024;
    // An unknown size gives a busy bar rather than a division by nothing.
    m_fortschritt->setRange(0, size < 0 ? 0 : int(size / m_unit));
    m_fortschritt->setValue(0);
    m_label3->setText(UpdateProgressText::before(size));
}

void TUpdateFRM::HTTPWork(qint64 bytesSoFar)
{
    // Capped at m_size, since QProgressBar ignores values beyond its maximum.
    if (m_size >= 0)
        m_fortschritt->setValue(int(qMin(bytesSoFar, m_size) / m_unit));
    m_label3->setText(UpdateProgressText::during(bytesSoFar, m_size));
}

void TUpdateFRM::HTTPWorkEnd()
{
    // A maximum of 0 is the busy bar; the range 0 to 1 gives it an end to stand at.
    if (m_fortschritt->maximum() == 0)
        m_fortschritt->setRange(0, 1);
    m_fortschritt->setValue(m_fortschritt->maximum());
}

// Only asks for the stop; the window stays open until something closes it.
void TUpdateFRM::Button1Click()
{
    emit cancelRequested();
}

void TUpdateFRM::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mainWindow) {
        m_mainWindow->setEnabled(false);
        // Sized before the move, because centring uses this window's own rect.
        adjustSize();
        move(m_mainWindow->geometry().center() - rect().center());
    }
}

void TUpdateFRM::closeEvent(QCloseEvent *event)
{
    // Closed by whatever means, the download stops (a no-op when it already has).
    emit cancelRequested();
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    QWidget::closeEvent(event);
}
