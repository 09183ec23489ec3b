// The command line `Korvane --make-groups`: a real Korvane without a display forms the groups of a
// tournament file by the rules its options name, writes them and prints one line per group and a
// summary; when the rules cannot be met it says so in one line and the file stays as it was.
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Twelve archers of four clubs on eight targets, one day; two Hubers of one club; Gustav is in
// group 8 already; Ida's class is unknown.
QString makeTournament(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("turnier.tm3"));
    // The empty template lies beside the built program, so the test starts from the same kind of
    // file the program itself would create.
    auto file = TournamentFile::createFromTemplate(
        TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
    TournamentSettings s;
    s.name = QStringLiteral("Herbst");
    s.dauer = 1;
    s.anzZiele = 8;
    // "Jugend" is left out on purpose: Ida gets that class below, which makes her the one archer
    // who cannot be placed.
    s.klassen = {QStringLiteral("Herren"), QStringLiteral("Damen")};
    s.bogen = {QStringLiteral("LB"), QStringLiteral("BB")};
    file->saveSettings(s);
    const struct {
        const char *name, *club;
        int gruppe;
    } rows[] = {{"Huber Anna", "BSV", 0},  {"Huber Karl", "BSV", 0}, {"Adler Bernd", "BSV", 0},
                {"Dachs Dora", "SVG", 0},  {"Elch Emil", "SVG", 0},  {"Fuchs Frida", "SVG", 0},
                {"Gans Gustav", "TSV", 8}, {"Hase Hanna", "TSV", 0}, {"Igel Ida", "TSV", 0},
                {"Jäger Jan", "BC", 0},    {"Kauz Karin", "BC", 0},  {"Luchs Lars", "BC", 0}};
    for (const auto &r : rows) {
        Archer a;
        a.name = QString::fromUtf8(r.name);
        a.verein = QString::fromUtf8(r.club);
        a.klasse = a.name == QStringLiteral("Igel Ida") ? QStringLiteral("Jugend")
                                                        : QStringLiteral("Herren");
        a.bogen = QStringLiteral("LB");
        a.anwTage = 1;
        // A 0 in the table means no group, so the field keeps its default instead of being set to
        // a group 0.
        if (r.gruppe)
            a.gruppe = r.gruppe;
        file->insertArcher(a);
    }
    return path;
}

// Reads the stored groups back by archer name, with 0 for an archer without one. The twelve names
// must differ, or one archer would overwrite another in the map. Opening read-only keeps the
// reading from changing the file under test.
QMap<QString, int> groups(const QString &path)
{
    QMap<QString, int> out;
    for (const Archer &a : TournamentFile::open(path, TournamentFile::Use::ReadOnly)->archers())
        out[a.name] = a.gruppeOrZero();
    return out;
}

} // namespace

class TestMakeGroups : public QObject {
    Q_OBJECT
private slots:
    void formsAndWrites_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("numbers"); // the groups used
        QTest::addColumn<bool>("gustavStays");
        // Eleven archers can be placed, Ida being the twelfth. Gustav holds group 8, so the other
        // two groups spread around him: 3, 5, 8 leaves steps of 2, 3 and, round past target 8, 3
        // again.
        QTest::newRow("defaults: kept, spread") << QStringList{} << QList<int>{3, 5, 8} << true;
        // With nobody kept, the three groups start at 1: steps of 3, 2 and 3 round the eight
        // targets.
        QTest::newRow("all anew, spread") << QStringList{"--all"} << QList<int>{1, 4, 6} << false;
        QTest::newRow("all anew, not spread")
            << QStringList{"--all", "--no-spread"} << QList<int>{1, 2, 3} << false;
        // Eleven archers in groups of two or three need at least four groups (4 × 3 = 12) and
        // allow at most five (5 × 2 = 10). Five are expected.
        QTest::newRow("groups of two or three")
            << QStringList{"--all", "--size", "2-3", "--no-spread"} << QList<int>{1, 2, 3, 4, 5}
            << false;
        QTest::newRow("clubs together, bows mixed, families ignored, seed")
            << QStringList{"--clubs", "together", "--bows", "mixed", "--families",
                           "ignore",  "--seed",   "5",      "--all", "--no-spread"}
            << QList<int>{1, 2, 3} << false;
    }
    void formsAndWrites()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, gustavStays);
        QTemporaryDir dir;
        const QString path = makeTournament(dir);
        const TestSupport::Run r =
            TestSupport::korvaneWithoutDisplay(QStringList{"--make-groups", path} + options);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        const QMap<QString, int> stored = groups(path);
        QSet<int> used;
        // Ida's stored 0 would fail the range check and add a group 0 to the set; she is checked
        // on her own below.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (it.key() != QStringLiteral("Igel Ida")) {
                QVERIFY2(it.value() >= 1 && it.value() <= 8, qPrintable(it.key()));
                used.insert(it.value());
            }
        // A QSet has no defined order, so the numbers are sorted before they are compared with the
        // ascending expected list.
        QList<int> sorted = used.values();
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, numbers);
        QCOMPARE(stored.value(QStringLiteral("Igel Ida")), 0);
        if (gustavStays)
            QCOMPARE(stored.value(QStringLiteral("Gans Gustav")), 8);
        // The two Hubers share surname and club and must land in one group, except in the row that
        // passes "ignore", where their groups are left unchecked.
        if (!options.contains(QStringLiteral("ignore")))
            QCOMPARE(stored.value(QStringLiteral("Huber Anna")), stored.value("Huber Karl"));

        // One line per group as the file now holds it, Ida's, and the summary.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Three groups, for example, give five lines: one each, then Ida's, then the summary.
        QCOMPARE(lines.size(), int(numbers.size()) + 2);
        for (int i = 0; i < numbers.size(); ++i) {
            const int g = numbers.at(i);
            const int members = int(std::count(stored.cbegin(), stored.cend(), g));
            // %1 stands twice in the pattern and one arg() fills both places: group 3 with four
            // members starts "Gruppe 3 (Scheibe 3): 4 Schützen – ".
            QVERIFY2(
                lines.at(i).startsWith(
                    QStringLiteral("Gruppe %1 (Scheibe %1): %2 Schützen – ").arg(g).arg(members)),
                qPrintable(lines.at(i)));
            // Checked in both directions: a member missing from the group's line fails, and so
            // does a name that belongs elsewhere. Ida, stored as 0, may appear in none of them.
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                QCOMPARE(lines.at(i).contains(it.key()), it.value() == g);
        }
        QCOMPARE(lines.at(numbers.size()),
                 QStringLiteral("Nicht eingeteilt: Igel Ida – Klasse „Jugend“ unbekannt"));
        QVERIFY2(
            lines.last().startsWith(QStringLiteral("Zusammen: %1 Gruppen zu ").arg(numbers.size())),
            qPrintable(lines.last()));

        // The same seed gives the same groups again.
        QTemporaryDir again;
        // A fresh tournament is needed because the first one now holds groups. One row names a
        // seed; the others show that a run without --seed repeats as well.
        const QString second = makeTournament(again);
        QCOMPARE(TestSupport::korvaneWithoutDisplay(QStringList{"--make-groups", second} + options)
                     .exitCode,
                 0);
        QCOMPARE(groups(second), stored);
    }

    void errorsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        // Eleven placeable archers against 8 × 1 places; Ida is not counted in the message.
        QTest::newRow("more archers than the targets hold")
            << QStringList{"--size", "1-1"}
            << "Korvane: Zu viele Schützen: 11, aber 8 Scheiben mit höchstens 1 Schützen je "
               "Gruppe fassen nur 8.";
        QTest::newRow("a size that is none")
            << QStringList{"--size", "drei-fünf"}
            << "Korvane: --size „drei-fünf“: zwei Zahlen MIN-MAX von 1 bis 99, die kleinere "
               "zuerst, etwa 3-5.";
        QTest::newRow("an option of another task")
            << QStringList{"--pdf", "x.pdf"}
            << "Korvane: --pdf gilt nur zusammen mit --print-cards oder --print-list.";
    }
    void errorsWriteNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = makeTournament(dir);
        // The hash is taken after makeTournament has filled the file, so any later byte written by
        // the refused run shows up.
        const QByteArray before = TestSupport::fileHash(path);
        const TestSupport::Run r =
            TestSupport::korvaneWithoutDisplay(QStringList{"--make-groups", path} + options);
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.err.trimmed(), error);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(TestSupport::fileHash(path), before);
    }

    void missingFile()
    {
        QTemporaryDir dir;
        const TestSupport::Run r = TestSupport::korvaneWithoutDisplay(
            {"--make-groups", dir.filePath(QStringLiteral("fehlt.tm3"))});
        // SQLite by default creates a missing database when it opens one, so besides the error the
        // test checks that no empty tournament was left behind.
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.startsWith(QStringLiteral("Korvane: ")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fehlt.tm3"))));
    }
};

// No GUI application is needed here, since the groups are formed in the separate Korvane process.
// The moc file is included because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestMakeGroups)
#include "tst_makegroups.moc"
