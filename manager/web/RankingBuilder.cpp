/*
 * Polls the data version of a tournament file and, when it differs from the last one ranked,
 * builds the ranking document and emits it with its plain and compressed JSON. The poll timer and
 * the one-shot timer both lead to check(), which enforces the gap between rankings.
 */
#include "manager/web/RankingBuilder.h"

#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/RankingJson.h"

#include <QJsonDocument>
#include <QSqlQuery>

RankingBuilder::RankingBuilder() = default;
RankingBuilder::~RankingBuilder() = default;

QString RankingBuilder::open(const QString &path)
{
    close();
    try {
        m_file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
    } catch (const StoreError &e) {
        return e.message();
    }
    // Made here rather than in the constructor, so the timers belong to the thread that calls
    // open().
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &RankingBuilder::check);
    m_poll->start();
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    connect(m_soon, &QTimer::timeout, this, &RankingBuilder::check);
    // Without a valid last build, check() ranks at once even if another file was ranked just
    // before.
    m_lastBuild.invalidate();
    check();
    return {};
}

void RankingBuilder::close()
{
    delete m_poll;
    m_poll = nullptr;
    delete m_soon;
    m_soon = nullptr;
    m_file.reset();
    m_version = -1;
}

void RankingBuilder::check()
{
    if (!m_file)
        return;
    try {
        QSqlQuery q = m_file->db().exec(QStringLiteral("PRAGMA data_version"));
        if (!q.next() || q.value(0).toLongLong() == m_version)
            return;
        // m_version stays unchanged on this path, so the later look still sees the change. At 100
        // ms after the last ranking, m_soon waits 150 ms.
        if (m_lastBuild.isValid() && m_lastBuild.elapsed() < kMinBuildGapMs) {
            if (!m_soon->isActive())
                m_soon->start(int(kMinBuildGapMs - m_lastBuild.elapsed()));
            return;
        }
        m_version = q.value(0).toLongLong();
        m_lastBuild.start();
        build();
    } catch (const StoreError &) {
        // The next look may succeed; the pages keep what they have.
    }
}

void RankingBuilder::build()
{
    const QDateTime stand = QDateTime::currentDateTime();
    const QJsonObject doc = RankingJson::document(
        m_file->settings(), EvaluationStore::rankingsByClassAndBow(*m_file), stand);
    const QByteArray json = QJsonDocument(doc).toJson(QJsonDocument::Compact);
    // qCompress gives the length in four bytes, then the zlib stream HTTP calls "deflate".
    emit built(doc, json, qCompress(json, 6).mid(4), stand);
}
