#include "manager/web/RankingBuilder.h"

#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/web/RankingJson.h"

#include <QJsonDocument>

RankingBuilder::RankingBuilder() = default;
RankingBuilder::~RankingBuilder() = default;

void RankingBuilder::open(const QString &path)
{
    try {
        m_file = TournamentFile::open(path, TournamentFile::Use::ReadOnly);
    } catch (const StoreError &) {
        m_file.reset(); // the pages keep what they have; the next build tries again
    }
}

void RankingBuilder::close()
{
    m_file.reset();
}

QJsonObject RankingBuilder::document(TournamentFile &file, const QDateTime &stand)
{
    return RankingJson::document(file.settings(), EvaluationStore::rankingsByClassAndBow(file),
                                 stand);
}

void RankingBuilder::build(const QDateTime &stand)
{
    if (!m_file) {
        emit built({}, {});
        return;
    }
    try {
        const QJsonObject doc = document(*m_file, stand);
        emit built(doc, QJsonDocument(doc).toJson(QJsonDocument::Compact));
    } catch (const StoreError &) {
        emit built({}, {});
    }
}
