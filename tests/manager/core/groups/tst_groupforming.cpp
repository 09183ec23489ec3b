// Forming groups by rules: every row of the table is a small tournament whose groups must keep
// the hard rules (every attending archer in exactly one group, sizes within bounds and balanced
// per day, families together, kept archers where they were, the groups used spread over the
// course) and, where the field is small enough, be as good as an exhaustive search finds.
#include "manager/core/groups/GroupForming.h"
#include "manager/core/groups/GroupFormingText.h"

#include <QSet>
#include <QtTest>
#include <functional>

using namespace GroupForming;

// Makes the type storable in a QVariant, which addColumn() and QFETCH need to carry it from a
// _data slot to its test. A new column type of our own needs its own line here.
Q_DECLARE_METATYPE(GroupForming::Course)
Q_DECLARE_METATYPE(GroupForming::Options)
Q_DECLARE_METATYPE(QList<GroupForming::Entrant>)
Q_DECLARE_METATYPE(GroupForming::Quality)

namespace {

// The values fill Course by position, so they must stay in its order: targets, days, classes,
// bows. Archers whose class or bow is not in these two lists, such as "Jugend" or "JB", are not
// placeable.
Course course(int targets, int days = 1)
{
    return {targets,
            days,
            {QStringLiteral("Herren"), QStringLiteral("Damen")},
            {QStringLiteral("LB"), QStringLiteral("BB"), QStringLiteral("CU")}};
}

// Builds a list of entrants by chained calls. add() and club() return a reference to the Field
// itself, so with a temporary Field() the result must be copied within the same statement, as the
// rows do by taking `.entrants`.
struct Field {
    QList<Entrant> entrants;
    Field &add(const QString &name, const QString &club, int anwTage = 12,
               std::optional<int> gruppe = std::nullopt, const QString &bow = QStringLiteral("LB"),
               const QString &klasse = QStringLiteral("Herren"))
    {
        // The id is the position plus one, while Result::groups, Skipped::entrant and
        // Group::members use the position from 0. In anwTage, 12 means both days, 1 or 2 that day
        // alone and 0 no day.
        entrants.append({ArcherId(entrants.size() + 1), name, club, klasse, bow, anwTage, gruppe});
        return *this;
    }
    // `n` archers of `club`, each with a surname of his own.
    Field &club(const QString &club, int n, int anwTage = 12, const QString &bow = "LB")
    {
        // The number is part of the first word, so "A0 Vorname" and "A1 Vorname" have different
        // surnames and form no family. Counting starts at 0 in each call, so two calls for the
        // same club would repeat surnames and create families.
        for (int i = 0; i < n; ++i)
            add(QStringLiteral("%1%2 Vorname").arg(club).arg(i), club, anwTage, {}, bow);
        return *this;
    }
};

Options opts(std::function<void(Options &)> change = {})
{
    // Bows are mixed before `change` runs, so a row can still set Bows::Apart. Everything else
    // keeps the default of Options; the error texts below rely on its largest size of 5.
    Options o;
    o.bows = Bows::Mixed;
    // The default argument is an empty std::function, and calling that would throw.
    if (change)
        change(o);
    return o;
}

QString clubKey(const Entrant &e)
{
    // Spelling with other case or with blanks around it is the same club. An archer without a club
    // gets an empty key, which callers must test for, or all clubless archers would look like one
    // club.
    return e.verein.trimmed().toCaseFolded();
}
QString familyKey(const Entrant &e)
{
    // The line break keeps club and surname apart, so that club "AB" with surname "C" differs from
    // club "A" with surname "BC". The surname is read by the function under test, which surnames()
    // checks on its own.
    return clubKey(e) + QLatin1Char('\n') + surname(e.name).toCaseFolded();
}

bool placeable(const Course &c, const Entrant &e)
{
    // attends() looks at the days of the course too: somebody coming on day 2 only (anwTage 2)
    // attends nothing on a one-day course and is not placeable.
    const std::array<bool, 2> days = attends(e.anwTage, c.days);
    return (days[0] || days[1]) && c.klassen.contains(e.klasse) && c.bogen.contains(e.bogen);
}

bool kept(const Course &c, const Entrant &e, const Options &o)
{
    // Class, bow and days are not asked here, so an archer with an unknown bow but a valid number
    // counts as kept. Callers therefore test kept() before placeable(). A number outside 1 to
    // targets does not count, and the archer is placed like one without a group.
    return o.keep && e.gruppe && *e.gruppe >= 1 && *e.gruppe <= c.targets;
}

// Club pairs counted on their own: two archers of one club, not of one family when families
// count, in one group and on one day.
int clubPairs(const Course &c, const QList<Entrant> &entrants, const QList<std::optional<int>> &g,
              const Options &o)
{
    // A pair counts once, even if both archers shoot together on two days. Seven club mates split
    // 3, 2 and 2 make 3 + 1 + 1 = 5 pairs.
    int n = 0;
    for (int i = 0; i < entrants.size(); ++i)
        for (int j = i + 1; j < entrants.size(); ++j) {
            const Entrant &a = entrants.at(i);
            const Entrant &b = entrants.at(j);
            // The first test drops archers without a group; without it two of them would compare
            // as equal. The empty club is dropped for the same reason.
            if (!g.at(i) || g.at(i) != g.at(j) || clubKey(a).isEmpty() || clubKey(a) != clubKey(b))
                continue;
            if (o.families && familyKey(a) == familyKey(b))
                continue;
            const auto da = attends(a.anwTage, c.days), db = attends(b.anwTage, c.days);
            // Two club mates of one group who come on different days do not meet, so they are no
            // pair.
            if ((da[0] && db[0]) || (da[1] && db[1]))
                ++n;
        }
    return n;
}

// Head counts per group number and day.
QMap<int, std::array<int, 2>> heads(const Course &c, const QList<Entrant> &entrants,
                                    const QList<std::optional<int>> &g)
{
    QMap<int, std::array<int, 2>> out;
    for (int i = 0; i < entrants.size(); ++i) {
        if (!g.at(i))
            continue;
        const auto days = attends(entrants.at(i).anwTage, c.days);
        // Creates the entry with both counts at zero on first use. Only groups with a member
        // appear in the map, and a group whose members all come on day 2 appears with 0 for day 1.
        auto &h = out[*g.at(i)];
        for (int d = 0; d < 2; ++d)
            h[d] += days[d] ? 1 : 0;
    }
    return out;
}

// Whether the sizes are balanced: per day the head counts of the groups used differ by at most
// one, and none is above the largest size.
bool balanced(const Course &c, const QList<Entrant> &entrants, const QList<std::optional<int>> &g,
              const Options &o)
{
    // Sizes are compared day by day, not by members: with 4, 4 and 3 heads a day passes, with 4, 3
    // and 2 it fails. A used group that is empty on one day takes part with 0.
    const auto h = heads(c, entrants, g);
    for (int d = 0; d < c.days; ++d) {
        int low = INT_MAX, high = 0;
        for (const auto &day : h) {
            low = std::min(low, day[d]);
            high = std::max(high, day[d]);
        }
        // Without any group, low and high still hold their start values and say nothing, so the
        // day passes.
        if (!h.isEmpty() && (high - low > 1 || high > o.maxSize))
            return false;
    }
    return true;
}

bool familiesTogether(const Course &c, const QList<Entrant> &entrants,
                      const QList<std::optional<int>> &g)
{
    QHash<QString, std::optional<int>> seen;
    for (int i = 0; i < entrants.size(); ++i) {
        const Entrant &e = entrants.at(i);
        // Archers without a club have no family, however alike their surnames. Kept archers who
        // are not placeable are passed over too, so they do not tie their family to their group.
        if (!g.at(i) || clubKey(e).isEmpty() || !placeable(c, e))
            continue;
        const QString key = familyKey(e);
        // Comparing with the group last stored is enough: the function returns at the first
        // difference, so all earlier members of the family share that group.
        if (seen.contains(key) && seen.value(key) != g.at(i))
            return false;
        seen.insert(key, g.at(i));
    }
    return true;
}

// The least club pairs any arrangement of the movable archers over the groups `numbers` has
// that keeps the hard rules (balanced sizes, families together), and the least weighed cost of
// all arrangements. Symmetric group numbers are tried once when no archer is kept.
struct Best {
    // Stays at INT_MAX when no arrangement keeps the hard rules, for example with six of a family
    // and groups of at most five. A comparison with `<=` then holds for any result.
    int pairs = INT_MAX;
    qint64 cost = std::numeric_limits<qint64>::max();
};
Best exhaustive(const Course &c, const QList<Entrant> &entrants, const Options &o,
                const QList<int> &numbers)
{
    // The one working arrangement, indexed like entrants. place() writes and clears only the
    // places of movable archers, while kept ones hold their group and those left out stay without
    // one throughout the search.
    QList<std::optional<int>> g;
    QList<int> movable;
    bool anyKept = false;
    for (int i = 0; i < entrants.size(); ++i) {
        const Entrant &e = entrants.at(i);
        if (kept(c, e, o)) {
            g.append(e.gruppe);
            anyKept = true;
        } else {
            g.append(std::nullopt);
            if (placeable(c, e))
                movable.append(i);
        }
    }
    Best best;
    // Gives the k-th movable archer each allowed group in turn and goes on to the next archer;
    // when all are placed, the arrangement is judged. It is a std::function because the lambda has
    // to call itself by name.
    std::function<void(int, int)> place = [&](int k, int usedSoFar) {
        if (k == movable.size()) {
            if (balanced(c, entrants, g, o) && familiesTogether(c, entrants, g))
                best.pairs = std::min(best.pairs, clubPairs(c, entrants, g, o));
            // Stands outside the condition above, so arrangements that break balance or split
            // families compete as well. The cost of a result must therefore hold its own against
            // them, even in a row where no arrangement passes both rules.
            best.cost = std::min(best.cost, assess(c, entrants, o, g).cost);
            return;
        }
        // Without kept archers, groups differ only by number, so an archer may join a group
        // already opened or open the next one. Four archers on three groups then give 14
        // arrangements instead of 81. A kept archer makes his group different from the others, so
        // all numbers must be tried.
        const int limit =
            anyKept ? int(numbers.size()) : std::min(int(numbers.size()), usedSoFar + 1);
        for (int s = 0; s < limit; ++s) {
            g[movable.at(k)] = numbers.at(s);
            place(k + 1, std::max(usedSoFar, s + 1));
        }
        // Clears the place again, so that the caller gets `g` back as it was before this archer
        // was tried.
        g[movable.at(k)] = std::nullopt;
    };
    place(0, 0);
    return best;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class TestGroupForming : public QObject {
    Q_OBJECT

private slots:
    // ---- the small rules ------------------------------------------------------------------------

    void surnames_data()
    {
        // The surname ends at the first blank or comma after any leading blanks; a hyphen does not
        // end it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::newRow("blank") << "Huber Anna"
                               << "Huber";
        QTest::newRow("comma") << "Huber, Anna"
                               << "Huber";
        QTest::newRow("comma without blank") << "Huber,Anna"
                                             << "Huber";
        QTest::newRow("double name") << "Müller-Lüdenscheidt Hans"
                                     << "Müller-Lüdenscheidt";
        QTest::newRow("one word") << "Jäger"
                                  << "Jäger";
        QTest::newRow("blanks around") << "  Weiß  Karl "
                                       << "Weiß";
    }
    void surnames()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        // Needs the qualified name, because QFETCH has just declared a local variable called
        // surname that hides the function.
        QCOMPARE(GroupForming::surname(name), surname);
    }

    void spread_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("targets");
        QTest::addColumn<QList<int>>("numbers");
        // The expected numbers are 1 plus i × targets / groups, rounded to the nearest. For 10 on
        // 28 the step is 2.8, so i = 1 gives 3 and target 4, and i = 3 gives 8.4, rounded to 8,
        // and target 9.
        QTest::newRow("10 on 28") << 10 << 28 << QList<int>{1, 4, 7, 9, 12, 15, 18, 21, 23, 26};
        QTest::newRow("3 on 28") << 3 << 28 << QList<int>{1, 10, 20};
        QTest::newRow("every target") << 4 << 4 << QList<int>{1, 2, 3, 4};
        QTest::newRow("one") << 1 << 28 << QList<int>{1};
        QTest::newRow("half") << 4 << 8 << QList<int>{1, 3, 5, 7};
        QTest::newRow("none") << 0 << 28 << QList<int>{};
    }
    void spread()
    {
        QFETCH(int, groups);
        QFETCH(int, targets);
        QFETCH(QList<int>, numbers);
        QCOMPARE(spreadNumbers(groups, targets), numbers);
        // With no kept group and spreading on, usedNumbers() must come to the same numbers as
        // spreadNumbers().
        QCOMPARE(usedNumbers(groups, targets, {}, true), numbers);
    }

    void usedWithKept_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<bool>("spread");
        QTest::addColumn<QList<int>>("used");
        // All rows stand for a course of 12 targets, which usedWithKept() passes. Without
        // spreading, the lowest free numbers fill up: 1 and 3 join the kept 2 and 7.
        QTest::newRow("low numbers free")
            << 4 << QList<int>{2, 7} << false << QList<int>{1, 2, 3, 7};
        QTest::newRow("as far as can be") << 3 << QList<int>{1} << true << QList<int>{1, 5, 9};
        // Kept groups are not given up when fewer would do: two are asked for, three are kept,
        // three are used.
        QTest::newRow("kept are enough") << 2 << QList<int>{3, 5, 8} << true << QList<int>{3, 5, 8};
        // From 3 round the end to 1 are 10 targets, from 1 to 3 only 2. Both new groups go into
        // the long stretch and cut it in thirds: 3 + 3.3 gives 6, 3 + 6.7 gives 10.
        QTest::newRow("into the longer stretch")
            << 4 << QList<int>{1, 3} << true << QList<int>{1, 3, 6, 10};
        // The step is 12 / 3 = 4, so the groups after 11 would be 15 and 19, which are targets 3
        // and 7 counted round the course. The list comes back in ascending order.
        QTest::newRow("round the end of the course")
            << 3 << QList<int>{11} << true << QList<int>{3, 7, 11};
    }
    void usedWithKept()
    {
        QFETCH(int, groups);
        QFETCH(QList<int>, kept);
        QFETCH(bool, spread);
        QFETCH(QList<int>, used);
        QCOMPARE(usedNumbers(groups, 12, kept, spread), used);
    }

    // ---- the rule on small tournaments ---------------------------------------------------------

    void rules_data()
    {
        QTest::addColumn<Course>("course");
        QTest::addColumn<QList<Entrant>>("entrants");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("groups");   // how many groups get archers
        QTest::addColumn<bool>("balance"); // sizes must be balanced per day
        QTest::addColumn<int>("pairs");    // club pairs expected (-1: not fixed)

        // Twelve archers make three groups of four, each with one archer of each club, hence no
        // pair.
        QTest::newRow("four clubs of three mix")
            << course(3) << Field().club("A", 3).club("B", 3).club("C", 3).club("D", 3).entrants
            << opts() << 3 << true << 0;
        // Seven of one club on three groups fall at best 3, 2 and 2, which makes 3 + 1 + 1 = 5
        // pairs.
        QTest::newRow("one club of seven")
            << course(3) << Field().club("A", 7).club("B", 3).club("C", 2).entrants << opts() << 3
            << true << 5;
        // Nine archers use three of the six targets. The four of A and the four of B each have to
        // double up once, which makes two pairs.
        QTest::newRow("more targets than the smallest size allows")
            << course(6) << Field().club("A", 4).club("B", 4).club("C", 1).entrants << opts() << 3
            << true << 2;
        // Ten archers, but only 8 heads on day 1 (A, B, D and the one without a club) and 7 on day
        // 2 (A, C, D). Two groups of at most five can hold that, since sizes count per day.
        QTest::newRow("two days, come and go") << course(3, 2)
                                               << Field()
                                                      .club("A", 3)
                                                      .club("B", 2, 1)
                                                      .club("C", 2, 2)
                                                      .club("D", 2)
                                                      .add("Eins Ohneverein", "", 1)
                                                      .entrants
                                               << opts() << 2 << true << -1;
        // The three Hubers fill one of three groups of three. Family members are no club pairs, so
        // 0 can be reached. "Maier, Jo" and "Maier Ute" are one family in spite of the comma.
        QTest::newRow("families together") << course(3)
                                           << Field()
                                                  .add("Huber Anna", "A")
                                                  .add("Huber Karl", "A")
                                                  .add("Huber Lena", "A")
                                                  .add("Maier, Jo", "B")
                                                  .add("Maier Ute", "B")
                                                  .club("C", 1)
                                                  .club("D", 1)
                                                  .club("E", 1)
                                                  .club("F", 1)
                                                  .entrants
                                           << opts() << 3 << true << 0;
        QTest::newRow("same surname, other club: no family") << course(2)
                                                             << Field()
                                                                    .add("Huber Anna", "A")
                                                                    .add("Huber Karl", "B")
                                                                    .add("Huber Lena", "C")
                                                                    .add("Huber Max", "D")
                                                                    .club("A", 1)
                                                                    .club("B", 1)
                                                                    .entrants
                                                             << opts() << 2 << true << 0;
        // With families off, the two Hubers and the two Maiers count as ordinary club mates, so 0
        // is reached only by splitting both.
        QTest::newRow("families ignored are club pairs")
            << course(2)
            << Field()
                   .add("Huber Anna", "A")
                   .add("Huber Karl", "A")
                   .add("Maier Ute", "B")
                   .add("Maier Jo", "B")
                   .club("C", 2)
                   .entrants
            << opts([](Options &o) { o.families = false; }) << 2 << true << 0;
        QTest::newRow("clubs together")
            << course(3) << Field().club("A", 4).club("B", 4).club("C", 4).entrants
            << opts([](Options &o) { o.clubs = Clubs::Together; }) << 3 << true << -1;
        QTest::newRow("bows apart")
            << course(3)
            << Field().club("A", 4, 12, "LB").club("B", 4, 12, "BB").club("C", 4, 12, "CU").entrants
            << opts([](Options &o) { o.bows = Bows::Apart; }) << 3 << true << -1;
        // Nine archers make three groups of three: beside the kept ones, group 1 has room for one
        // more, group 2 for two and group 3 for three.
        QTest::newRow("kept stay, the rest balance") << course(3)
                                                     << Field()
                                                            .add("Kept Eins", "A", 12, 1)
                                                            .add("Kept Zwei", "A", 12, 1)
                                                            .add("Kept Drei", "B", 12, 2)
                                                            .club("C", 3)
                                                            .club("D", 3)
                                                            .entrants
                                                     << opts() << 3 << true << -1;
        // All three of A come in with group 1; 0 pairs shows that these numbers were ignored and
        // the three were spread over three groups.
        QTest::newRow("all anew") << course(3)
                                  << Field()
                                         .add("Erster Eins", "A", 12, 1)
                                         .add("Zweiter Zwei", "A", 12, 1)
                                         .add("Dritter Drei", "A", 12, 1)
                                         .club("C", 3)
                                         .club("D", 3)
                                         .entrants
                                  << opts([](Options &o) { o.keep = false; }) << 3 << true << 0;
        // Three archers are left out, but the last one, whose bow is unknown, has group 2 and
        // stays there as kept. Seven archers share two groups as 4 and 3, and A and B each split 2
        // and 1, which makes two pairs.
        QTest::newRow("left out: no day, unknown class and bow")
            << course(3)
            << Field()
                   .club("A", 3)
                   .club("B", 3)
                   .add("Zweiter Tag", "C", 2)
                   .add("Kein Tag", "C", 0)
                   .add("Fremde Klasse", "C", 12, {}, "LB", "Jugend")
                   .add("Fremder Bogen", "C", 12, 2, "JB")
                   .entrants
            << opts() << 2 << true << 2;
        QTest::newRow("fewer than the smallest size")
            << course(5) << Field().club("A", 1).club("B", 1).entrants << opts() << 1 << true << -1;
        QTest::newRow("few on many targets, not spread")
            << course(28) << Field().club("A", 3).club("B", 3).club("C", 3).entrants
            << opts([](Options &o) { o.spread = false; }) << 3 << true << 0;
        QTest::newRow("few on many targets, spread")
            << course(28) << Field().club("A", 3).club("B", 3).club("C", 3).entrants << opts() << 3
            << true << 0;
        // A family of six with groups of at most five is split in two; balance gives way to it.
        QTest::newRow("family larger than the largest group") << course(3)
                                                              << Field()
                                                                     .add("Huber A", "H")
                                                                     .add("Huber B", "H")
                                                                     .add("Huber C", "H")
                                                                     .add("Huber D", "H")
                                                                     .add("Huber E", "H")
                                                                     .add("Huber F", "H")
                                                                     .club("X", 3)
                                                                     .entrants
                                                              << opts() << 3 << true << -1;
        // Nine archers on three groups would be 3, 3 and 3. The family needs a group of four,
        // which leaves five for the other two, so sizes such as 4, 3 and 2 are accepted and
        // balance is not asked for.
        QTest::newRow("family of four where groups hold three")
            << course(3)
            << Field()
                   .add("Huber A", "H")
                   .add("Huber B", "H")
                   .add("Huber C", "H")
                   .add("Huber D", "H")
                   .club("X", 3)
                   .club("Y", 2)
                   .entrants
            << opts([](Options &o) { o.maxSize = 4; }) << 3 << false << -1;
    }

    void rules()
    {
        QFETCH(Course, course);
        QFETCH(QList<Entrant>, entrants);
        QFETCH(Options, options);
        QFETCH(int, groups);
        QFETCH(bool, balance);
        QFETCH(int, pairs);

        const Result r = form(course, entrants, options);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // One place per entrant, in the same order; the checks below index both lists alike. On an
        // error the groups are empty, so r.ok() has to be tested first.
        QCOMPARE(r.groups.size(), entrants.size());

        // Every archer who can shoot is in exactly one group of the course; kept ones stay.
        for (int i = 0; i < entrants.size(); ++i) {
            const Entrant &e = entrants.at(i);
            // Asked before placeable(), because a kept archer stays even if his bow or class is
            // unknown.
            if (kept(course, e, options)) {
                QCOMPARE(r.groups.at(i), e.gruppe);
            } else if (placeable(course, e)) {
                QVERIFY2(r.groups.at(i), qPrintable(e.name));
                QVERIFY(*r.groups.at(i) >= 1 && *r.groups.at(i) <= course.targets);
            } else {
                QCOMPARE(r.groups.at(i), std::optional<int>());
                QVERIFY(std::any_of(r.skipped.cbegin(), r.skipped.cend(),
                                    [i](const Skipped &s) { return s.entrant == i; }));
            }
        }
        QCOMPARE(int(r.used.size()), groups);
        int members = 0;
        for (const Group &g : r.used)
            members += int(g.members.size());
        // The groups and their member lists must tell the same story: the members of all groups
        // add up to the archers who have a number.
        QCOMPARE(members, int(std::count_if(r.groups.cbegin(), r.groups.cend(),
                                            [](const auto &g) { return bool(g); })));

        if (balance)
            QVERIFY(balanced(course, entrants, r.groups, options));
        // Holds also in rows that do not ask for balance: no group is above the largest size on
        // any day.
        for (const auto &h : heads(course, entrants, r.groups))
            for (int d = 0; d < course.days; ++d)
                QVERIFY(h[d] <= options.maxSize);
        // Families stay together whenever the largest group holds them.
        if (options.families &&
            QTest::currentDataTag() != QLatin1String("family larger than the largest group"))
            QVERIFY(familiesTogether(course, entrants, r.groups));
        // A row with -1 leaves the number open; the comparison with the exhaustive search still
        // judges it.
        if (pairs >= 0)
            QCOMPARE(clubPairs(course, entrants, r.groups, options), pairs);
        // The number reported to the organiser must agree with the count made here independently.
        QCOMPARE(r.quality.clubPairs, clubPairs(course, entrants, r.groups, options));

        // Group g starts at target g: without kept archers the groups used stand evenly over the
        // course, or at its first targets.
        if (!std::any_of(entrants.cbegin(), entrants.cend(),
                         [&](const Entrant &e) { return kept(course, e, options); })) {
            QList<int> numbers;
            for (const Group &g : r.used)
                numbers << g.number;
            QList<int> expected;
            for (int g = 1; g <= groups; ++g)
                expected << g;
            // The lists are compared in order, so the groups used must come sorted by number.
            // Three groups on 28 targets stand at 1, 10 and 20 when spread, otherwise at 1, 2 and
            // 3.
            QCOMPARE(numbers, options.spread ? spreadNumbers(groups, course.targets) : expected);
        }

        // The same seed gives the same groups.
        QCOMPARE(form(course, entrants, options).groups, r.groups);

        // As good as any arrangement there is.
        int movable = 0;
        for (const Entrant &e : entrants)
            movable += placeable(course, e) && !kept(course, e, options) ? 1 : 0;
        // Keeps the search short: twelve archers on three groups are 88,574 arrangements, and each
        // further archer about triples that.
        if (movable <= 12) {
            QList<int> numbers;
            // The search runs over the groups the result uses, so it judges who shoots where, not
            // the choice of group numbers.
            for (const Group &g : r.used)
                numbers << g.number;
            const Best best = exhaustive(course, entrants, options, numbers);
            QCOMPARE(r.cost, best.cost);
            // Club pairs are compared only where avoiding them is the aim and bows do not compete
            // with it. The result must be balanced as well, since best.pairs comes from balanced
            // arrangements only.
            if (options.bows == Bows::Mixed && options.clubs == Clubs::Mix &&
                balanced(course, entrants, r.groups, options))
                QVERIFY(clubPairs(course, entrants, r.groups, options) <= best.pairs);
        }
    }

    void splitFamilyIsSaid()
    {
        Field f;
        for (const char *n : {"A", "B", "C", "D", "E", "F"})
            f.add(QStringLiteral("Huber %1").arg(QLatin1String(n)), "H");
        f.club("X", 3);
        const Result r = form(course(3), f.entrants, opts());
        QVERIFY(r.ok());
        QCOMPARE(r.quality.familiesSplit, QStringList{QStringLiteral("Huber")});
        QVERIFY(GroupFormingText::quality(r.quality, opts()).contains("Familie Huber geteilt"));
        // In parts of three: neither part bigger than it must be.
        QMap<int, int> hubers;
        // The Hubers were added first and hold places 0 to 5. Six with at most five per group need
        // two parts, and 3 and 3 is expected rather than 5 and 1.
        for (int i = 0; i < 6; ++i)
            ++hubers[*r.groups.at(i)];
        QCOMPARE(hubers.values(), (QList<int>{3, 3}));
    }

    void keptFamilyDrawsItsNewMember()
    {
        const Field f =
            Field().add("Huber Anna", "A", 12, 2).add("Huber Karl", "A").club("B", 2).club("C", 2);
        const Result r = form(course(3), f.entrants, opts());
        QVERIFY(r.ok());
        // Place 1 is Huber Karl, who came without a group; Huber Anna is kept in group 2, so he
        // has to join her there.
        QCOMPARE(r.groups.at(1), std::optional<int>(2));
    }

    // Forty archers of eight clubs leave many arrangements without a club pair, so the seed
    // decides which one comes out. Each must be free of pairs and balanced, and five seeds must
    // give at least three different ones.
    void seedsGiveOtherArrangements()
    {
        Field f;
        for (const char *club : {"A", "B", "C", "D", "E", "F", "G", "H"})
            f.club(QString::fromLatin1(club), 5);
        QSet<QString> arrangements;
        for (quint32 seed = 1; seed <= 5; ++seed) {
            Options o = opts();
            o.seed = seed;
            const Result r = form(course(10), f.entrants, o);
            QVERIFY(r.ok());
            QCOMPARE(r.quality.clubPairs, 0);
            QVERIFY(balanced(course(10), f.entrants, r.groups, o));
            QString text;
            // Each archer is placeable, so each has a number to read. The comma keeps 1, 12 and
            // 11, 2 from giving the same text.
            for (const auto &g : r.groups)
                text += QString::number(*g) + QLatin1Char(',');
            arrangements.insert(text);
        }
        QVERIFY(arrangements.size() >= 3);
    }

    void aLargeFieldKeepsEveryRule()
    {
        // 150 archers of 15 clubs, two days, families, three bows on 28 targets.
        Field f;
        // Surnames repeat after 40 and clubs after 15, so both agree only 120 apart, which makes
        // 30 families of two. Their bows can differ: archer 0 has LB, archer 120 has CU, and they
        // must still stay together although bows are to be apart.
        for (int i = 0; i < 150; ++i) {
            const int days[] = {12, 12, 12, 12, 12, 12, 1, 2};
            const QString bows[] = {"LB", "BB", "CU"};
            // Archers i and i + 120 are a family.
            f.add(QStringLiteral("Name%1 Vorname").arg(i % 40),
                  QStringLiteral("Verein %1").arg(i % 15), days[i % 8], {}, bows[(i / 7) % 3]);
        }
        Options o = opts([](Options &x) { x.bows = Bows::Apart; });
        const Course c = course(28, 2);
        const Result r = form(c, f.entrants, o);
        QVERIFY(r.ok());
        for (const auto &g : r.groups)
            QVERIFY(g && *g >= 1 && *g <= 28);
        // Of the 150 archers, 114 come on both days and 18 on each single day, which makes 132
        // heads a day. On 28 groups, balance means 20 groups of five and 8 of four.
        QVERIFY(balanced(c, f.entrants, r.groups, o));
        QVERIFY(familiesTogether(c, f.entrants, r.groups));
        QCOMPARE(int(r.used.size()), 28);
    }

    // ---- when the rules cannot be met -----------------------------------------------------------

    void errors_data()
    {
        QTest::addColumn<Course>("course");
        QTest::addColumn<QList<Entrant>>("entrants");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("error");
        // The messages are compared as a whole, so a change of wording has to be made here too. On
        // a one-day course the text names no day.
        QTest::newRow("more archers than targets hold")
            << course(2) << Field().club("A", 11).entrants << opts()
            << "Zu viele Schützen: 11, aber 2 Scheiben mit höchstens 5 Schützen je Gruppe "
               "fassen nur 10.";
        // The four of A come on both days and the seven of B on day 2 only, so day 2 has 11 heads
        // and day 1 only 4. The day that overflows is named.
        QTest::newRow("on the busier day")
            << course(2, 2) << Field().club("A", 4, 12).club("B", 7, 2).entrants << opts()
            << "Zu viele Schützen: 11 am Tag 2, aber 2 Scheiben mit höchstens 5 Schützen je "
               "Gruppe fassen nur 10.";
        QTest::newRow("smallest above largest")
            << course(4) << Field().club("A", 4).entrants << opts([](Options &o) { o.minSize = 6; })
            << "Gruppengröße 6 bis 5: die kleinste Gruppe muss 1 bis 99 Schützen haben und "
               "darf nicht größer als die größte sein.";
        QTest::newRow("no targets") << course(0) << Field().club("A", 2).entrants << opts()
                                    << "Das Turnier hat keine Scheiben, also keine Gruppen.";
    }
    void errors()
    {
        QFETCH(Course, course);
        QFETCH(QList<Entrant>, entrants);
        QFETCH(Options, options);
        QFETCH(QString, error);
        const Result r = form(course, entrants, options);
        QCOMPARE(r.error, error);
        // A failed run hands out no partial arrangement.
        QVERIFY(r.groups.isEmpty());
    }

    // ---- what it says ----------------------------------------------------------------------

    void qualityLine_data()
    {
        QTest::addColumn<Quality>("quality");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("line");
        Quality q;
        q.clubPairs = 2;
        // The index is the number of bow classes in a group and the value how many groups have
        // that many: here one group with two classes.
        q.bowMixes = {0, 0, 1};
        q.familiesSplit = {QStringLiteral("Huber")};
        Options apart = opts([](Options &o) { o.bows = Bows::Apart; });
        QTest::newRow("as the organiser reads it")
            << q << apart
            << "2 Vereinspaare, 1 Gruppe mit zwei Bogenklassen, Familie Huber geteilt";
        Quality none;
        QTest::newRow("nothing to say")
            << none << apart << "Keine Vereinspaare, jede Gruppe mit einer Bogenklasse";
        Quality many;
        many.clubPairs = 1;
        many.bowMixes = {0, 0, 3, 1};
        many.familiesSplit = {QStringLiteral("Huber"), QStringLiteral("Maier"),
                              QStringLiteral("Roth")};
        QTest::newRow("many")
            << many << apart
            << "1 Vereinspaar, 3 Gruppen mit zwei Bogenklassen, 1 Gruppe mit drei "
               "Bogenklassen, Familien Huber, Maier und Roth geteilt";
        // When clubs are to stay together, the line speaks of split clubs instead of club pairs,
        // and with mixed bows it leaves the bows out.
        Quality together;
        together.clubsSplit = 2;
        QTest::newRow("clubs together, bows mixed")
            << together << opts([](Options &o) { o.clubs = Clubs::Together; })
            << "2 Vereine mehr als nötig geteilt";
    }
    void qualityLine()
    {
        QFETCH(Quality, quality);
        QFETCH(Options, options);
        QFETCH(QString, line);
        QCOMPARE(GroupFormingText::quality(quality, options), line);
    }

    void groupLines()
    {
        const Field f =
            Field().add("Huber Anna", "A", 12).add("Maier Karl", "B", 1).add("Roth Ute", "C", 2);
        Group g;
        g.number = 4;
        // Members are places in the entrants list. The heads fit them: Anna comes on both days,
        // Karl on day 1 and Ute on day 2, so three archers make two heads a day.
        g.members = {0, 1, 2};
        g.heads = {2, 2};
        QCOMPARE(
            GroupFormingText::groupLine(g, f.entrants, 1),
            QStringLiteral("Gruppe 4 (Scheibe 4): 3 Schützen – Huber Anna, Maier Karl, Roth Ute"));
        // The counts per day appear only when the course has two days; the call above with one day
        // leaves them out.
        QCOMPARE(GroupFormingText::groupLine(g, f.entrants, 2),
                 QStringLiteral("Gruppe 4 (Scheibe 4): 3 Schützen (Tag 1: 2, Tag 2: 2) – Huber "
                                "Anna, Maier Karl, Roth Ute"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestGroupForming)
#include "tst_groupforming.moc"
