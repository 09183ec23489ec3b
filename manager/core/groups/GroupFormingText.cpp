/*
 * Turns a formed result into German sentences. report is the widest of them: it writes a groupLine
 * for each group used, a line with skipReason for each archer left out, and a summary joined from
 * sizes, counts and quality. Groups and skips name archers by index, so the entrants passed along
 * must be the very list the result was formed from.
 */
#include "manager/core/groups/GroupFormingText.h"

namespace GroupFormingText {

namespace {

// Small numbers as words, as one writes them in a sentence.
QString word(int n)
{
    static const char *const words[] = {"null",   "eine", "zwei", "drei", "vier", "fünf", "sechs",
                                        "sieben", "acht", "neun", "zehn", "elf",  "zwölf"};
    // The table covers 0 to 12, and the bound keeps the index inside it; 13 or a negative number
    // is written in digits. fromUtf8 decodes the umlauts in "fünf" and "zwölf".
    return n >= 0 && n <= 12 ? QString::fromUtf8(words[n]) : QString::number(n);
}

// Only exactly 1 takes the singular, so 0 reads "0 Schützen".
QString counted(int n, const QString &one, const QString &many)
{
    return n == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 ").arg(n) + many;
}

// "A", "A und B", "A, B und C".
QString listed(const QStringList &items)
{
    // value(0) yields an empty string for an empty list, where at(0) would be out of range.
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") +
           items.last();
}

QString range(int low, int high)
{
    // Equal bounds shrink to one number: "5" instead of "5 bis 5".
    return low == high ? QString::number(low) : QStringLiteral("%1 bis %2").arg(low).arg(high);
}

} // namespace

QString quality(const GroupForming::Quality &q, const GroupForming::Options &options)
{
    QStringList parts;
    if (options.clubs == GroupForming::Clubs::Mix)
        parts << (q.clubPairs == 0 ? QStringLiteral("keine Vereinspaare")
                                   : counted(q.clubPairs, QStringLiteral("Vereinspaar"),
                                             QStringLiteral("Vereinspaare")));
    else
        parts << (q.clubsSplit == 0
                      ? QStringLiteral("jeder Verein beisammen")
                      : counted(q.clubsSplit, QStringLiteral("Verein"), QStringLiteral("Vereine")) +
                            QStringLiteral(" mehr als nötig geteilt"));
    if (options.bows == GroupForming::Bows::Apart) {
        QStringList mixes;
        // The index is the number of bow classes, so counting starts at 2. A bowMixes of 0, 0, 3,
        // 1 gives "3 Gruppen mit zwei Bogenklassen, 1 Gruppe mit drei Bogenklassen"; a list
        // shorter than three entries adds nothing.
        for (int n = 2; n < q.bowMixes.size(); ++n)
            if (q.bowMixes.at(n) > 0)
                mixes << counted(q.bowMixes.at(n), QStringLiteral("Gruppe"),
                                 QStringLiteral("Gruppen")) +
                             QStringLiteral(" mit %1 Bogenklassen").arg(word(n));
        parts << (mixes.isEmpty() ? QStringLiteral("jede Gruppe mit einer Bogenklasse")
                                  : mixes.join(QStringLiteral(", ")));
    }
    // Families are mentioned only when one is split; an unsplit result says nothing about them.
    if (options.families && !q.familiesSplit.isEmpty())
        parts << (q.familiesSplit.size() == 1 ? QStringLiteral("Familie ")
                                              : QStringLiteral("Familien ")) +
                     listed(q.familiesSplit) + QStringLiteral(" geteilt");
    QString line = parts.join(QStringLiteral(", "));
    // Needs a line that is not empty. The clubs phrase is added under either setting, so there is
    // at least one part.
    line[0] = line.at(0).toUpper(); // "Keine Vereinspaare, …" starts a sentence
    return line;
}

QString heads(const GroupForming::Group &group, int days)
{
    if (days == 2)
        return QStringLiteral("Tag 1: %1, Tag 2: %2").arg(group.heads[0]).arg(group.heads[1]);
    return counted(group.heads[0], QStringLiteral("Schütze"), QStringLiteral("Schützen"));
}

QString sizes(const GroupForming::Result &result)
{
    const GroupForming::Quality &q = result.quality;
    const QString groups =
        counted(int(result.used.size()), QStringLiteral("Gruppe"), QStringLiteral("Gruppen"));
    if (q.days == 2)
        return QStringLiteral("%1, Tag 1: %2, Tag 2: %3 Schützen")
            .arg(groups, range(q.smallest[0], q.largest[0]), range(q.smallest[1], q.largest[1]));
    return QStringLiteral("%1 zu %2 Schützen").arg(groups, range(q.smallest[0], q.largest[0]));
}

QString counts(const GroupForming::Result &result)
{
    QStringList parts;
    if (result.kept > 0)
        parts << QStringLiteral("%1 behalten").arg(result.kept);
    parts << QStringLiteral("%1 neu eingeteilt").arg(result.placed);
    int without = 0;
    // Counts who has no group after forming, which can be fewer than those skipped: an archer left
    // out may still stand in an earlier group.
    for (const std::optional<int> &g : result.groups)
        without += g ? 0 : 1;
    if (without > 0)
        parts << QStringLiteral("%1 ohne Gruppe").arg(without);
    return parts.join(QStringLiteral(", "));
}

QString skipReason(const GroupForming::Skipped &skipped,
                   const QList<GroupForming::Entrant> &entrants)
{
    const GroupForming::Entrant &e = entrants.at(skipped.entrant);
    switch (skipped.reason) {
    case GroupForming::Skip::NoDay:
        return QStringLiteral("kommt an keinem Tag");
    case GroupForming::Skip::UnknownClass:
        return QStringLiteral("Klasse „%1“ unbekannt").arg(e.klasse);
    case GroupForming::Skip::UnknownBow:
        return QStringLiteral("Bogenklasse „%1“ unbekannt").arg(e.bogen);
    }
    // Reached only by a value outside the three reasons. A new Skip value needs its own case, or
    // its line ends without a reason.
    return {};
}

QString groupLine(const GroupForming::Group &group, const QList<GroupForming::Entrant> &entrants,
                  int days)
{
    QStringList names;
    for (int i : group.members)
        names << entrants.at(i).name;
    QString count =
        counted(int(group.members.size()), QStringLiteral("Schütze"), QStringLiteral("Schützen"));
    // On two days the members alone don't tell who shoots when, so the count is followed by the
    // heads per day, as in "5 Schützen (Tag 1: 5, Tag 2: 4)".
    if (days == 2)
        count += QStringLiteral(" (%1)").arg(heads(group, days));
    // The number fills both places of %1. Count and names then go in through one arg call, so a
    // percent sign in a name is not taken for a placeholder.
    return QStringLiteral("Gruppe %1 (Scheibe %1): %2 – %3")
        .arg(group.number)
        .arg(count, names.join(QStringLiteral(", ")));
}

QStringList report(const GroupForming::Result &result, const QList<GroupForming::Entrant> &entrants,
                   const GroupForming::Options &options)
{
    QStringList lines;
    for (const GroupForming::Group &g : result.used)
        lines << groupLine(g, entrants, result.quality.days);
    for (const GroupForming::Skipped &s : result.skipped) {
        const GroupForming::Entrant &e = entrants.at(s.entrant);
        QString line =
            QStringLiteral("Nicht eingeteilt: %1 – %2").arg(e.name, skipReason(s, entrants));
        // value gives an empty optional when the index is beyond the list, and the addition is
        // then left off.
        if (const std::optional<int> g = result.groups.value(s.entrant))
            line += QStringLiteral(" (bleibt in Gruppe %1)").arg(*g);
        lines << line;
    }
    // The seed is printed so that the same arrangement can be formed again from the same entrants
    // and options.
    lines << QStringLiteral("Zusammen: %1; %2. %3. Startwert %4.")
                 .arg(sizes(result), counts(result), quality(result.quality, options))
                 .arg(options.seed);
    return lines;
}

} // namespace GroupFormingText
