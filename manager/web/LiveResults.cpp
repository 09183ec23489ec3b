#include "manager/web/LiveResults.h"

#include "manager/web/LiveServer.h"
#include "manager/web/PushChannel.h"
#include "manager/web/RankingFeed.h"
#include "manager/web/RankingPages.h"

LiveResults::LiveResults(const LiveLimits &limits, QObject *parent)
    : QObject(parent), m_feed(std::make_unique<RankingFeed>()),
      m_push(std::make_unique<PushChannel>(limits)),
      m_pages(std::make_unique<RankingPages>(*m_feed)),
      m_server(std::make_unique<LiveServer>(limits))
{
    m_server->addRoutes(m_pages.get());
    m_server->addPushPath(RankingPages::kPushPath, m_push.get(),
                          [this] { return m_feed->notice(); });
    connect(m_feed.get(), &RankingFeed::changed, this,
            [this] { m_push->broadcast(m_feed->notice()); });
    connect(m_push.get(), &PushChannel::countChanged, this, &LiveResults::viewersChanged);
}

LiveResults::~LiveResults()
{
    stop();
    // The pages' sockets go before the server's connections under them.
    m_push.reset();
    m_server.reset();
}

bool LiveResults::start(const QString &file, const QHostAddress &address, quint16 port,
                        QString *error)
{
    stop();
    if (!m_feed->open(file, error))
        return false;
    if (!m_server->start(address, port, error)) {
        m_feed->close();
        return false;
    }
    m_address = address;
    emit runningChanged(true);
    return true;
}

void LiveResults::stop()
{
    if (!isRunning())
        return;
    m_push->closeAll();
    m_server->stop();
    m_feed->close();
    emit runningChanged(false);
}

bool LiveResults::isRunning() const
{
    return m_server->isListening();
}

quint16 LiveResults::port() const
{
    return m_server->port();
}

int LiveResults::viewers() const
{
    return m_push->count();
}

void LiveResults::poke()
{
    m_feed->poke();
}
