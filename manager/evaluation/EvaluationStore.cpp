/*
 * Computes ranking keys and places and stores them in the "Schütze" table. numberPlaces(),
 * emptyPlaces() and correct() each read and write inside one transaction and derive PunkteGes and
 * Wertung anew with recomputeKey() before writing. The first two remember the stored values with
 * writtenOf(), so that writePlacesAndKeys() can skip rows that did not change. correct() leaves
 * Platz alone: places follow a corrected key only when numberPlaces() runs again.
 */
#include "manager/evaluation/EvaluationStore.h"

#include "manager/evaluation/EvaluationRules.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QHash>
#include <limits>

namespace EvaluationStore {
namespace {

QVariant optionalValue(const std::optional<int> &v)
{
    // An invalid QVariant is bound as NULL, so a missing place or total is stored empty and not as
    // 0.
    return v ? QVariant(*v) : QVariant();
}

void recomputeKey(Archer &a)
{
    // Changes the archer in memory only. It has to run after each change to one of these four
    // values and before the row is written.
    const RankingKey key = RankingKey::compute(a.punkte1, a.punkte2, a.kill, a.koerper);
    a.punkteGes = key.punkteGes;
    a.wertung = key.wertung;
}

// What a walk writes of an archer.
struct Written {
    std::optional<int> platz;
    std::optional<int> punkteGes;
    double wertung = 0.0;
};

QHash<ArcherId, Written> writtenOf(const QList<Archer> &rows)
{
    // Has to be taken before the rows are changed; taken later, no row would differ and nothing
    // would be written.
    QHash<ArcherId, Written> stored;
    stored.reserve(rows.size());
    for (const Archer &a : rows)
        stored.insert(a.id, {a.platz, a.punkteGes, a.wertung});
    return stored;
}

// Writes Platz and the ranking key of every row whose values differ from `stored`; the caller
// holds the transaction. Keys are almost always current already, and then only Platz is
// written: the key's two indexes stay untouched.
void writePlacesAndKeys(Database &db, const QList<Archer> &rows,
                        const QHash<ArcherId, Written> &stored, const Progress &progress)
{
    QSqlQuery placeAndKey =
        db.prepare(QStringLiteral("UPDATE \"Schütze\" SET \"Platz\" = ?, \"PunkteGes\" = ?, "
                                  "\"Wertung\" = ? WHERE \"ID\" = ?"));
    QSqlQuery placeOnly =
        db.prepare(QStringLiteral("UPDATE \"Schütze\" SET \"Platz\" = ? WHERE \"ID\" = ?"));
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const Archer &a = rows.at(i);
        const Written before = stored.value(a.id);
        // This statement writes Platz as well, so a row whose place and key both changed needs one
        // UPDATE only.
        if (before.punkteGes != a.punkteGes || before.wertung != a.wertung)
            db.run(placeAndKey,
                   {optionalValue(a.platz), optionalValue(a.punkteGes), a.wertung, a.id});
        else if (before.platz != a.platz)
            db.run(placeOnly, {optionalValue(a.platz), a.id});
        // Counts the rows visited, not the rows written, so the count reaches `total` even when
        // nothing changed.
        if (progress)
            progress(i + 1, total);
    }
}

// A column name cannot be bound like a value. It is put into the SQL text and therefore comes from
// this fixed set.
QString columnName(Correction column)
{
    switch (column) {
    case Correction::Kill:
        return QStringLiteral("Kill");
    case Correction::Punkte1:
        return QStringLiteral("Punkte1");
    case Correction::Punkte2:
        return QStringLiteral("Punkte2");
    }
    return {};
}

} // namespace

QList<Archer> numberPlaces(TournamentFile &file, const ArcherFilter &filter,
                           const Progress &progress)
{
    QList<Archer> rows;
    file.db().transaction([&] {
        // Only the archers of the filter are read and numbered; the others are not written.
        rows = file.archers(ArcherOrder::Storage, filter);
        const QHash<ArcherId, Written> stored = writtenOf(rows);
        // Keys first, then the order: places always follow the keys that end up in the file.
        for (Archer &a : rows)
            recomputeKey(a);
        // Sorted in memory by the new keys, since an order taken from the file would still follow
        // the old ones.
        ArcherOrders::sort(rows, ArcherOrder::ByWertung);
        QList<double> keys;
        keys.reserve(rows.size());
        for (const Archer &a : rows)
            keys << a.wertung;
        // places() gets the keys in sorted order, so entry i belongs to rows[i].
        const QList<int> places = EvaluationRules::places(keys);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].platz = places.at(i);
        writePlacesAndKeys(file.db(), rows, stored, progress);
    });
    return rows;
}

void emptyPlaces(TournamentFile &file, const Progress &progress)
{
    file.db().transaction([&] {
        // Read without a filter, unlike in numberPlaces(). The walk also brings outdated keys up
        // to date.
        QList<Archer> rows = file.archers();
        const QHash<ArcherId, Written> stored = writtenOf(rows);
        for (Archer &a : rows) {
            a.platz.reset();
            recomputeKey(a);
        }
        writePlacesAndKeys(file.db(), rows, stored, progress);
    });
}

Archer correct(TournamentFile &file, ArcherId id, Correction column, std::optional<qint64> value)
{
    // Checked before the casts to int below: 3000000000 is above the largest int, 2147483647, and
    // would not survive them. Kill is not cast here and only has its sign checked.
    if (value && column != Correction::Kill &&
        (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()))
        throw StoreError(QStringLiteral("Der Wert %1 ist für Punkte zu groß.").arg(*value));
    if (value && column == Correction::Kill && *value < 0)
        throw StoreError(QStringLiteral("Die Zahl der Killtreffer kann nicht negativ sein."));

    Archer stored;
    file.db().transaction([&] {
        std::optional<Archer> a = file.archer(id);
        if (!a)
            throw StoreError(
                QStringLiteral("Der Schütze mit der Nummer %1 ist nicht mehr angemeldet.").arg(id));
        // A cleared value counts as 0 for the ranking key, while the column itself is written as
        // NULL below.
        switch (column) {
        case Correction::Kill:
            a->kill = value.value_or(0);
            break;
        case Correction::Punkte1:
            a->punkte1 = int(value.value_or(0));
            break;
        case Correction::Punkte2:
            a->punkte2 = int(value.value_or(0));
            break;
        }
        recomputeKey(*a);
        // The corrected column and its key go into one UPDATE, so they cannot disagree in the
        // file.
        file.db().exec(
            QStringLiteral("UPDATE \"Schütze\" SET \"%1\" = ?, \"PunkteGes\" = ?, "
                           "\"Wertung\" = ? WHERE \"ID\" = ?")
                .arg(columnName(column)),
            {value ? QVariant(*value) : QVariant(), optionalValue(a->punkteGes), a->wertung, id});
        // The archer was found in this same transaction, so he is still there to be read back.
        stored = *file.archer(id);
    });
    return stored;
}

} // namespace EvaluationStore
