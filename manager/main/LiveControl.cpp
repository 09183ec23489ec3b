/*
 * Keeps the live results server in step with the on switch and the open tournament. Opening,
 * closing and setOn all end in apply, which starts or stops the server, publishes or withdraws its
 * address in GroupAccesses and emits stateChanged. The group links are built from that published
 * address, so they exist only while the server runs.
 */
#include "manager/main/LiveControl.h"

#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/ServedAddress.h"
#include "manager/session/Session.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/LiveResults.h"
#include "manager/web/LiveSettings.h"

LiveControl::LiveControl(Session &session, QObject *parent)
    : QObject(parent), m_session(session), m_live(new LiveResults({}, this)),
      m_on(LiveSettings::configuredPort().has_value())
{
    // The constructor only connects and does not call apply, so the server first starts with the
    // next tournamentOpened or setOn.
    connect(&session, &Session::changed, m_live, &LiveResults::poke);
    connect(&session, &Session::tournamentOpened, this, &LiveControl::apply);
    connect(&session, &Session::tournamentClosed, this, &LiveControl::apply);
    connect(m_live, &LiveResults::runningChanged, this, &LiveControl::stateChanged);
    connect(m_live, &LiveResults::viewersChanged, this, &LiveControl::stateChanged);
    connect(m_live, &LiveResults::entriesStored, this, &LiveControl::pointsArrived);
}

LiveControl::~LiveControl()
{
    GroupAccesses::setServedHere(std::nullopt);
}

QString LiveControl::setOn(bool on)
{
    // Stored even without an open tournament; apply then starts the server once one is opened.
    m_on = on;
    apply();
    return m_problem;
}

void LiveControl::apply()
{
    m_problem.clear();
    if (!m_on || !m_session.isOpen()) {
        m_live->stop();
        GroupAccesses::setServedHere(std::nullopt);
        emit stateChanged();
        return;
    }
    // A running server is left as it is, so a changed port setting counts only at the next start.
    if (!m_live->isRunning()) {
        const quint16 port = LiveSettings::configuredPort().value_or(LiveSettings::kDefaultPort);
        // A failed start also switches m_on off, so opening another tournament does not try again;
        // m_problem keeps the reason for setOn to return.
        if (!m_live->start(m_session.tournament()->path(), LiveSettings::address(), port,
                           &m_problem))
            m_on = false;
    }
    // Cards printed while the pages are served here carry this server's address.
    const QString host = ServedAddress::host(m_live->address());
    GroupAccesses::setServedHere(m_live->isRunning() && !host.isEmpty()
                                     ? std::optional(GroupAccesses::Served{host, m_live->port()})
                                     : std::nullopt);
    emit stateChanged();
}

bool LiveControl::isRunning() const
{
    return m_live->isRunning();
}

QString LiveControl::pageAddress() const
{
    return m_live->isRunning() ? LiveSettings::pageAddress(m_live->address(), m_live->port())
                               : QString();
}

int LiveControl::viewers() const
{
    return m_live->viewers();
}

// Takes the GroupAccesses function as a parameter, so ensureAll and renewAll share the same
// conditions. Neither is called unless the server runs, an address is published and a tournament
// is open; otherwise the list is empty.
template <typename Accesses> QList<LiveControl::GroupLink> LiveControl::linksOf(Accesses accesses)
{
    QList<GroupLink> links;
    const std::optional<GroupAccesses::Served> served = GroupAccesses::served();
    if (!isRunning() || !served || !m_session.isOpen())
        return links;
    TournamentFile &file = *m_session.tournament();
    for (const GroupAccess &a : accesses(file, file.settings()))
        links << GroupLink{a.gruppe, a.tag,
                           GroupAccesses::link(served->address, served->port, a.token)};
    return links;
}

QList<LiveControl::GroupLink> LiveControl::groupLinks()
{
    return linksOf(&GroupAccesses::ensureAll);
}

QList<LiveControl::GroupLink> LiveControl::renewGroupLinks()
{
    return linksOf(&GroupAccesses::renewAll);
}
