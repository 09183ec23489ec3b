#include "manager/web/RankingFeed.h"

#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/RankingBuilder.h"
#include "manager/web/RankingJson.h"

#include <QJsonDocument>
#include <QSqlQuery>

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
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &RankingFeed::check);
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
    try {
        m_file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
    m_builder = new RankingBuilder;
    m_builder->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_builder, &QObject::deleteLater);
    connect(this, &RankingFeed::buildWanted, m_builder, &RankingBuilder::build);
    connect(m_builder, &RankingBuilder::built, this, &RankingFeed::built);
    m_thread.start();
    QMetaObject::invokeMethod(m_builder, [builder = m_builder, path] { builder->open(path); });
    m_stand = QDateTime::currentDateTime();
    m_version = -1;
    check();
    m_poll.start();
    return true;
}

void RankingFeed::close()
{
    m_poll.stop();
    m_announce.stop();
    if (m_builder) {
        QMetaObject::invokeMethod(m_builder, &RankingBuilder::close, Qt::BlockingQueuedConnection);
        disconnect(m_builder, nullptr, this, nullptr);
        m_thread.quit();
        m_thread.wait();
        m_builder = nullptr;
    }
    m_building = m_buildAgain = false;
    m_file.reset();
    m_document.reset();
    m_bodies.clear();
}

void RankingFeed::poke()
{
    if (m_file)
        check();
}

void RankingFeed::check()
{
    qint64 version = m_version;
    try {
        QSqlQuery q = m_file->db().exec(QStringLiteral("PRAGMA data_version"));
        if (q.next())
            version = q.value(0).toLongLong();
    } catch (const StoreError &) {
        return; // the next look may succeed; the pages keep what they have
    }
    if (version == m_version)
        return;
    if (m_version >= 0)
        m_stand = QDateTime::currentDateTime();
    m_version = version;
    if (m_building) {
        m_buildAgain = true;
        return;
    }
    m_building = true;
    emit buildWanted(m_stand);
}

void RankingFeed::built(const QJsonObject &document, const QByteArray &json)
{
    m_building = false;
    const bool first = !m_document;
    if (!json.isEmpty()) {
        m_document = document;
        m_bodies.clear();
        m_bodies.insert(QString(), json);
    }
    if (m_buildAgain) {
        m_buildAgain = false;
        m_building = true;
        emit buildWanted(m_stand);
    }
    if (first || json.isEmpty() || m_announce.isActive())
        return;
    const qint64 since = m_lastAnnounce.isValid() ? m_lastAnnounce.elapsed() : kMinGapMs;
    m_announce.start(int(std::max<qint64>(0, kMinGapMs - since)));
}

void RankingFeed::announce()
{
    m_lastAnnounce.start();
    emit changed();
}

QByteArray RankingFeed::json(const QString &klasse, const QString &bogen)
{
    if (!m_file)
        throw StoreError(QStringLiteral("Es ist kein Turnier geöffnet."));
    const QString key = filterKey(klasse, bogen);
    if (const auto kept = m_bodies.constFind(key); kept != m_bodies.cend())
        return *kept;
    // Only before the first build is done: rank here rather than keep the page waiting.
    if (!m_document)
        m_document = RankingBuilder::document(*m_file, m_stand);
    const QByteArray body = QJsonDocument(RankingJson::filtered(*m_document, klasse, bogen))
                                .toJson(QJsonDocument::Compact);
    if (m_bodies.size() < kMaxKeptBodies)
        m_bodies.insert(key, body);
    return body;
}

QByteArray RankingFeed::notice() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("stand"), m_stand.toString(Qt::ISODate)}})
        .toJson(QJsonDocument::Compact);
}
