/*
 * Keeps two views of an archer's day in step: the appended score entries and the points stored in
 * the archer's row. The main path replays the day's entries into a DayRecord, appends the new
 * entry to both database and record, then writes whatever standing() gives into the day column.
 * Reading and writing share one transaction, so the decision rests on the state it changes. Where
 * a row holds a total the entries can't explain, entering a phone value or settling first records
 * it as a card total, because later steps would otherwise overwrite it.
 */
#include "manager/core/results/DayTotals.h"

#include "manager/store/PhoneScoringTables.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QUuid>
#include <tuple>

namespace DayTotals {
namespace {

const QString kDesk = QStringLiteral("Turnierrechner");

// Returns a reference so that callers can assign through it. Any day other than 2 means day 1,
// here and in the two helpers below.
std::optional<int> &cell(TargetPoints &row, int day)
{
    return day == 2 ? row.tag2 : row.tag1;
}

std::optional<int> storedDay(const ResultRow &row, int day)
{
    return day == 2 ? row.punkte2 : row.punkte1;
}

PointsWrite &setDay(PointsWrite &write, int day, std::optional<int> value)
{
    return day == 2 ? write.punkte2(value) : write.punkte1(value);
}

// The day's values in the per-target rows.
struct RowsDay {
    int sum = 0;
    // Tells a day whose entered values add up to 0 from a day without values.
    bool hasValues = false;
};

RowsDay rowsDay(const QList<TargetPoints> &rows, int day)
{
    RowsDay d;
    // The row is copied because cell() needs a modifiable one.
    for (TargetPoints row : rows)
        if (const std::optional<int> v = cell(row, day)) {
            d.sum += *v;
            d.hasValues = true;
        }
    return d;
}

ScoreEntry deskEntry(ArcherId id, int day, ScoreEntry::Source source, int value,
                     const QString &device, const QDateTime &now)
{
    return ScoreEntry{QUuid::createUuid().toString(QUuid::WithoutBraces),
                      id,
                      day,
                      std::nullopt,
                      value,
                      now,
                      source,
                      device};
}

// Updates the file and the replayed record together, so that standing() already reflects the new
// entry without a second read.
void keep(TournamentFile &file, DayRecord &record, const ScoreEntry &entry)
{
    PhoneScoringTables::addEntry(file.db(), entry);
    record.add(entry);
}

// A total in the row that the entries do not account for is the card's: kept before anything
// else changes the day.
void keepStoredCard(TournamentFile &file, DayRecord &record, const ResultRow &stored, int day,
                    const QList<TargetPoints> &rows, const QDateTime &now)
{
    const std::optional<int> total = storedDay(stored, day);
    // The row sum decides how the total is labelled. With a stored 412 and rows adding up to 412
    // the entry counts as the calculator's, and phone values then stay out of the rows; with rows
    // adding up to 400 it is a total found in the file, and the rows remain open to the phones.
    const RowsDay values = rowsDay(rows, day);
    if (!record.storedIsCard(total, values.hasValues))
        return;
    // Values that give the total were entered target by target: the rows are the card's.
    const QString how =
        values.hasValues && values.sum == *total ? DayRecord::kCalculator : DayRecord::kFile;
    keep(file, record,
         deskEntry(stored.archer.id, day, ScoreEntry::Source::Card, *total, how, now));
}

void countHits(PointsWrite &write, const QList<TargetPoints> &rows)
{
    // The sums run over both days, so the counts written are the archer's whole figures even when
    // one day's rows changed.
    const CalculatorSums sums = CalculatorSums::of(rows);
    write.kill(sums.kills).koerper(sums.bodyHits);
}

} // namespace

DayRecord record(TournamentFile &file, ArcherId id, int day)
{
    return DayRecord::of(PhoneScoringTables::entries(file.db(), id, day));
}

ResultRow typeCardTotal(TournamentFile &file, ArcherId id, int day, std::optional<int> value,
                        const QDateTime &now)
{
    file.db().writeTransaction([&] {
        const ResultRow before = ResultsStore::storedRow(file, id);
        if (!PhoneScoringTables::exist(file.db())) {
            // Without kept entries the row is the record, as it always was.
            if (storedDay(before, day) != value) {
                PointsWrite write;
                file.writePoints(id, setDay(write, day, value));
            }
            return;
        }
        DayRecord r = record(file, id, day);
        // Deleting adds an entry only if there is a card total to delete; the column is rewritten
        // below in either case.
        if (value)
            keep(file, r,
                 deskEntry(id, day, ScoreEntry::Source::Card, *value, DayRecord::kTyped, now));
        else if (r.card())
            keep(file, r,
                 deskEntry(id, day, ScoreEntry::Source::CardDeleted, 0, DayRecord::kTyped, now));
        // After a deletion the column falls back to the phones' sum, or becomes empty if the
        // phones entered nothing. With phones at 400 and a card of 412, deleting the card leaves
        // 400.
        PointsWrite write;
        file.writePoints(id, setDay(write, day, r.standing()));
    });
    return ResultsStore::storedRow(file, id);
}

ResultRow takeOverCard(TournamentFile &file, ArcherId id, const EnteredDays &taken,
                       QStringList *replaced, const QDateTime &now)
{
    ResultRow result;
    file.db().writeTransaction([&] {
        const CalculatorSums sums = CalculatorSums::of(file.targetPoints(id));
        result = ResultsStore::takeOver(file, id, sums, taken, replaced);
        if (!PhoneScoringTables::exist(file.db()))
            return;
        // These entries carry the calculator's mark, so the next replay of the day treats its rows
        // as the card's.
        for (const auto &[day, isTaken, sum] :
             {std::tuple{1, taken.day1, sums.day1}, std::tuple{2, taken.day2, sums.day2}})
            if (isTaken)
                PhoneScoringTables::addEntry(
                    file.db(),
                    deskEntry(id, day, ScoreEntry::Source::Card, sum, DayRecord::kCalculator, now));
    });
    return result;
}

EnteredDays takenDays(int openedDay, const EnteredDays &changed, const EnteredDays &entered)
{
    // A day emptied in the calculator isn't taken, even if it was opened or changed. Opened for
    // day 1 with day 2 changed, both are taken while both have values; with day 2 cleared, just
    // day 1 is.
    return {entered.day1 && (openedDay == 1 || changed.day1),
            entered.day2 && (openedDay == 2 || changed.day2)};
}

void enterPhoneValue(TournamentFile &file, ArcherId archer, QList<TargetPoints> &rows,
                     const ScoreEntry &entry)
{
    const int day = entry.tag;
    file.db().writeTransaction([&] {
        const ResultRow before = ResultsStore::storedRow(file, archer);
        DayRecord r = record(file, archer, day);
        // This must come before the new entry is kept, because the stored total is compared with
        // what the entries give so far. A stored 400 matches phones at 400; once a further 20 were
        // added, the same 400 would differ from 420 and be mistaken for a card total.
        keepStoredCard(file, r, before, day, rows, entry.zeit);
        keep(file, r, entry);
        PointsWrite write;
        // The card's values entered in the calculator stay in the rows.
        if (!r.rowsHoldCard() && entry.nr) {
            for (TargetPoints &row : rows)
                if (row.nr == *entry.nr && cell(row, day) != entry.wert) {
                    cell(row, day) = entry.wert;
                    ResultsStore::saveTargetRow(file, row);
                }
            countHits(write, rows);
        }
        // A card total keeps the column unless the desk chose the phones' current sum. With a card
        // of 412 and 400 chosen from the phones, a new value raising the sum to 405 voids that
        // choice and the column shows 412 again.
        setDay(write, day, r.standing());
        // The other day keeps its total; an empty one takes its sum as "Übernehmen" does.
        const int other = day == 2 ? 1 : 2;
        setDay(write, other, storedDay(before, other).value_or(rowsDay(rows, other).sum));
        file.writePoints(archer, write);
    });
}

void settle(TournamentFile &file, ArcherId id, int day, int value, const QDateTime &now)
{
    file.db().writeTransaction([&] {
        const ResultRow before = ResultsStore::storedRow(file, id);
        QList<TargetPoints> rows = file.targetPoints(id);
        DayRecord r = record(file, id, day);
        keepStoredCard(file, r, before, day, rows, now);
        // Read after keepStoredCard, so a total that stood only in the row can be chosen as the
        // card's.
        const int phone = r.phoneSum();
        const std::optional<int> card = r.card();
        if (value != phone && value != card)
            throw StoreError(QStringLiteral("%1 Punkte sind weder der Wert des Handys (%2) noch "
                                            "der der Karte (%3).")
                                 .arg(value)
                                 .arg(phone)
                                 .arg(card ? QString::number(*card) : QStringLiteral("keiner")));
        // On being added, the entry notes the phone and card totals of this moment; the choice
        // holds only while both stay the same.
        keep(file, r, deskEntry(id, day, ScoreEntry::Source::Desk, value, kDesk, now));
        PointsWrite write;
        // When both totals are equal the choice counts as the card's, and the rows stay as they
        // are.
        if (value == phone && value != card) {
            rows = ResultsStore::openTargetRows(file, id, file.settings().anzZiele);
            for (TargetPoints &row : rows) {
                const auto it = r.phoneValues().constFind(row.nr);
                // A target without a phone value is emptied, so that no card value is left among
                // the phones' values.
                const std::optional<int> wanted =
                    it == r.phoneValues().cend() ? std::nullopt : std::optional<int>(*it);
                if (cell(row, day) != wanted) {
                    cell(row, day) = wanted;
                    ResultsStore::saveTargetRow(file, row);
                }
            }
            countHits(write, rows);
        }
        file.writePoints(id, setDay(write, day, r.standing()));
    });
}

} // namespace DayTotals
