/*
 * Opens, creates, reads and changes a tournament's SQLite file, with all access going through
 * m_db. Rows of Schütze are read by column positions looked up by name and written from two
 * parallel lists, kArcherColumns and archerFields. Work that spans several statements runs inside
 * m_db.transaction. Where points or places are written, the total and Wertung are derived again
 * through RankingKey, so the stored key follows the points.
 */
#include "manager/store/TournamentFile.h"

#include "manager/store/Folders.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/RankingKey.h"
#include "manager/store/SettingsRow.h"
#include "manager/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <array>
#include <filesystem>

namespace {
const QString kTurnier = QStringLiteral("Turnier");
const QString kSchuetze = QStringLiteral("Schütze");
const QString kPunkte = QStringLiteral("Punkte");

// An empty optional becomes an invalid QVariant, which Qt binds as SQL NULL. That keeps "no value"
// apart from 0, and readOptional turns it back the same way.
QVariant optionalInt(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}
std::optional<int> readOptional(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// std::filesystem needs the path in the system's own form: wide characters on Windows, elsewhere
// the bytes QFile itself would use. Names with umlauts depend on this.
std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Moves `from` onto `to`, replacing `to` atomically where it exists.
bool renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing file, which QFile::rename refuses to do. The
    // overload with an error code reports failure through the return value, so the caller can
    // clean up first.
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return !error;
}
} // namespace

// Each setter records its column only when it is called. A column never set keeps its stored value
// in writePoints, while one set to an empty optional is written as NULL. Setting the same column
// twice keeps the later value.
PointsWrite &PointsWrite::punkte1(std::optional<int> value)
{
    m_values.insert(QStringLiteral("Punkte1"), optionalInt(value));
    return *this;
}

PointsWrite &PointsWrite::punkte2(std::optional<int> value)
{
    m_values.insert(QStringLiteral("Punkte2"), optionalInt(value));
    return *this;
}

PointsWrite &PointsWrite::kill(std::optional<qint64> value)
{
    m_values.insert(QStringLiteral("Kill"), value ? QVariant(*value) : QVariant());
    return *this;
}

PointsWrite &PointsWrite::koerper(std::optional<qint64> value)
{
    m_values.insert(QStringLiteral("Körper"), value ? QVariant(*value) : QVariant());
    return *this;
}

TournamentFile::TournamentFile() : m_db(Schema::Kind::Tournament) {}

// An empty handler removes the current one. Otherwise the names of the written tables are
// translated into flags: a write to Schütze and Punkte, for example, arrives as Archers |
// TargetPoints, which is 0x2 | 0x4 = 0x6.
void TournamentFile::setChangeHandler(ChangeHandler handler)
{
    if (!handler) {
        m_db.setWriteHandler({});
        return;
    }
    m_db.setWriteHandler([handler = std::move(handler)](const QSet<QString> &tables) {
        TournamentChanges what;
        if (tables.contains(kTurnier))
            what |= TournamentChange::Settings;
        if (tables.contains(kSchuetze))
            what |= TournamentChange::Archers;
        if (tables.contains(kPunkte))
            what |= TournamentChange::TargetPoints;
        if (tables.contains(PhoneScoringTables::kAccessTable) ||
            tables.contains(PhoneScoringTables::kEntryTable))
            what |= TournamentChange::PhoneScoring;
        // Writes that touched none of the tables above give no flags and are not reported.
        if (what)
            handler(what);
    });
}

// Opens the file and, unless only reading is wanted, finds out at once whether it can be written.
// The result is either a usable object or a StoreError; with WritableIfPermitted it may also be a
// read-only object that carries the reason in m_writeProblem.
std::unique_ptr<TournamentFile> TournamentFile::open(const QString &path, Use use)
{
    std::unique_ptr<TournamentFile> file(new TournamentFile);
    file->m_db.open(path, use == Use::ReadOnly);
    // Returning here keeps a read-only open clear of the write check and of the index creation
    // below.
    if (use == Use::ReadOnly)
        return file;
    // Every save of the tournament would fail later, one error box after another.
    bool writeProtected = false;
    if (const QString problem = file->m_db.writeProblem(&writeProtected); !problem.isEmpty()) {
        // Falling back to reading needs both: the caller allowed it and the cause is write
        // protection. Any other problem throws, even with WritableIfPermitted.
        if (use != Use::WritableIfPermitted || !writeProtected)
            throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden, weil sie "
                                            "nicht beschrieben werden kann: %2")
                                 .arg(path, problem));
        file->m_db.open(path, true);
        file->m_writeProblem = problem;
    }
    // The index is a write to the file, so it is added only for Use::Window. The read-only
    // fallback above cannot get here, as it requires a different use.
    if (use == Use::Window)
        file->ensureSchonerIndex();
    return file;
}

std::unique_ptr<TournamentFile> TournamentFile::createFromTemplate(const QString &templatePath,
                                                                   const QString &target,
                                                                   const Fill &fill)
{
    if (!QFileInfo::exists(templatePath))
        throw StoreError(QStringLiteral("Die Vorlage „%1“ fehlt.").arg(templatePath));
    // Build the new file under a temporary name beside the target and move it into place only
    // when it is complete, so a failure leaves neither a half-made file nor a lost old one.
    const QFileInfo info(target);
    // The temporary file sits in the target's own folder so that the final rename stays within one
    // file system. A target named "Cup.db" is built as ".Cup.db.neu".
    const QString temp = info.dir().filePath(QStringLiteral(".%1.neu").arg(info.fileName()));
    // QFile::copy does not overwrite, so a leftover from an interrupted attempt would make the
    // copy fail.
    QFile::remove(temp);
    if (!QFile::copy(templatePath, temp)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: Der Ordner "
                                        "ist nicht beschreibbar oder der Datenträger ist voll.")
                             .arg(target));
    }
    // The copy takes over the template's permissions. Without this, a write-protected template
    // would give a file that cannot be filled.
    QFile::setPermissions(temp, QFile::permissions(temp) | QFile::WriteOwner | QFile::ReadOwner);
    // A copy that came out shorter than the template is caught here, before it is opened as a
    // database.
    if (QFileInfo(temp).size() != QFileInfo(templatePath).size()) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht vollständig geschrieben werden.")
                             .arg(target));
    }
    try {
        // `made` lives only inside the try block, so it is destroyed before the file is renamed,
        // and also before the handler removes it. Windows generally refuses both while a file is
        // open.
        std::unique_ptr<TournamentFile> made = open(temp);
        // Everything the callback writes belongs to one transaction. An exception from it ends in
        // the handler below, which deletes the temporary file and passes the error on, leaving the
        // target untouched.
        if (fill)
            made->m_db.transaction([&] { fill(*made); });
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // Renamed over the old file in one step: at every moment one of the two is in place.
    if (!renameOver(temp, target)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.").arg(target));
    }
    // The caller gets a fresh object opened under the final name, not the one that worked on the
    // temporary file.
    return open(target);
}

void TournamentFile::ensureSchonerIndex()
{
    // SQLite index names ignore case, so "byschoner" already takes the name.
    for (const QString &name : archerIndexNames())
        if (name.trimmed().compare(Schema::kSchonerIndex, Qt::CaseInsensitive) == 0)
            return;
    // The index name is spelled out here and must stay the same as Schema::kSchonerIndex;
    // otherwise the check above would miss the index on the next opening and the creation would
    // fail because it exists.
    m_db.exec(QStringLiteral("CREATE INDEX \"BySchoner\" ON \"Schütze\" (\"Wertung\")"));
}

QStringList TournamentFile::archerIndexNames()
{
    QStringList names;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
        {kSchuetze});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool TournamentFile::hasSettings()
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT 1 FROM \"Turnier\" LIMIT 1"));
    return q.next();
}

TournamentSettings TournamentFile::settings()
{
    return SettingsRow::read(m_db, kTurnier);
}

void TournamentFile::saveSettings(const TournamentSettings &s)
{
    SettingsRow::write(m_db, kTurnier, s, true);
}

int TournamentFile::archerCount()
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM \"Schütze\""));
    return q.next() ? q.value(0).toInt() : 0;
}

// Positions of the columns of Schütze in a result; looked up once per query, not per value.
struct TournamentFile::ArcherColumns {
    // A column missing from the result gets position -1, for which QSqlQuery::value gives an
    // invalid value. The field then reads as empty or 0.
    explicit ArcherColumns(const QSqlRecord &r)
        : id(r.indexOf("ID")), name(r.indexOf("Name")), verein(r.indexOf("Verein")),
          klasse(r.indexOf("Klasse")), bogen(r.indexOf("Bogen")), anwTage(r.indexOf("AnwTage")),
          gruppe(r.indexOf("Gruppe")), platz(r.indexOf("Platz")), punkte1(r.indexOf("Punkte1")),
          punkte2(r.indexOf("Punkte2")), punkteGes(r.indexOf("PunkteGes")), kill(r.indexOf("Kill")),
          koerper(r.indexOf(QStringLiteral("Körper"))), wertung(r.indexOf("Wertung")),
          szDruck1(r.indexOf("SZ_Druck1")), szDruck2(r.indexOf("SZ_Druck2"))
    {
    }
    int id, name, verein, klasse, bogen, anwTage, gruppe, platz, punkte1, punkte2, punkteGes, kill,
        koerper, wertung, szDruck1, szDruck2;
};

// In the plain fields a NULL cell reads as 0, false or an empty text. Gruppe, Platz and PunkteGes
// go through readOptional and keep NULL apart from 0. PunkteGes and Wertung are taken as stored,
// which lets writePlaces notice a key that no longer fits the points.
Archer TournamentFile::readArcher(const QSqlQuery &q, const ArcherColumns &c)
{
    Archer a;
    a.id = q.value(c.id).toLongLong();
    a.name = q.value(c.name).toString();
    a.verein = q.value(c.verein).toString();
    a.klasse = q.value(c.klasse).toString();
    a.bogen = q.value(c.bogen).toString();
    a.anwTage = q.value(c.anwTage).toInt();
    a.gruppe = readOptional(q.value(c.gruppe));
    a.platz = readOptional(q.value(c.platz));
    a.punkte1 = q.value(c.punkte1).toInt();
    a.punkte2 = q.value(c.punkte2).toInt();
    a.punkteGes = readOptional(q.value(c.punkteGes));
    a.kill = q.value(c.kill).toLongLong();
    a.koerper = q.value(c.koerper).toLongLong();
    a.wertung = q.value(c.wertung).toDouble();
    a.szDruck1 = q.value(c.szDruck1).toBool();
    a.szDruck2 = q.value(c.szDruck2).toBool();
    return a;
}

// Looks the columns up for this one row. Loops over many rows should build ArcherColumns once and
// use the other overload, as archers() does.
Archer TournamentFile::readArcher(const QSqlQuery &q)
{
    return readArcher(q, ArcherColumns(q.record()));
}

namespace {
// The columns of Schütze an archer's row writes (all but ID), in the order of archerFields.
const std::array<QString, 15> kArcherColumns{
    QStringLiteral("Name"),      QStringLiteral("Verein"),    QStringLiteral("Klasse"),
    QStringLiteral("Bogen"),     QStringLiteral("AnwTage"),   QStringLiteral("Gruppe"),
    QStringLiteral("Platz"),     QStringLiteral("Punkte1"),   QStringLiteral("Punkte2"),
    QStringLiteral("PunkteGes"), QStringLiteral("Kill"),      QStringLiteral("Körper"),
    QStringLiteral("Wertung"),   QStringLiteral("SZ_Druck1"), QStringLiteral("SZ_Druck2")};

// Values and names are matched by position alone, so a new column must be added here and in
// kArcherColumns at the same place. ID is left out because an insert lets SQLite assign it and an
// update uses it to find the row.
QVariantList archerFields(const Archer &a)
{
    return {a.name,
            a.verein,
            a.klasse,
            a.bogen,
            a.anwTage,
            optionalInt(a.gruppe),
            optionalInt(a.platz),
            a.punkte1,
            a.punkte2,
            optionalInt(a.punkteGes),
            a.kill,
            a.koerper,
            a.wertung,
            a.szDruck1,
            a.szDruck2};
}
} // namespace

QVariantMap TournamentFile::archerValues(const Archer &a)
{
    const QVariantList fields = archerFields(a);
    QVariantMap values;
    for (size_t i = 0; i < kArcherColumns.size(); ++i)
        values.insert(kArcherColumns[i], fields.at(qsizetype(i)));
    return values;
}

// The filter is applied in SQL, the requested order afterwards in memory by ArcherOrders. Reading
// by rowid hands the sort its rows in a defined sequence.
QList<Archer> TournamentFile::archers(ArcherOrder order, const ArcherFilter &filter)
{
    QList<Archer> list;
    QVariantList binds;
    // whereClause also fills binds, so it has to run before the query. Its text follows the table
    // name directly and must bring its own leading space.
    const QString where = ArcherFilters::whereClause(filter, binds);
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT * FROM \"Schütze\"%1 ORDER BY rowid").arg(where), binds);
    const ArcherColumns columns(q.record());
    while (q.next())
        list << readArcher(q, columns);
    ArcherOrders::sort(list, order);
    return list;
}

std::optional<Archer> TournamentFile::archer(ArcherId id)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT * FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readArcher(q, ArcherColumns(q.record()));
}

// Writes a new row and returns the number SQLite gave it; a.id is ignored. Names, values and
// column descriptions share the index order of kArcherColumns.
ArcherId TournamentFile::insertArcher(const Archer &a)
{
    // One text for every archer, built once: a file of thousands is written with one prepared
    // statement, and no row builds its SQL or a map of its values.
    static const std::array<const Schema::Column *, kArcherColumns.size()> columns = [] {
        const Schema::Table &table = Schema::table(Schema::Kind::Tournament, kSchuetze);
        std::array<const Schema::Column *, kArcherColumns.size()> found{};
        for (size_t i = 0; i < kArcherColumns.size(); ++i)
            found[i] = table.column(kArcherColumns[i]);
        return found;
    }();
    // Gives INSERT INTO "Schütze" ("Name", "Verein", …) VALUES (?, ?, …) with one mark for each of
    // the 15 columns.
    static const QString sql = [] {
        QStringList columns, marks;
        for (const QString &c : kArcherColumns) {
            columns << QLatin1Char('"') + c + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO \"Schütze\" (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }();
    QVariantList values = archerFields(a);
    // Only text columns have a width to respect: a Klasse longer than 20 characters is cut to fit,
    // while numbers and flags pass unchanged.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->type == Schema::Type::Text)
            values[qsizetype(i)] = Schema::cut(*columns[i], values.at(qsizetype(i)).toString());
    // lastInsertId is SQLite's rowid, which for this table is the ID itself.
    return m_db.exec(sql, values).lastInsertId().toLongLong();
}

// Returns the archer as the file now holds him. The texts are cut here as well because
// insertArcher cuts only its own list of values; without this the returned copy could carry longer
// texts than the row.
Archer TournamentFile::addArcher(const Archer &a)
{
    static const Schema::Table &table = Schema::table(Schema::Kind::Tournament, kSchuetze);
    Archer stored = a;
    // The pointers refer to the fields of `stored`, so the loop below changes the copy that is
    // inserted and returned, not the caller's archer.
    const std::pair<QString, QString *> texts[] = {{QStringLiteral("Name"), &stored.name},
                                                   {QStringLiteral("Verein"), &stored.verein},
                                                   {QStringLiteral("Klasse"), &stored.klasse},
                                                   {QStringLiteral("Bogen"), &stored.bogen}};
    for (const auto &[column, text] : texts)
        *text = Schema::cut(*table.column(column), *text);
    stored.id = insertArcher(stored);
    return stored;
}

// Replaces every column of the row except ID, including PunkteGes and Wertung just as `a` holds
// them. Nothing is derived again here, so an archer read earlier also writes back his old points;
// writePoints changes only the points and their key.
void TournamentFile::updateArcher(const Archer &a)
{
    m_db.update(kSchuetze, archerValues(a), QStringLiteral("ID"), a.id);
}

// False means no row was updated, for instance because the archer has been deleted in the
// meantime.
bool TournamentFile::setGruppe(ArcherId id, std::optional<int> gruppe)
{
    return m_db.update(kSchuetze, {{QStringLiteral("Gruppe"), optionalInt(gruppe)}},
                       QStringLiteral("ID"), id) > 0;
}

// The rows in Punkte are tied to the archer only by his ID. Deleting both in one transaction keeps
// points from staying behind without an archer.
void TournamentFile::deleteArcher(ArcherId id)
{
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("DELETE FROM \"Punkte\" WHERE \"ID\" = ?"), {id});
        m_db.exec(QStringLiteral("DELETE FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    });
}

// The limit itself is still valid: with 10 targets, group 10 stays and group 11 is cleared.
// Archers without a group are not touched or counted, since NULL > ? is never true.
int TournamentFile::clearGroupsAbove(int anzZiele)
{
    int changed = 0;
    m_db.transaction([&] {
        QSqlQuery q = m_db.exec(
            QStringLiteral("UPDATE \"Schütze\" SET \"Gruppe\" = NULL WHERE \"Gruppe\" > ?"),
            {anzZiele});
        changed = q.numRowsAffected();
    });
    return changed;
}

// Sets the mark to the given value for all listed archers in one transaction, so a long list does
// not commit row by row. An empty list returns before a transaction is started.
void TournamentFile::setPrintMarks(const QList<ArcherId> &ids, bool szDruck1)
{
    if (ids.isEmpty())
        return;
    m_db.transaction([&] {
        for (ArcherId id : ids)
            m_db.exec(QStringLiteral("UPDATE \"Schütze\" SET \"SZ_Druck1\" = ? WHERE \"ID\" = ?"),
                      {szDruck1, id});
    });
}

// SQLite counts every row the UPDATE matches, including those already marked, so the result is the
// number of archers and not of newly set marks.
int TournamentFile::markAllForPrinting()
{
    int changed = 0;
    m_db.transaction([&] {
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE \"Schütze\" SET \"SZ_Druck1\" = ?"), {true});
        changed = q.numRowsAffected();
    });
    return changed;
}

// Uses the same condition as clearGroupsAbove, so it tells beforehand how many archers that call
// would affect.
int TournamentFile::archersInGroupsAbove(int anzZiele)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM \"Schütze\" WHERE \"Gruppe\" > ?"),
                            {anzZiele});
    return q.next() ? q.value(0).toInt() : 0;
}

namespace {
StoreError archerGone(ArcherId id)
{
    return StoreError(
        QStringLiteral("Der Teilnehmer mit der Nummer %1 ist nicht mehr angemeldet.").arg(id));
}

// PunkteGes and Wertung as they follow from the points.
void addRankingKey(QVariantMap &values, const RankingKey &key)
{
    values.insert(QStringLiteral("PunkteGes"), optionalInt(key.punkteGes));
    values.insert(QStringLiteral("Wertung"), key.wertung);
}
} // namespace

// Merges the given values into the stored ones, derives the key from the merged set and returns
// the archer as read back. With 100, 0, 3 and 4 stored for both days, Kill and Körper, a write of
// punkte2(50) gives PunkteGes 150 and Wertung 150.0304.
Archer TournamentFile::writePoints(ArcherId id, const PointsWrite &points)
{
    static const QStringList kPoints{QStringLiteral("Punkte1"), QStringLiteral("Punkte2"),
                                     QStringLiteral("Kill"), QStringLiteral("Körper")};
    Archer stored;
    m_db.transaction([&] {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Punkte1\", \"Punkte2\", \"Kill\", "
                                               "\"Körper\" FROM \"Schütze\" WHERE \"ID\" = ?"),
                                {id});
        if (!q.next())
            throw archerGone(id);
        // What the write leaves out is written back as it was stored, empty cells included.
        QVariantMap values;
        // The position in the result stands for the name, so the SELECT list above must keep the
        // order of kPoints.
        for (int i = 0; i < kPoints.size(); ++i)
            values.insert(kPoints.at(i), q.value(i));
        // Ends the read statement before the same row is updated over the same connection.
        q.finish();
        // This must follow the stored values, because a later insert under the same key replaces
        // the earlier one.
        for (auto it = points.values().cbegin(); it != points.values().cend(); ++it)
            values.insert(it.key(), it.value());
        // A NULL cell counts as 0 in the calculation but stays NULL in `values`. When both days
        // add up to 0, PunkteGes is written as NULL and Wertung as 0.
        addRankingKey(values, RankingKey::compute(values.value(kPoints.at(0)).toInt(),
                                                  values.value(kPoints.at(1)).toInt(),
                                                  values.value(kPoints.at(2)).toLongLong(),
                                                  values.value(kPoints.at(3)).toLongLong()));
        m_db.update(kSchuetze, values, QStringLiteral("ID"), id);
        // Read inside the same transaction, so the returned archer shows exactly this write
        // together with his other columns.
        const std::optional<Archer> a = archer(id);
        if (!a)
            throw archerGone(id);
        stored = *a;
    });
    return stored;
}

// The two lists belong together by index. asStored must match the file's present content, since
// its fields decide which archers are skipped: if both key and place already agree, nothing is
// written for that archer.
void TournamentFile::writePlaces(const QList<Archer> &asStored,
                                 const QList<std::optional<int>> &places, const Progress &progress)
{
    Q_ASSERT(asStored.size() == places.size());
    m_db.transaction([&] {
        QSqlQuery placeAndKey =
            m_db.prepare(QStringLiteral("UPDATE \"Schütze\" SET \"Platz\" = ?, \"PunkteGes\" = ?, "
                                        "\"Wertung\" = ? WHERE \"ID\" = ?"));
        // The new places of archers whose keys are current, as {"ID": Platz, …}: one statement
        // writes them all, where a statement per archer took most of the numbering's time.
        QString placesOnly;
        const int total = int(asStored.size());
        for (int i = 0; i < total; ++i) {
            const Archer &a = asStored.at(i);
            const RankingKey key = RankingKey::of(a);
            // Keys are almost always current already, and then only Platz is written: the
            // key's two indexes stay untouched.
            if (key.punkteGes != a.punkteGes || key.wertung != a.wertung) {
                // An outdated key is corrected along with the place, in a statement of its own
                // that is prepared once for the whole list.
                m_db.run(placeAndKey, {optionalInt(places.at(i)), optionalInt(key.punkteGes),
                                       key.wertung, a.id});
            } else if (places.at(i) != a.platz) {
                // Archers 7 in place 1 and 9 without a place give {"7":1,"9":null}; the closing
                // brace is added when the statement runs. json_each hands null on as SQL NULL,
                // which empties Platz.
                placesOnly += placesOnly.isEmpty() ? u'{' : u',';
                placesOnly +=
                    u'"' + QString::number(a.id) + QStringLiteral("\":") +
                    (places.at(i) ? QString::number(*places.at(i)) : QStringLiteral("null"));
            }
            // Counts every archer, including those with nothing to write, and reaches the total
            // before the collected places are written below.
            if (progress)
                progress(i + 1, total);
        }
        // Not through ByID: ID is the row's own key, found without an index.
        if (!placesOnly.isEmpty())
            m_db.exec(QStringLiteral("UPDATE \"Schütze\" NOT INDEXED SET \"Platz\" = p.value "
                                     "FROM json_each(?) AS p "
                                     "WHERE \"Schütze\".\"ID\" = CAST(p.key AS INTEGER)"),
                      {placesOnly + u'}'});
    });
}

// rowid is selected by name because * does not include it, and it is read by position 0. It is
// what updateTargetPoints later needs to find the same row again.
QList<TargetPoints> TournamentFile::targetPoints(ArcherId archerId)
{
    QList<TargetPoints> rows;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT rowid, * FROM \"Punkte\" WHERE \"ID\" = ? ORDER BY rowid"),
                  {archerId});
    while (q.next())
        rows << TargetPoints{q.value(0).toLongLong(), q.value("ID").toLongLong(),
                             q.value("Nr").toInt(), readOptional(q.value("Tag1")),
                             readOptional(q.value("Tag2"))};
    return rows;
}

// Every row is stored under archerId; the id and rowId inside the rows are ignored, and SQLite
// assigns new row keys. One transaction keeps the set complete or absent.
void TournamentFile::insertTargetPoints(ArcherId archerId, const QList<TargetPoints> &rows)
{
    m_db.transaction([&] {
        QSqlQuery insert = m_db.prepare(QStringLiteral(
            "INSERT INTO \"Punkte\" (\"ID\", \"Nr\", \"Tag1\", \"Tag2\") VALUES (?, ?, ?, ?)"));
        for (const TargetPoints &row : rows)
            m_db.run(insert, {archerId, row.nr, optionalInt(row.tag1), optionalInt(row.tag2)});
    });
}

// Finds the row by rowId, which must come from targetPoints(), and writes only the two days; id
// and nr in `row` have no effect. An empty day is stored as NULL. False means no row was updated.
bool TournamentFile::updateTargetPoints(const TargetPoints &row)
{
    return m_db.update(kPunkte,
                       {{QStringLiteral("Tag1"), optionalInt(row.tag1)},
                        {QStringLiteral("Tag2"), optionalInt(row.tag2)}},
                       QStringLiteral("rowid"), row.rowId) > 0;
}
