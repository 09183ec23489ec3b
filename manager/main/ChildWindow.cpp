/*
 * Takes a function window through one first showing and one closing. The first show starts or
 * stops station discovery by the window's kind, then calls FormShow and FormActivate; later shows
 * do neither.
 */
#include "manager/main/ChildWindow.h"

#include "manager/link/StationLink.h"
#include "manager/main/TMainForm.h"
#include "manager/store/StoreError.h"

#include <QCloseEvent>
#include <QTimer>

ChildWindow::ChildWindow(TMainForm *mainForm, ChildKind kind)
    : QWidget(mainForm->childArea()), m_main(mainForm), m_kind(kind)
{
    const ChildKindInfo &info = childKindInfo(kind);
    setObjectName(QString::fromLatin1(info.className));
    setWindowTitle(QString::fromUtf8(info.caption));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildWindow::~ChildWindow() = default;

void ChildWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (childKindInfo(m_kind).startsDiscovery)
        m_main->link().startDiscovery();
    else
        m_main->link().stopDiscovery();
    FormShow();
    FormActivate();
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Set before FormClose, so a close event that arrives during or after this one is accepted
    // without saving or emitting closed again.
    m_closing = true;
    FormClose();
    m_main->saveChildGeometry(this);
    event->accept();
    hide();
    emit closed(this);
    deleteLater();
}
