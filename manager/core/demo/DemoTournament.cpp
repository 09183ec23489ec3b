/*
 * Invents a tournament from a seed and stores it as a file. Generation is pure computation: one
 * dice object is passed through all steps, draws the archers, shuffles them, deals them into
 * groups and gives the finished groups their points. Storing then registers each archer without
 * points and adds the points in a second step, either as a day total or from single targets. The
 * file grows under a temporary name next to its destination and is renamed only after everything
 * has been written.
 */
#include "manager/core/demo/DemoTournament.h"

#include "manager/core/results/CalculatorSums.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <filesystem>

namespace DemoTournament {
namespace {

constexpr int kTargets = 28;
constexpr int kGroupsDone = 18; // groups that have finished the first day

// Goes into the settings next to kTargets, so the number of names must stay equal to that
// constant.
const QStringList kTargetNames{
    "Hirsch", "Wildschwein", "Fuchs",     "Dachs",         "Braunbär", "Wolf",
    "Luchs",  "Gämse",       "Steinbock", "Reh",           "Feldhase", "Murmeltier",
    "Biber",  "Elch",        "Waschbär",  "Truthahn",      "Auerhahn", "Fasan",
    "Uhu",    "Steinadler",  "Marder",    "Wildkatze",     "Mufflon",  "Damhirsch",
    "Bison",  "Puma",        "Krokodil",  "Säbelzahntiger"};

const QStringList kClubs{"BSV Öhringen",
                         "SV Grünwald 1921",
                         "Bogenfreunde Lüdenscheid",
                         "TSV Schönbrunn, Abt. Bogen",
                         "Die Waldläufer e.V.",
                         "BC Hügelland",
                         "SG Fürstenfeld",
                         "Pfeil & Bogen Bärental",
                         "3D-Bogensport Eifel",
                         "Schützengilde Mühlhausen",
                         "BSC Weißenburg",
                         "Traditionelle Bogenschützen Süd"};

// Combined with a first name for each archer. Generation repeats the draw until a name is new, so
// the lists must offer clearly more pairs than there are archers: 56 surnames with the 16 young
// names already give 896.
const QStringList kSurnames{"Müller",
                            "Schmidt",
                            "Schneider",
                            "Fischer",
                            "Weber",
                            "Meyer",
                            "Wagner",
                            "Becker",
                            "Schulz",
                            "Hoffmann",
                            "Schäfer",
                            "Koch",
                            "Bauer",
                            "Richter",
                            "Klein",
                            "Wolf",
                            "Schröder",
                            "Neumann",
                            "Schwarz",
                            "Zimmermann",
                            "Braun",
                            "Krüger",
                            "Hartmann",
                            "Lange",
                            "Werner",
                            "Krause",
                            "Lehmann",
                            "Köhler",
                            "König",
                            "Walter",
                            "Huber",
                            "Kaiser",
                            "Fuchs",
                            "Peters",
                            "Möller",
                            "Weiß",
                            "Jung",
                            "Hahn",
                            "Vogel",
                            "Günther",
                            "Berger",
                            "Winkler",
                            "Roth",
                            "Böhm",
                            "Jäger",
                            "Groß",
                            "Seidel",
                            "Brandt",
                            "Kühn",
                            "Öztürk",
                            "Nowak",
                            "Dörfler",
                            "Müller-Lüdenscheidt",
                            "Schmidt-Hansen",
                            "Meyer-Großkopf",
                            "Wagner-Übelhör"};

const QStringList kMen{"Hans",       "Peter",      "Michael", "Thomas",   "Andreas", "Stefan",
                       "Jürgen",     "Uwe",        "Klaus",   "Wolfgang", "Jörg",    "Frank",
                       "Markus",     "Tobias",     "Björn",   "Sören",    "Günter",  "Dieter",
                       "Karl-Heinz", "Hans-Peter", "Jan-Ole", "René",     "André",   "Jens"};
const QStringList kWomen{"Anna",      "Maria",       "Sabine", "Petra", "Claudia",
                         "Susanne",   "Andrea",      "Nicole", "Julia", "Bärbel",
                         "Anna-Lena", "Marie-Luise", "Karin",  "Ute",   "Gisela",
                         "Renate",    "Käthe",       "Dörte",  "Zoë",   "Chantal"};
const QStringList kYoung{"Lukas", "Jonas", "Felix",  "Finn",   "Leon",   "Paul",  "Noah", "Lena",
                         "Mia",   "Emma",  "Sophie", "Hannah", "Jördis", "Malte", "Jule", "Ömer"};

// Always among the archers: names near the column's limit of 50 characters.
const QStringList kLongNames{"Leutheusser-Schnarrenberger Sabine-Charlotte",
                             "Freifrau von Hohenberg-Mühlbach Anna-Theresia",
                             "Gräfin von Waldburg-Zeil Marie-Antoinette"};

// A text and its share in a draw. Shares are relative to the sum of their list, so they need not
// add up to 100.
struct Weighted {
    const char *text;
    int weight;
};
const QList<Weighted> kClassWeights{
    {"Herren", 45}, {"Damen", 25}, {"Senioren", 12}, {"Jugend", 10}, {"Schüler", 8}};
const QList<Weighted> kBowWeights{{"LB", 25},  {"TRB", 20}, {"BB", 18},
                                  {"BOS", 15}, {"CU", 12},  {"JB", 10}};
// How often an arrow of a bow class hits the animal at all, in percent.
const QHash<QString, int> kBowSkill{{"CU", 80},  {"BOS", 72}, {"BB", 65},
                                    {"TRB", 62}, {"JB", 58},  {"LB", 55}};
// What a target gives: up to three arrows, the first hit counts; kill, inner and outer body zone.
constexpr int kArrowScores[3][3] = {{20, 18, 16}, {14, 12, 10}, {8, 6, 4}};

// The one source of chance for a tournament. Each draw moves the generator on, so an added,
// dropped or reordered call changes everything drawn after it. Hand it on by reference: a copy
// would repeat the same numbers.
class Dice {
public:
    explicit Dice(quint32 seed) : m_gen(seed) {}
    // Gives 0 to n - 1; n must be positive, so the lists drawn from must not be empty.
    int below(int n) { return int(m_gen.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    const QString pick(const QStringList &list) { return list.at(below(int(list.size()))); }
    QString weighted(const QList<Weighted> &options)
    {
        int total = 0;
        for (const Weighted &w : options)
            total += w.weight;
        // Walks along the shares until r falls into one. For the classes, r = 60 passes Herren (60
        // - 45 = 15) and stops at Damen, as 15 < 25.
        int r = below(total);
        for (const Weighted &w : options) {
            if (r < w.weight)
                return QString::fromUtf8(w.text);
            r -= w.weight;
        }
        return QString::fromUtf8(options.last().text);
    }
    template <typename T> void shuffle(QList<T> &list)
    {
        // Fisher-Yates from the end: each place swaps with itself or an earlier one, which makes
        // all orders equally likely as far as the generator allows. Lists of one or no entry stay
        // untouched.
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, below(int(i + 1)));
    }

private:
    QRandomGenerator m_gen;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TournamentSettings settings()
{
    TournamentSettings s;
    s.name = QStringLiteral("Demo-Turnier");
    s.veranstalter = QStringLiteral("Bogensportverein Demo-Tal e.V.");
    s.dauer = 2;
    // Built from the same lists the archers are drawn from, so each archer's class and bow also
    // stands in the settings.
    QStringList klassen, bogen;
    for (const Weighted &w : kClassWeights)
        klassen << QString::fromUtf8(w.text);
    for (const Weighted &w : kBowWeights)
        bogen << QString::fromUtf8(w.text);
    s.klassen = sorted(klassen);
    s.bogen = sorted(bogen);
    s.anzZiele = kTargets;
    s.ziele = kTargetNames;
    return s;
}

QString firstNameFor(Dice &dice, const QString &klasse)
{
    if (klasse == QStringLiteral("Damen"))
        return dice.pick(kWomen);
    if (klasse == QStringLiteral("Herren"))
        return dice.pick(kMen);
    if (klasse == QStringLiteral("Senioren"))
        return dice.pick(dice.chance(70) ? kMen : kWomen);
    // Reached by Jugend and Schüler, and by any class added to kClassWeights without a branch of
    // its own here.
    return dice.pick(kYoung);
}

// One target's result for an archer who hits with `skill` percent of his arrows.
int targetScore(Dice &dice, int skill)
{
    // One round per arrow, and the row is the arrow's number. If the first arrow misses and the
    // second hits with zone = 60, the target gives 12. Three misses give 0, which at a skill of 55
    // happens on about 9 of 100 targets.
    for (const auto &zones : kArrowScores) {
        if (!dice.chance(skill))
            continue;
        const int zone = dice.below(100);
        // A quarter of the hits are kills, half inner and a quarter outer body zone.
        return zones[zone < 25 ? 0 : zone < 75 ? 1 : 2];
    }
    return 0;
}

} // namespace

Demo generate(quint32 seed)
{
    Dice dice(seed);
    Demo demo;
    demo.settings = settings();

    // 114 to 126 archers.
    const int count = 114 + dice.below(13);
    QSet<QString> names;
    for (int i = 0; i < count; ++i) {
        DemoArcher d;
        Archer &a = d.archer;
        a.klasse = dice.weighted(kClassWeights);
        a.bogen = dice.weighted(kBowWeights);
        // The first archers get the long names, whatever the dice say; the shuffle below spreads
        // them over the groups.
        if (i < kLongNames.size()) {
            a.name = kLongNames.at(i);
        } else {
            do
                a.name = dice.pick(kSurnames) + QLatin1Char(' ') + firstNameFor(dice, a.klasse);
            while (names.contains(a.name));
        }
        names.insert(a.name);
        // A few archers shoot for no club.
        a.verein = dice.chance(4) ? QString() : dice.pick(kClubs);
        const int days = dice.below(100);
        // 85 of 100 archers get 12, ten get 1 and five get 2. The last kind is left out when
        // first-day points are given.
        a.anwTage = days < 85 ? 12 : days < 95 ? 1 : 2;
        a.szDruck1 = false; // cards printed
        a.szDruck2 = true;
        demo.archers << d;
    }
    // Has to come before the grouping, which deals archers out in list order; otherwise the long
    // names would all sit in the first group.
    dice.shuffle(demo.archers);

    // Groups of three to six, one per target, until the archers run short; the last few
    // registered late: no group yet, and their cards are still to be printed.
    const int late = 4 + dice.below(5);
    int next = 0;
    for (int group = 1; group <= kTargets && next < count - late; ++group) {
        // The last group takes what is left and may be smaller than three: with 115 archers to
        // place and 113 placed, it gets two, even if the dice say five.
        const int size = qMin(3 + dice.below(4), count - late - next);
        for (int k = 0; k < size; ++k)
            demo.archers[next++].archer.gruppe = group;
    }
    // Starts where the grouping stopped. That can be more than the late archers, as 28 small
    // groups may be full before everyone is placed: 28 groups of three hold only 84.
    for (; next < count; ++next)
        demo.archers[next].archer.szDruck1 = true;

    // The first day is under way: the groups that have finished it have their points, some
    // typed as the day's total, some target by target.
    for (DemoArcher &d : demo.archers) {
        Archer &a = d.archer;
        // Archers without a group count as group 0 and drop out here together with the groups
        // still shooting.
        if (a.gruppeOrZero() < 1 || a.gruppeOrZero() > kGroupsDone || a.anwTage == 2)
            continue;
        // Each archer shoots up to 8 points better or worse than the bow's average: LB ranges from
        // 47 to 63 percent, CU from 72 to 88.
        const int skill = kBowSkill.value(a.bogen) + dice.below(17) - 8;
        QList<int> scores;
        for (int t = 0; t < kTargets; ++t)
            scores << targetScore(dice, skill);
        // The points go into exactly one of the two places, and fill() picks its way of writing by
        // whether targetPoints is empty. Filling both would make the typed total go unused.
        if (dice.chance(50)) {
            d.targetPoints = scores;
        } else {
            for (int s : scores)
                a.punkte1 += s;
        }
    }
    return demo;
}

namespace {

// Day 1 target by target as the calculator holds it; day 2 is not shot yet and stays empty.
QList<TargetPoints> targetRows(const QList<int> &scores)
{
    QList<TargetPoints> rows;
    rows.reserve(scores.size());
    // Position in the list is the target: index 0 becomes target 1, so the scores must be complete
    // and in target order.
    for (qsizetype t = 0; t < scores.size(); ++t)
        rows << TargetPoints{0, 0, int(t + 1), scores.at(t), std::nullopt};
    return rows;
}

// Settings and archers are written within a single transaction, not one for each archer.
void fill(TournamentFile &file, const Demo &demo)
{
    file.db().transaction([&] {
        file.saveSettings(demo.settings);
        for (const DemoArcher &d : demo.archers) {
            // Registered as the desk registers, then scored as the desks score: a day total
            // typed into the grid, or the targets of the calculator taken over.
            Archer registration = d.archer;
            registration.punkte1 = 0;
            registration.punkte2 = 0;
            registration.kill = 0;
            registration.koerper = 0;
            registration.punkteGes.reset();
            registration.wertung = 0.0;
            // The ID exists only from here on; the target rows and the points both need it.
            const ArcherId id = file.insertArcher(registration);
            const QList<TargetPoints> rows = targetRows(d.targetPoints);
            if (!rows.isEmpty()) {
                file.insertTargetPoints(id, rows);
                // Summed from the very rows just stored, so the archer's totals agree with the
                // single targets.
                const CalculatorSums sums = CalculatorSums::of(rows);
                file.writePoints(id, PointsWrite()
                                         .punkte1(sums.day1)
                                         .punkte2(sums.day2)
                                         .kill(sums.kills)
                                         .koerper(sums.bodyHits));
            } else if (d.archer.punkte1 != 0 || d.archer.punkte2 != 0) {
                file.writePoints(id,
                                 PointsWrite().punkte1(d.archer.punkte1).punkte2(d.archer.punkte2));
            }
        }
    });
}

} // namespace

void write(const QString &templatePath, const QString &path, quint32 seed)
{
    // The temporary file lies in the destination's own folder, because a rename can replace a file
    // in one step only within one file system. Demo-Turnier.tm3 is built as
    // .Demo-Turnier.tm3.demo.
    const QFileInfo target(path);
    const QString building =
        target.dir().filePath(QStringLiteral(".%1.demo").arg(target.fileName()));
    // Clears away what an interrupted earlier run may have left under this name.
    QFile::remove(building);
    try {
        // Declared inside the try block so that it is gone before the rename below and, after an
        // exception, before the removal. Windows generally refuses to move or delete a file that
        // is still open.
        auto file = TournamentFile::createFromTemplate(templatePath, building);
        fill(*file, generate(seed));
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // Replaces an older file in one step.
    std::error_code error;
    // Paths are passed as UTF-16 so that umlauts survive on Windows. With the error code, rename
    // reports failure instead of throwing, which leaves room to remove the temporary file first;
    // an older file at the destination then stays as it was.
    std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        QFile::remove(building);
        // Both places are filled by one arg call, so a "%2" inside the path is not taken for a
        // placeholder.
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                             .arg(path, QString::fromStdString(error.message())));
    }
}

} // namespace DemoTournament
