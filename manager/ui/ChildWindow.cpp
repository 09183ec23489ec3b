/*
 * Runs a function window's life from Qt's events: the first show starts or stops station
 * discovery, then calls FormShow and FormActivate; closing goes through FormDeactivate, FormClose,
 * the geometry save and the closed signal in that order. The flags m_shownOnce, m_active and
 * m_closing keep the show, a repeated activation and the close from running twice.
 */
#include "manager/ui/ChildWindow.h"

#include "manager/link/StationLink.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/ui/MainServices.h"

#include <QCloseEvent>

ChildWindow::ChildWindow(Session &session, ChildKind kind, MainServices &services, QWidget *parent)
    : QWidget(parent), m_session(session), m_services(services), m_kind(kind)
{
    const ChildKindInfo &info = childKindInfo(kind);
    setObjectName(QString::fromLatin1(info.className));
    setWindowTitle(QString::fromUtf8(info.caption));
    // closeEvent() schedules the deletion itself, after closed has been emitted.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildWindow::~ChildWindow() = default;

void ChildWindow::showError(const QString &text)
{
    m_services.showError(this, text);
}

void ChildWindow::setActive(bool active)
{
    if (!m_shownOnce || m_closing || active == m_active)
        return;
    m_active = active;
    if (active)
        FormActivate();
    else
        FormDeactivate();
}

void ChildWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before setActive(true) below, which does nothing until the window counts as shown.
    m_shownOnce = true;
    if (childKindInfo(m_kind).startsDiscovery)
        m_session.link().startDiscovery();
    else
        m_session.link().stopDiscovery();
    FormShow();
    // A window that has just come up is the active one of the work area.
    setActive(true);
}

void ChildWindow::saveGeometry()
{
    // A configuration that cannot be written was reported once at start.
    if (!m_session.config().isOpen() || !m_session.config().isWritable())
        return;
    try {
        m_session.config().saveGeometry(QString::fromLatin1(childKindInfo(m_kind).geometryKey),
                                        windowStateCode(), width(), height());
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Must come before m_closing is set: setActive() ignores calls from then on, and
    // FormDeactivate would be skipped.
    setActive(false);
    m_closing = true;
    FormClose();
    saveGeometry();
    event->accept();
    hide();
    // deleteLater() waits for the event loop, so directly connected receivers of closed still get
    // a live object.
    emit closed(this);
    deleteLater();
}
