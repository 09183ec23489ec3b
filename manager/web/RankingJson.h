#pragma once

#include "manager/core/evaluation/EvaluationStore.h"
#include "manager/store/Records.h"

#include <QDateTime>
#include <QJsonObject>

// The live ranking as JSON, as /api/ranking gives it (see README):
// {"turnier", "stand", "tage", "listen": [{"klasse", "bogen", "zeilen": [{"platz", "id", "name",
// "verein", "tag1", "tag2", "punkte", "kills", "koerper"}]}]}. Places are the evaluation desk's;
// an archer without points has no place (null) and comes last.
namespace RankingJson {

QJsonObject document(const TournamentSettings &settings,
                     const QList<EvaluationStore::ClassRanking> &lists, const QDateTime &stand);
QJsonObject row(const Archer &archer);
// Only the lists of this class and bow; an empty text keeps every class or bow.
QJsonObject filtered(QJsonObject document, const QString &klasse, const QString &bogen);

} // namespace RankingJson
