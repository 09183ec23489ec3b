#include "manager/web/RankingFeed.h"

#include "manager/web/RankingBuilder.h"
#include "manager/web/RankingJson.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <utility>

namespace {
// Filters kept ready; a client asking for ever new ones gets them built anew instead.
constexpr qsizetype kMaxKeptBodies = 256;

QString filterKey(const QString &klasse, const QString &bogen)
{
    return klasse.isEmpty() && bogen.isEmpty() ? QString() : klasse + QChar(0) + bogen;
}
} // namespace

RankingFeed::RankingFeed(QObject *parent) : QObject(parent)
{
    m_announce.setSingleShot(true);
    connect(&m_announce, &QTimer::timeout, this, &RankingFeed::announce);
}

RankingFeed::~RankingFeed()
{
    close();
}

bool RankingFeed::open(const QString &path, QString *error)
{
    close();
    m_builder = new RankingBuilder;
    m_builder->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_builder, &QObject::deleteLater);
    connect(m_builder, &RankingBuilder::built, this, &RankingFeed::built);
    m_thread.start();
    m_first = true;
    // Waits once, at switching on, for the file to open and the first ranking to be built.
    QMetaObject::invokeMethod(
        m_builder, [builder = m_builder, path] { return builder->open(path); },
        Qt::BlockingQueuedConnection, error);
    if (!error->isEmpty()) {
        close();
        return false;
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); // the first ranking
    return true;
}

void RankingFeed::close()
{
    m_announce.stop();
    if (m_builder) {
        QMetaObject::invokeMethod(m_builder, &RankingBuilder::close, Qt::BlockingQueuedConnection);
        disconnect(m_builder, nullptr, this, nullptr);
        m_thread.quit();
        m_thread.wait();
        m_builder = nullptr;
    }
    m_document = {};
    m_bodies.clear();
}

void RankingFeed::poke()
{
    if (m_builder)
        QMetaObject::invokeMethod(m_builder, &RankingBuilder::check, Qt::QueuedConnection);
}

void RankingFeed::built(const QJsonObject &document, const QByteArray &json,
                        const QByteArray &deflated, const QDateTime &stand)
{
    m_document = document;
    m_stand = stand;
    m_bodies.clear();
    m_bodies.insert(QString(), Body{json, deflated});
    if (std::exchange(m_first, false) || m_announce.isActive())
        return;
    const qint64 since = m_lastAnnounce.isValid() ? m_lastAnnounce.elapsed() : kMinGapMs;
    m_announce.start(int(std::max<qint64>(0, kMinGapMs - since)));
}

void RankingFeed::announce()
{
    m_lastAnnounce.start();
    emit changed();
}

RankingFeed::Body RankingFeed::json(const QString &klasse, const QString &bogen)
{
    const QString key = filterKey(klasse, bogen);
    if (const auto kept = m_bodies.constFind(key); kept != m_bodies.cend())
        return *kept;
    const Body body{QJsonDocument(RankingJson::filtered(m_document, klasse, bogen))
                        .toJson(QJsonDocument::Compact),
                    {}};
    if (m_bodies.size() < kMaxKeptBodies)
        m_bodies.insert(key, body);
    return body;
}

QByteArray RankingFeed::notice() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("stand"), m_stand.toString(Qt::ISODate)}})
        .toJson(QJsonDocument::Compact);
}
