/*
 * Turns ranked class lists into the JSON document that the pages read, and cuts that document down
 * by class and bow. document() calls row() for each archer and keeps the order of lists and
 * archers it is given; filtered() works on finished JSON, so one document serves many filters.
 */
#include "manager/web/RankingJson.h"

#include <QJsonArray>

namespace RankingJson {

QJsonObject row(const Archer &a)
{
    // A stored place without a total still gives null, while the total itself is written as 0
    // below.
    return {{QStringLiteral("platz"), a.punkteGes && a.platz ? QJsonValue(*a.platz) : QJsonValue()},
            {QStringLiteral("id"), a.id},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("verein"), a.verein},
            {QStringLiteral("tag1"), a.punkte1},
            {QStringLiteral("tag2"), a.punkte2},
            {QStringLiteral("punkte"), a.punkteGes.value_or(0)},
            {QStringLiteral("kills"), a.kill},
            {QStringLiteral("koerper"), a.koerper}};
}

QJsonObject document(const TournamentSettings &settings,
                     const QList<EvaluationStore::ClassRanking> &lists, const QDateTime &stand)
{
    QJsonArray listen;
    for (const EvaluationStore::ClassRanking &list : lists) {
        QJsonArray zeilen;
        for (const Archer &a : list.archers)
            zeilen.append(row(a));
        listen.append(QJsonObject{{QStringLiteral("klasse"), list.klasse},
                                  {QStringLiteral("bogen"), list.bogen},
                                  {QStringLiteral("zeilen"), zeilen}});
    }
    return {{QStringLiteral("turnier"), settings.name},
            {QStringLiteral("stand"), stand.toString(Qt::ISODate)},
            {QStringLiteral("tage"), settings.dauer},
            {QStringLiteral("listen"), listen}};
}

QJsonObject filtered(QJsonObject document, const QString &klasse, const QString &bogen)
{
    if (klasse.isEmpty() && bogen.isEmpty())
        return document;
    // The document was taken by value, so the caller's stays whole. Class "A" with an empty bow
    // keeps the lists of "A" for every bow; a class that no list has leaves "listen" empty, with
    // the other keys intact.
    QJsonArray kept;
    for (const QJsonValue &list : document.value(QStringLiteral("listen")).toArray()) {
        const QJsonObject o = list.toObject();
        if ((klasse.isEmpty() || o.value(QStringLiteral("klasse")).toString() == klasse) &&
            (bogen.isEmpty() || o.value(QStringLiteral("bogen")).toString() == bogen))
            kept.append(o);
    }
    document.insert(QStringLiteral("listen"), kept);
    return document;
}

} // namespace RankingJson
