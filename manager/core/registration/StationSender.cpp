/*
 * Forwards each call unchanged to the station link, which is held by reference and must outlive
 * this object.
 */
#include "manager/core/registration/StationSender.h"

#include "manager/link/StationLink.h"

bool LinkSender::isConnected() const
{
    return m_link.isConnected();
}

void LinkSender::sendArcher(ArcherId id, const QString &name, int gruppe)
{
    m_link.sendArcher(id, name, gruppe);
}

void LinkSender::sendDelete(ArcherId id)
{
    m_link.sendDelete(id);
}
