/*
 * Checks the generated demo tournament: equal seeds give equal content, the content keeps to set
 * limits, a failed write leaves the old file in place, and each child window opens on it without
 * an error or warning box. Every test writes its own file, into a temporary folder or the
 * fixture's data folder, and reads it back through TournamentFile, so no test depends on another.
 * The methods ending in `_data` supply the seeds or window kinds that the test of the same name
 * then runs through one by one.
 */
#include "manager/core/demo/DemoTournament.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/MainFormFixture.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QPushButton>

#include <QSet>
#include <QSqlRecord>
#include <QtTest>

namespace {

QString templatePath()
{
    return TestSupport::binFolder() + "/Korvane.abs";
}

// Every row of every table, in a fixed order: what two files must share to be the same
// tournament.
QStringList dump(const QString &path)
{
    auto file = TournamentFile::open(path);
    QStringList rows;
    for (const char *sql :
         {"SELECT * FROM \"Turnier\"", "SELECT * FROM \"Schütze\" ORDER BY \"ID\"",
          "SELECT * FROM \"Punkte\" ORDER BY \"ID\", \"Nr\""}) {
        // Going through fromUtf8 keeps the umlaut in the table name intact.
        QSqlQuery q = file->db().exec(QString::fromUtf8(sql));
        while (q.next()) {
            // Columns are taken by position, so a column that is added or moved changes the dump
            // as well. NULL and an empty text both come out as an empty string and cannot be told
            // apart here.
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join('|');
        }
    }
    return rows;
}

} // namespace

// Needed for QFETCH and addColumn to carry a ChildKind; it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(ChildKind)

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void sameSeedSameTournament_data();
    void sameSeedSameTournament();
    void realistic_data();
    void realistic();
    void replacesOnlyWhenComplete();
    void opensInEveryWindow_data();
    void opensInEveryWindow();
};

void TestDemo::sameSeedSameTournament_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("default") << DemoTournament::kDefaultSeed;
    QTest::newRow("0") << 0u;
    // Above 2147483647, the largest signed 32-bit number, and still low enough that `seed + 1`
    // does not wrap.
    QTest::newRow("large") << 4000000000u;
}

void TestDemo::sameSeedSameTournament()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    DemoTournament::write(templatePath(), dir.filePath("a.tm3"), seed);
    DemoTournament::write(templatePath(), dir.filePath("b.tm3"), seed);
    // The neighbouring seed is the counter-check: a generator that ignored its seed would pass the
    // comparison of a and b.
    DemoTournament::write(templatePath(), dir.filePath("c.tm3"), seed + 1);
    const QStringList a = dump(dir.filePath("a.tm3"));
    // Two empty dumps would also be equal, so the size is checked before the comparison.
    QVERIFY(a.size() > 100);
    QCOMPARE(dump(dir.filePath("b.tm3")), a);
    QVERIFY(dump(dir.filePath("c.tm3")) != a);
}

void TestDemo::realistic_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 99u, 31337u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestDemo::realistic()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("Demo-Turnier.tm3");
    DemoTournament::write(templatePath(), path, seed);
    auto file = TournamentFile::open(path);

    const TournamentSettings s = file->settings();
    QCOMPARE(s.name, QStringLiteral("Demo-Turnier"));
    QVERIFY(!s.veranstalter.isEmpty());
    QCOMPARE(s.dauer, 2);
    QCOMPARE(s.anzZiele, 28);
    QCOMPARE(s.ziele.size(), 28);
    QVERIFY(s.klassen.size() >= 4);
    QVERIFY(s.bogen.size() >= 4);
    // Sorted copies are compared with the lists as read, so the file itself must already hold them
    // in QString's plain order, which is not a locale's order.
    QStringList sortedKlassen = s.klassen, sortedBogen = s.bogen;
    sortedKlassen.sort();
    sortedBogen.sort();
    QCOMPARE(s.klassen, sortedKlassen);
    QCOMPARE(s.bogen, sortedBogen);

    const QList<Archer> archers = file->archers();
    QVERIFY2(archers.size() >= 110 && archers.size() <= 130,
             qPrintable(QString::number(archers.size())));
    QSet<QString> names, clubs;
    QMap<int, int> groupSizes;
    int longNames = 0, umlauts = 0, doubleNames = 0, oneDay = 0, noGroup = 0;
    int typed = 0, byTarget = 0, withKills = 0, withBodyHits = 0;
    for (const Archer &a : archers) {
        QVERIFY2(!names.contains(a.name), qPrintable(a.name));
        names.insert(a.name);
        QVERIFY(a.name.size() <= 50);
        // The comparisons add 0 or 1 to each counter; the totals are checked after the loop.
        longNames += a.name.size() > 40;
        umlauts += a.name.contains(QRegularExpression("[äöüÄÖÜß]"));
        // Only a hyphen before the first space counts: "Berg-Tal Anna" does, "Anna Berg-Tal" does
        // not.
        doubleNames += a.name.section(' ', 0, 0).contains('-');
        if (!a.verein.isEmpty())
            clubs.insert(a.verein);
        QVERIFY(s.klassen.contains(a.klasse));
        QVERIFY(s.bogen.contains(a.bogen));
        QVERIFY(a.anwTage == 1 || a.anwTage == 2 || a.anwTage == 12);
        // 12 means both days, so 1 and 2 are the one-day archers.
        oneDay += a.anwTage != 12;
        if (a.gruppe) {
            // 28 is the number of targets checked above; a group number never exceeds it.
            QVERIFY(*a.gruppe >= 1 && *a.gruppe <= 28);
            ++groupSizes[*a.gruppe];
        } else {
            ++noGroup;
            QVERIFY(a.szDruck1); // registered late: card not printed yet
        }

        // Points as the results desk stores them.
        const QList<TargetPoints> rows = file->targetPoints(a.id);
        QCOMPARE(a.punkte2, 0);
        // Three cases follow: points for each target, a typed total without target rows, and
        // neither, for archers who still wait.
        if (!rows.isEmpty()) {
            ++byTarget;
            QCOMPARE(rows.size(), 28);
            // Targets of 20, 15, 10 and 0 give sum 45, one kill and one body hit; 20 is not
            // counted as a body hit because that range ends at 19.
            int sum = 0, kills = 0, body = 0;
            for (const TargetPoints &p : rows) {
                QVERIFY(p.tag1.has_value());
                QVERIFY(!p.tag2.has_value()); // day 2 is not shot yet
                const int v = *p.tag1;
                QVERIFY(v >= 0 && v <= 20);
                sum += v;
                kills += v == 20;
                body += v >= 15 && v <= 19;
            }
            QCOMPARE(a.punkte1, sum);
            QCOMPARE(a.kill, qint64(kills));
            QCOMPARE(a.koerper, qint64(body));
            withKills += kills > 0;
            withBodyHits += body > 0;
        } else if (a.punkte1 > 0) {
            ++typed;
            QCOMPARE(a.kill, 0);
        }
        // The ranking fields are computed again from the stored points, so a demo that filled them
        // by a rule of its own would fail.
        const RankingKey key = RankingKey::compute(a.punkte1, a.punkte2, a.kill, a.koerper);
        QCOMPARE(a.punkteGes, key.punkteGes);
        QCOMPARE(a.wertung, key.wertung);
        // Only day 1 has points, so whoever has some must be registered for that day and belong to
        // a group.
        if (a.punkte1 > 0)
            QVERIFY(a.anwTage != 2 && a.gruppe);
    }
    QCOMPARE(clubs.size(), 12);
    QVERIFY(longNames >= 3);
    QVERIFY(umlauts >= 10);
    QVERIFY(doubleNames >= 2);
    QVERIFY(oneDay >= 3);
    QVERIFY(noGroup >= 3);
    int inGroups = 0;
    for (int size : groupSizes) {
        QVERIFY2(size >= 1 && size <= 6, qPrintable(QString::number(size)));
        // With 20 groups at least 19 need three or more archers. The sum tells how many groups are
        // small, not which.
        inGroups += size >= 3;
    }
    QVERIFY(inGroups >= groupSizes.size() - 1); // at most the last group is smaller
    QVERIFY(typed >= 10);
    QVERIFY(byTarget >= 10);
    QVERIFY(withKills >= 5);
    QVERIFY(withBodyHits >= 5);
    // The first day is under way, not over: some archers still wait for their points.
    QVERIFY(typed + byTarget < archers.size() / 2 + 40);
}

void TestDemo::replacesOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Demo-Turnier.tm3");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Plain text instead of a tournament, so a single changed byte would show.
    old.write("vorher");
    old.close();
    // No template: nothing is made and the old file stays.
    QVERIFY_THROWS_EXCEPTION(StoreError, DemoTournament::write(dir.filePath("fehlt.abs"), path, 1));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("vorher"));
    old.close();
    // Hidden files are listed too, so a half-written temporary file left in the folder fails the
    // test even if its name starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Demo-Turnier.tm3"});
    DemoTournament::write(templatePath(), path, 1);
    QVERIFY(TournamentFile::open(path)->archerCount() > 100);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Demo-Turnier.tm3"});
}

void TestDemo::opensInEveryWindow_data()
{
    QTest::addColumn<ChildKind>("kind");
    for (ChildKind kind : kAllChildKinds)
        QTest::newRow(childKindInfo(kind).className) << kind;
}

// The demo is there to try everything: each function window opens on it without a complaint,
// and a window with lists shows the demo's archers or settings in them.
void TestDemo::opensInEveryWindow()
{
    QFETCH(ChildKind, kind);
    MainFormFixture fx;
    const QString path = fx.folders().data + DemoTournament::kFileName;
    DemoTournament::write(fx.folders().program + QStringLiteral("Korvane.abs"), path,
                          DemoTournament::kDefaultSeed);
    fx.openTournament(path);
    // Boxes shown while opening are dropped; only those caused by the button click are judged.
    fx.script.shown.clear();
    QPushButton *button = fx.button(childKindInfo(kind).button);
    QVERIFY(button->isEnabled());
    button->click();
    MainFormFixture::settle();
    ChildWindow *w = fx.form->childWindow(kind);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    for (const Dialogs::Shown &shown : fx.script.shown)
        QVERIFY2(shown.kind != Dialogs::Kind::Error && shown.kind != Dialogs::Kind::Warning,
                 qPrintable(shown.text));
    // Windows without any view pass, and where there are several, one with rows is enough.
    const QList<QAbstractItemView *> views = w->findChildren<QAbstractItemView *>();
    if (!views.isEmpty())
        QVERIFY(std::any_of(views.begin(), views.end(), [](QAbstractItemView *v) {
            return v->model() && v->model()->rowCount() > 0;
        }));
    // Grabbing renders the whole window, so the painting code runs on the demo's data too.
    QVERIFY(!w->grab().isNull());
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
