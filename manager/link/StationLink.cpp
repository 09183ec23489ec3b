#include "manager/link/StationLink.h"

#include "manager/main/Led.h"
#include "manager/main/TMainForm.h"

#include <QTimer>

StationLink::StationLink(TMainForm *mainForm) : QObject(mainForm), m_main(mainForm)
{
    setObjectName(QStringLiteral("StationLink"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &StationLink::tick);
}

StationLink::~StationLink() = default;

void StationLink::startDiscovery()
{
    if (m_main->tournament())
        m_timer->start();
}

void StationLink::stopDiscovery()
{
    m_timer->stop();
}

bool StationLink::isConnected() const
{
    return false;
}

void StationLink::closeConnection() {}

void StationLink::tournamentClosed()
{
    closeConnection();
    m_timer->stop();
    m_main->setNetworkMenuEnabled(false);
    m_main->led()->setColor(Led::kGrey);
}

void StationLink::NeuStarten1Click()
{
    m_main->led()->setColor(Led::kGrey);
    closeConnection();
    m_timer->start();
}

bool StationLink::sendArcher(int, const QString &, int)
{
    return false;
}

bool StationLink::sendDelete(int)
{
    return false;
}

bool StationLink::sendReset(const QString &)
{
    return false;
}

void StationLink::tick() {}
