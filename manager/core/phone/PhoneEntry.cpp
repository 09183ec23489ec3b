/*
 * Turns the JSON body from a scoring page into a stored entry, and builds the data that page
 * displays. parse checks form and ranges without touching the tournament file, so its Request must
 * still go through apply, which holds it against the token's group and day, the archer and the
 * course. Both report a refusal as an Outcome, and httpStatus maps that to the answer for the
 * phone. In the other direction page collects a token's targets and archers and toJson writes them
 * out, with names and values matched to targets by position only.
 */
#include "manager/core/phone/PhoneEntry.h"

#include "manager/core/cards/CardGeometry.h"
#include "manager/core/results/DayTotals.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace PhoneEntry {
namespace {

// An entry id longer than this is refused, since two long ids cut to the same length could become
// equal; a device text is simply cut.
constexpr int kMaxIdLength = 64;

const QString kRenewed = QStringLiteral(
    "Dieser Zugang gilt nicht mehr. Bitte den QR-Code einer neu gedruckten Karte verwenden.");

// A whole number written as a JSON number or as a text.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    // The bound of 1e12 keeps the cast within qint64 and in the range where a double holds whole
    // numbers exactly. 7.0 gives 7; 7.5 gives nothing.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e12)
            return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        // Text is read as a decimal integer, so " 12 " gives 12, while an empty text, "7.0" or a
        // number too large for qint64 gives nothing.
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Makes a rejected value fit for a message: text is cut to 20 characters, and a missing value,
// null, boolean, array or object reads as "(leer)".
QString shown(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().left(20);
    if (v.isDouble())
        return QString::number(v.toDouble());
    return QStringLiteral("(leer)");
}

std::optional<QString> idText(const QJsonValue &v)
{
    const QString s = v.toString();
    // toString() gives an empty text for a value of another type, so an id sent as the number 17
    // is refused, not converted.
    if (!v.isString() || s.isEmpty() || s.size() > kMaxIdLength)
        return std::nullopt;
    return s;
}

// An anwTage of 1 or 2 limits the archer to that day; any other value lets him shoot on both.
bool attends(const Archer &a, int day)
{
    if (a.anwTage == 1)
        return day == 1;
    if (a.anwTage == 2)
        return day == 2;
    return true;
}

} // namespace

int Outcome::httpStatus() const
{
    // Only a refusal uses the status field; the other kinds have a fixed code. A repeated entry
    // gets the same 200 as a new one, so a phone that missed the first answer still learns that
    // its entry is kept.
    switch (kind) {
    case Kind::Stored:
    case Kind::AlreadyStored:
        return 200;
    case Kind::NotStored:
        return 503;
    case Kind::Refused:
        break;
    }
    return status;
}

Outcome Outcome::refused(const QString &message, int status)
{
    return Outcome{Kind::Refused, message, status};
}

Outcome Outcome::notStored(const QString &reason)
{
    qWarning().noquote() << "Eintrag vom Handy nicht gespeichert:" << reason;
    return Outcome{Kind::NotStored,
                   QStringLiteral("nicht gespeichert: Der Turnierrechner kann gerade nicht "
                                  "speichern. Der Eintrag wird wieder gesendet."),
                   503};
}

Outcome Outcome::scoringOff()
{
    // The namespace is spelled out because inside this member the plain name finds
    // Outcome::scoringOff, which takes no argument.
    return Outcome{Kind::NotStored,
                   QStringLiteral("nicht gespeichert: ") +
                       PhoneEntry::scoringOff(QStringLiteral("Der Turnierrechner darf die "
                                                             "Turnierdatei nicht beschreiben.")),
                   503};
}

QString scoringOff(const QString &why)
{
    return QStringLiteral("Erfassung per Handy ist für diese Datei aus: ") + why;
}

std::variant<Request, Outcome> parse(const QByteArray &body)
{
    // Tested before the JSON is parsed, so an oversized body costs no parsing: 4096 bytes pass,
    // 4097 are answered with 413.
    if (body.size() > kMaxBody)
        return Outcome::refused(QStringLiteral("Die Anfrage ist zu groß."), 413);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Outcome::refused(QStringLiteral("Die Anfrage ist kein gültiger Eintrag."), 400);
    const QJsonObject o = doc.object();
    Request r;
    const std::optional<QString> entry = idText(o.value(QStringLiteral("entry")));
    if (!entry)
        return Outcome::refused(QStringLiteral("Der Eintrag hat keine gültige Kennung."), 400);
    r.entry = *entry;
    // Optional: a missing or non-text device becomes an empty text and never leads to a refusal.
    r.device = o.value(QStringLiteral("device")).toString().left(kMaxIdLength);
    // No range is tested here, as any whole number may be an archer's; apply looks it up in the
    // file.
    const std::optional<qint64> archer = wholeNumber(o.value(QStringLiteral("archer")));
    if (!archer)
        return Outcome::refused(QStringLiteral("Der Schütze ist nicht angegeben."), 400);
    r.archer = *archer;
    const std::optional<qint64> day = wholeNumber(o.value(QStringLiteral("day")));
    // Compared as qint64 before it is narrowed to int: 4294967297 would otherwise wrap to 1 and
    // pass as the first day.
    if (!day || (*day != 1 && *day != 2))
        return Outcome::refused(QStringLiteral("Der Tag muss 1 oder 2 sein."), 400);
    r.day = int(*day);
    const std::optional<qint64> target = wholeNumber(o.value(QStringLiteral("target")));
    // A coarse bound that makes the narrowing to int harmless; the real number of targets is known
    // only to the file and is compared in apply.
    if (!target || *target < 1 || *target > 9999)
        return Outcome::refused(QStringLiteral("Die Scheibe ist nicht angegeben."), 400);
    r.target = int(*target);
    const QJsonValue value = o.value(QStringLiteral("value"));
    const std::optional<qint64> points = wholeNumber(value);
    // The two refusals of the points keep the default status 422, apart from the 400 of a
    // malformed request: the request is readable, and only what was typed needs correcting.
    if (!points)
        return Outcome::refused(
            QStringLiteral("„%1“ ist keine ganze Zahl. Bitte Punkte von 0 bis 20 eingeben.")
                .arg(shown(value)));
    if (*points < 0 || *points > 20)
        return Outcome::refused(
            QStringLiteral("%1 Punkte gibt es nicht. Bitte Punkte von 0 bis 20 eingeben.")
                .arg(*points));
    r.value = int(*points);
    return r;
}

Outcome apply(TournamentFile &file, const QString &token, const Request &r, const QDateTime &now)
{
    try {
        // A return inside the lambda leaves only the lambda, so these two carry the result out to
        // the code after the transaction.
        std::optional<Outcome> refusal;
        bool duplicate = false;
        file.db().transaction([&] {
            const std::optional<GroupAccess> access =
                PhoneScoringTables::accessByToken(file.db(), token);
            // This has to come first, because the group and day that the later checks compare with
            // are taken from the token's access.
            if (!access) {
                refusal = Outcome::refused(kRenewed, 403);
                return;
            }
            // Looked up before the archer, day and target are checked, so an entry sent again
            // counts as stored even if the archer has changed groups since it first arrived.
            if (PhoneScoringTables::hasEntry(file.db(), r.entry)) {
                duplicate = true;
                return;
            }
            const std::optional<Archer> archer = file.archer(r.archer);
            // An unknown archer and one of another group get the same answer. The test for
            // existence must stand first, since the second half dereferences the archer.
            if (!archer || archer->gruppeOrZero() != access->gruppe) {
                refusal =
                    Outcome::refused(QStringLiteral("Dieser Schütze gehört nicht zur Gruppe %1.")
                                         .arg(access->gruppe),
                                     403);
                return;
            }
            if (r.day != access->tag) {
                refusal = Outcome::refused(
                    QStringLiteral("Diese Seite gilt nur für Tag %1.").arg(access->tag), 403);
                return;
            }
            if (!attends(*archer, r.day)) {
                refusal = Outcome::refused(QStringLiteral("%1 ist für Tag %2 nicht angemeldet.")
                                               .arg(archer->name)
                                               .arg(r.day),
                                           403);
                return;
            }
            const TournamentSettings settings = file.settings();
            // Only the upper end is tested, because parse has already refused targets below 1.
            if (r.target > settings.anzZiele) {
                refusal = Outcome::refused(
                    QStringLiteral("Scheibe %1 gibt es in diesem Turnier nicht.").arg(r.target),
                    403);
                return;
            }
            // The rows and sums as the calculator makes them: its rows on first use, the value
            // in the target's row, the sums taken over into the archer's row.
            QList<TargetPoints> rows =
                ResultsStore::openTargetRows(file, r.archer, settings.anzZiele);
            // The row is found by its target number, not by its position, and a missing one leads
            // to a refusal instead of a write into another target's row.
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const TargetPoints &p) { return p.nr == r.target; });
            if (row == rows.end()) {
                refusal = Outcome::refused(
                    QStringLiteral("Für Scheibe %1 hat %2 keine Zeile. Bitte am Turnierrechner "
                                   "eintragen.")
                        .arg(r.target)
                        .arg(archer->name),
                    403);
                return;
            }
            // The paper card stays the record: where the desk has the card's total, the value
            // is kept and shows a difference instead of taking the total's place.
            DayTotals::enterPhoneValue(file, r.archer, rows,
                                       ScoreEntry{r.entry, r.archer, r.day, r.target, r.value, now,
                                                  ScoreEntry::Source::Phone, r.device});
        });
        if (refusal)
            return *refusal;
        return Outcome{duplicate ? Outcome::Kind::AlreadyStored : Outcome::Kind::Stored, {}, 200};
    } catch (const StoreError &e) {
        // A StoreError from one of the lookups ends here too, not only one from the write, and the
        // phone is told that the entry will be sent again.
        return Outcome::notStored(e.message());
    }
}

std::optional<GroupPage> page(TournamentFile &file, const QString &token)
{
    // Store errors are not caught in this function, unlike in apply, so a caller has to be ready
    // for them.
    const std::optional<GroupAccess> access = PhoneScoringTables::accessByToken(file.db(), token);
    if (!access)
        return std::nullopt;
    const TournamentSettings settings = file.settings();
    GroupPage p;
    p.access = *access;
    p.turnier = settings.name;
    p.targets = CardGeometry::targetOrder(
        settings.anzZiele, CardGeometry::startTarget(access->gruppe, false, settings.anzZiele));
    // Target numbers start at 1 and the name list at 0. With three names, target 4 gets an empty
    // one, which keeps both lists equally long.
    for (int t : p.targets)
        p.targetNames << (t <= settings.ziele.size() ? settings.ziele.at(t - 1) : QString());
    const ArcherFilter inGroup{
        {QStringLiteral("Gruppe"), ArcherCondition::Op::Equal, access->gruppe}};
    for (const Archer &a : file.archers(ArcherOrder::ByName, inGroup)) {
        // The same rule as in apply, so the page does not offer an archer whose entries would be
        // refused for this day.
        if (!attends(a, access->tag))
            continue;
        GroupArcher g{a, {}};
        const QList<TargetPoints> rows = file.targetPoints(a.id);
        // The phones' own values, also where the rows hold the card's.
        const DayRecord record = DayTotals::record(file, a.id, access->tag);
        // Values are appended in the order of p.targets: with targets 5, 6, 1 the third value
        // belongs to target 1. A target without a row passes an empty value on.
        for (int t : p.targets) {
            std::optional<int> v;
            for (const TargetPoints &row : rows)
                if (row.nr == t)
                    v = access->tag == 2 ? row.tag2 : row.tag1;
            g.values << record.shownOnPhone(t, v);
        }
        p.archers << g;
    }
    return p;
}

QJsonObject toJson(const GroupPage &p)
{
    QJsonArray targets;
    for (int i = 0; i < p.targets.size(); ++i)
        targets.append(QJsonObject{{QStringLiteral("nr"), p.targets.at(i)},
                                   {QStringLiteral("name"), p.targetNames.value(i)}});
    QJsonArray archers;
    for (const GroupArcher &a : p.archers) {
        QJsonArray values;
        // An empty value is sent as null, not as 0, because 0 is a valid score. It also holds its
        // place, as the values carry no target number.
        for (const std::optional<int> &v : a.values)
            values.append(v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
        archers.append(QJsonObject{{QStringLiteral("ID"), a.archer.id},
                                   {QStringLiteral("name"), a.archer.name},
                                   {QStringLiteral("werte"), values}});
    }
    return QJsonObject{{QStringLiteral("turnier"), p.turnier},
                       {QStringLiteral("gruppe"), p.access.gruppe},
                       {QStringLiteral("tag"), p.access.tag},
                       {QStringLiteral("scheiben"), targets},
                       {QStringLiteral("schuetzen"), archers}};
}

} // namespace PhoneEntry
