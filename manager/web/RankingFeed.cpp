/*
 * Watches one file for commits by SQLite's data version and serves its ranking as JSON. A change
 * only discards the kept document and bodies and arranges for changed(); the ranking is built when
 * json() is next called.
 */
#include "manager/web/RankingFeed.h"

#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/RankingJson.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace {
// Filters kept ready; a client asking for ever new ones gets them built anew instead.
constexpr qsizetype kMaxKeptBodies = 256;
} // namespace

RankingFeed::RankingFeed(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &RankingFeed::check);
    m_announce.setSingleShot(true);
    connect(&m_announce, &QTimer::timeout, this, &RankingFeed::announce);
}

RankingFeed::~RankingFeed() = default;

bool RankingFeed::open(const QString &path, QString *error)
{
    close();
    try {
        m_file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
    } catch (const StoreError &e) {
        *error = e.message();
        return false;
    }
    m_stand = QDateTime::currentDateTime();
    // Data versions compare only within one connection, so a new file starts from -1 and the
    // check() below takes the baseline without announcing it.
    m_version = -1;
    check();
    m_poll.start();
    return true;
}

void RankingFeed::close()
{
    // check() uses m_file untested, so the poll must not run once the file is gone.
    m_poll.stop();
    m_announce.stop();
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
    const bool first = m_version < 0;
    m_version = version;
    m_document.reset();
    m_bodies.clear();
    if (first)
        return;
    m_stand = QDateTime::currentDateTime();
    // A pending announcement covers this change too, since json() reads the file only when asked.
    if (m_announce.isActive())
        return;
    // At 100 ms after the last signal the next one waits 150 ms; after 400 ms, or with none
    // before, it goes out on the next pass of the event loop.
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
    // The null character keeps "AB" with "C" apart from "A" with "BC".
    const QString key = klasse + QChar(0) + bogen;
    if (const auto kept = m_bodies.constFind(key); kept != m_bodies.cend())
        return *kept;
    if (!m_document)
        m_document = RankingJson::document(
            m_file->settings(), EvaluationStore::rankingsByClassAndBow(*m_file), m_stand);
    const QByteArray body = QJsonDocument(RankingJson::filtered(*m_document, klasse, bogen))
                                .toJson(QJsonDocument::Compact);
    // Nothing is evicted: a full table stays as it is until a change or close() clears it.
    if (m_bodies.size() < kMaxKeptBodies)
        m_bodies.insert(key, body);
    return body;
}

QByteArray RankingFeed::notice() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("stand"), m_stand.toString(Qt::ISODate)}})
        .toJson(QJsonDocument::Compact);
}
