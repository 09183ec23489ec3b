/*
 * Ties the ranking feed, the phone entry queue, the push channel and the web server together and
 * starts and stops them as one. Changes reach open pages through the feed: poke() and
 * phoneEntriesStored() note what changed and poke the feed, whose changed signal makes announce()
 * broadcast a notice. m_changedGroups and m_otherChange collect the changes between two broadcasts
 * and decide whether the notice can name single groups.
 */
#include "manager/web/LiveResults.h"

#include "manager/web/GroupScoringPages.h"
#include "manager/web/GroupScoringQueue.h"
#include "manager/web/LiveServer.h"
#include "manager/web/PushChannel.h"
#include "manager/web/RankingFeed.h"
#include "manager/web/RankingPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

LiveResults::LiveResults(const LiveLimits &limits, QObject *parent)
    : QObject(parent), m_feed(std::make_unique<RankingFeed>()),
      m_push(std::make_unique<PushChannel>(limits)),
      m_pages(std::make_unique<RankingPages>(*m_feed)),
      m_scoring(std::make_unique<GroupScoringQueue>()),
      m_groupPages(std::make_unique<GroupScoringPages>(*m_scoring, limits)),
      m_server(std::make_unique<LiveServer>(limits))
{
    m_server->addRoutes(m_pages.get());
    m_server->addRoutes(m_groupPages.get());
    // The greeting is the feed's own notice, not LiveResults::notice(), so groups still waiting
    // for a broadcast are not added to it.
    m_server->addPushPath(RankingPages::kPushPath, m_push.get(),
                          [this] { return m_feed->notice(); });
    connect(m_feed.get(), &RankingFeed::changed, this, &LiveResults::announce);
    connect(m_scoring.get(), &GroupScoringQueue::stored, this, &LiveResults::phoneEntriesStored);
    connect(m_push.get(), &PushChannel::countChanged, this, &LiveResults::viewersChanged);
}

LiveResults::~LiveResults()
{
    stop();
    // The pages' sockets go before the server's connections under them.
    m_push.reset();
    m_server.reset();
}

// Opens feed, queue and server in this order; a failing step closes what the earlier ones opened.
// A running service is stopped first, so a failed start leaves nothing running. `error` must not
// be null.
bool LiveResults::start(const QString &file, const QHostAddress &address, quint16 port,
                        QString *error)
{
    stop();
    if (!m_feed->open(file, error))
        return false;
    if (const QString problem = m_scoring->open(file); !problem.isEmpty()) {
        *error = problem;
        m_feed->close();
        return false;
    }
    if (!m_server->start(address, port, error)) {
        m_scoring->close();
        m_feed->close();
        return false;
    }
    // Changes left over from an earlier file must not show up in the first notice for this one.
    m_changedGroups.clear();
    m_otherChange = false;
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
    m_scoring->close();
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

QString LiveResults::phoneScoringProblem() const
{
    return m_scoring->writeProblem();
}

void LiveResults::poke()
{
    m_otherChange = true;
    m_feed->poke();
}

void LiveResults::phoneEntriesStored(const QSet<int> &groups, const QList<ArcherId> &archers,
                                     bool othersWrote)
{
    // Noted before the poke, so that a notice sent during it already counts these groups.
    m_changedGroups.unite(groups);
    m_otherChange = m_otherChange || othersWrote;
    m_feed->poke();
    emit entriesStored(archers);
}

QByteArray LiveResults::notice() const
{
    QJsonObject notice = QJsonDocument::fromJson(m_feed->notice()).object();
    // Groups 7 and 3 give "gruppen": [3,7]. Once anything else has changed too, the list is left
    // out, since it would not cover the whole change.
    if (!m_otherChange && !m_changedGroups.isEmpty()) {
        QList<int> groups = m_changedGroups.values();
        std::sort(groups.begin(), groups.end());
        QJsonArray list;
        for (int g : groups)
            list.append(g);
        notice.insert(QStringLiteral("gruppen"), list);
    }
    return QJsonDocument(notice).toJson(QJsonDocument::Compact);
}

void LiveResults::announce()
{
    // The notice is built from the collected changes, so they are cleared only afterwards.
    m_push->broadcast(notice());
    m_changedGroups.clear();
    m_otherChange = false;
}
