/*
 * Checks how a command line becomes a CommandLine::Parsed, and what the demo start does with a
 * file that already exists. Each test method runs once per row of the table its _data method
 * builds. The parsing tests touch no files, so names such as t.tm3 need not exist. The demo test
 * goes a step further: it hands the parsed line to Startup::prepareDemo in temporary folders, with
 * a script answering the dialogs, and then reads the resulting file.
 */
#include "manager/main/CommandLine.h"
#include "manager/main/Startup.h"
#include "manager/store/Folders.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

// Both types travel through QTest::addColumn and QFETCH, which store values by meta type. The
// declarations must stand at global scope and before the first use of the types in a table.
Q_DECLARE_METATYPE(CommandLine::Parsed::Mode)
Q_DECLARE_METATYPE(GroupForming::Options)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: X_data runs first, then X once per row. Renaming one
    // without the other leaves the test without its columns, and QFETCH then aborts.
    void parse_data();
    void parse();
    void demo_data();
    void demo();
    void groupRules_data();
    void groupRules();
};

// In rows of Mode::Error only the mode and the message are compared, so their file and seed
// columns are mere fillers. In the other rows the error column is the filler. A new row still has
// to supply all five values in column order, in exactly the column types.
void TestCommandLine::parse_data()
{
    using Mode = CommandLine::Parsed::Mode;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("error");
    // Expected wherever no seed was given for the demo, so the rows follow a change of the default
    // by themselves.
    const quint32 standard = DemoTournament::kDefaultSeed;
    QTest::newRow("nothing") << QStringList{} << Mode::Window << "" << standard << "";
    QTest::newRow("a file") << QStringList{"Turnier.tm3"} << Mode::Window << "Turnier.tm3"
                            << standard << "";
    QTest::newRow("one file at most") << QStringList{"a.tm3", "b.tm3"} << Mode::Error << ""
                                      << standard << "Nur eine Turnierdatei kann geöffnet werden.";
    QTest::newRow("version") << QStringList{"--version"} << Mode::Version << "" << standard << "";
    QTest::newRow("version, short") << QStringList{"-v"} << Mode::Version << "" << standard << "";
    // --version stands first and Help still comes out, so the order of the arguments does not
    // decide between the two.
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << Mode::Help << "" << standard
                               << "";
    QTest::newRow("demo") << QStringList{"--demo"} << Mode::Demo << "" << standard << "";
    QTest::newRow("demo into a file with a seed")
        << QStringList{"--demo", "x.tm3", "--seed", "42"} << Mode::Demo << "x.tm3" << 42u << "";
    // The seed comes before the --demo it depends on. Whether --seed is allowed can therefore be
    // judged only after the whole line is read.
    QTest::newRow("seed written with =")
        << QStringList{"--seed=7", "--demo"} << Mode::Demo << "" << 7u << "";
    QTest::newRow("seed that is no number")
        << QStringList{"--demo", "--seed", "sieben"} << Mode::Error << "" << standard
        << "--seed braucht eine ganze Zahl ab 0, nicht „sieben“.";
    // The -1 must be taken as the value of --seed and not as an option of its own; otherwise the
    // message would be about an unknown option.
    QTest::newRow("negative seed")
        << QStringList{"--demo", "--seed", "-1"} << Mode::Error << "" << standard
        << "--seed braucht eine ganze Zahl ab 0, nicht „-1“.";
    QTest::newRow("seed without demo")
        << QStringList{"--seed", "3"} << Mode::Error << "" << standard
        << "--seed gilt nur zusammen mit --demo oder --make-groups.";
    // This text and the one for the unknown option are English because they are the wording of
    // Qt's command line parser. They are compared letter for letter, so a translated Qt text would
    // fail these rows.
    QTest::newRow("seed without value") << QStringList{"--demo", "--seed"} << Mode::Error << ""
                                        << standard << "Missing value after '--seed'.";
    // The tournament is named in the option's own value, and Parsed::file stays empty for this
    // mode. The serve, export-results and make-groups rows expect t.tm3 there instead.
    QTest::newRow("result list") << QStringList{"--print-list", "t.tm3",   "--pdf",   "l.pdf",
                                                "--list",       "ranking", "--class", "Damen"}
                                 << Mode::PrintList << "" << standard << "";
    QTest::newRow("result list without a list")
        << QStringList{"--print-list", "t.tm3", "--pdf", "l.pdf"} << Mode::Error << "" << standard
        << "--print-list braucht --list: overview, ranking, schoner oder teams.";
    QTest::newRow("list option without the export")
        << QStringList{"--print-cards", "t.tm3", "--pdf", "l.pdf", "--list", "overview"}
        << Mode::Error << "" << standard << "--list gilt nur zusammen mit --print-list.";
    QTest::newRow("card option with the result list")
        << QStringList{"--print-list", "t.tm3",    "--pdf",    "l.pdf",
                       "--list",       "overview", "--copies", "2"}
        << Mode::Error << "" << standard << "--copies gilt nur zusammen mit --print-cards.";
    QTest::newRow("two exports") << QStringList{"--print-cards", "t.tm3", "--export-results",
                                                "t.tm3",         "--csv", "e.csv"}
                                 << Mode::Error << "" << standard
                                 << "--print-cards und --export-results gehen nicht zusammen.";
    // The message names --export-results first although --demo comes first on the line: the order
    // in the text is fixed by the parser, not by the user.
    QTest::newRow("demo and an export")
        << QStringList{"--demo", "--export-results", "t.tm3", "--csv", "e.csv"} << Mode::Error << ""
        << standard << "--export-results und --demo gehen nicht zusammen.";
    QTest::newRow("card option with the spreadsheet export")
        << QStringList{"--export-results", "t.tm3", "--csv", "e.csv", "--copies", "2"}
        << Mode::Error << "" << standard << "--copies gilt nur zusammen mit --print-cards.";
    QTest::newRow("PDF without an export")
        << QStringList{"t.tm3", "--pdf", "l.pdf"} << Mode::Error << "" << standard
        << "--pdf gilt nur zusammen mit --print-cards oder --print-list.";
    QTest::newRow("export and a further file")
        << QStringList{"--print-list", "t.tm3", "x.tm3", "--pdf", "l.pdf", "--list", "overview"}
        << Mode::Error << "" << standard
        << "Mit --print-list ist keine weitere Datei erlaubt: „x.tm3“.";
    // Covers mode and file only; the port 8090 is accepted here but not compared with anything.
    QTest::newRow("serve") << QStringList{"--serve", "t.tm3", "--port", "8090"} << Mode::Serve
                           << "t.tm3" << standard << "";
    QTest::newRow("port without serve")
        << QStringList{"t.tm3", "--port", "8090"} << Mode::Error << "" << standard
        << "--port gilt nur zusammen mit --serve.";
    // 70000 is a valid number but lies above 65535, so the range is checked as well as the digits.
    // By the message, 0 is still allowed.
    QTest::newRow("port beyond 65535")
        << QStringList{"--serve", "t.tm3", "--port", "70000"} << Mode::Error << "" << standard
        << "--port braucht eine Zahl von 0 bis 65535, nicht „70000“.";
    QTest::newRow("serve and an export")
        << QStringList{"--serve", "t.tm3", "--export-results", "t.tm3", "--csv", "e.csv"}
        << Mode::Error << "" << standard << "--export-results und --serve gehen nicht zusammen.";
    // The option does belong to this export, but it needs --teams too, hence a message of its own
    // instead of the usual one about a missing command.
    QTest::newRow("team size of the spreadsheet export without --teams")
        << QStringList{"--export-results", "t.tm3", "--csv", "e.csv", "--team-size", "2"}
        << Mode::Error << "" << standard
        << "--team-size gilt mit --export-results nur zusammen mit --teams.";
    QTest::newRow("team size that is no number")
        << QStringList{"--export-results", "t.tm3",       "--csv", "e.csv",
                       "--teams",          "--team-size", "drei"}
        << Mode::Error << "" << standard << "Mannschaftsgröße „drei“: eine Zahl von 2 bis 6.";
    QTest::newRow("teams of the spreadsheet export")
        << QStringList{"--export-results", "t.tm3", "--csv", "e.csv", "--teams", "--team-size", "2"}
        << Mode::ExportResults << "t.tm3" << standard << "";
    // The seed 9 does not show up in Parsed::seed, which keeps the demo's default. For this mode
    // it goes into the group options, which groupRules checks.
    QTest::newRow("make groups") << QStringList{"--make-groups", "t.tm3", "--seed", "9"}
                                 << Mode::MakeGroups << "t.tm3" << standard << "";
    QTest::newRow("group rule without making groups")
        << QStringList{"t.tm3", "--clubs", "mix"} << Mode::Error << "" << standard
        << "--clubs gilt nur zusammen mit --make-groups.";
    // Three ways to miss the range: 5 has no second number, 6-4 has the larger one first, and 0-4
    // starts below 1. All give the same message with the user's text quoted.
    QTest::newRow("size that is no range")
        << QStringList{"--make-groups", "t.tm3", "--size", "5"} << Mode::Error << "" << standard
        << "--size „5“: zwei Zahlen MIN-MAX von 1 bis 99, die kleinere zuerst, etwa 3-5.";
    QTest::newRow("size the wrong way round")
        << QStringList{"--make-groups", "t.tm3", "--size", "6-4"} << Mode::Error << "" << standard
        << "--size „6-4“: zwei Zahlen MIN-MAX von 1 bis 99, die kleinere zuerst, etwa 3-5.";
    QTest::newRow("size of none")
        << QStringList{"--make-groups", "t.tm3", "--size", "0-4"} << Mode::Error << "" << standard
        << "--size „0-4“: zwei Zahlen MIN-MAX von 1 bis 99, die kleinere zuerst, etwa 3-5.";
    QTest::newRow("unknown club rule")
        << QStringList{"--make-groups", "t.tm3", "--clubs", "gemischt"} << Mode::Error << ""
        << standard << "--clubs „gemischt“: mix oder together.";
    QTest::newRow("unknown bow rule")
        << QStringList{"--make-groups", "t.tm3", "--bows", "x"} << Mode::Error << "" << standard
        << "--bows „x“: apart oder mixed.";
    QTest::newRow("unknown family rule")
        << QStringList{"--make-groups", "t.tm3", "--families", "x"} << Mode::Error << "" << standard
        << "--families „x“: together oder ignore.";
    QTest::newRow("keep and all") << QStringList{"--make-groups", "t.tm3", "--keep", "--all"}
                                  << Mode::Error << "" << standard
                                  << "--keep und --all gehen nicht zusammen.";
    QTest::newRow("spread and not")
        << QStringList{"--make-groups", "t.tm3", "--spread", "--no-spread"} << Mode::Error << ""
        << standard << "--spread und --no-spread gehen nicht zusammen.";
    QTest::newRow("making groups of no seed")
        << QStringList{"--make-groups", "t.tm3", "--seed", "x"} << Mode::Error << "" << standard
        << "--seed braucht eine ganze Zahl ab 0, nicht „x“.";
    QTest::newRow("making groups and a further file")
        << QStringList{"--make-groups", "t.tm3", "x.tm3"} << Mode::Error << "" << standard
        << "Mit --make-groups ist keine weitere Datei erlaubt: „x.tm3“.";
    QTest::newRow("unknown option")
        << QStringList{"--drucken"} << Mode::Error << "" << standard << "Unknown option 'drucken'.";
}

// An error row ends after its message is compared, since file and seed have no defined meaning
// there.
void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Parsed::Mode, mode);
    QFETCH(QString, file);
    QFETCH(quint32, seed);
    QFETCH(QString, error);
    // The parser expects the program name as first element, as in argv; without it the first real
    // argument would be swallowed.
    const CommandLine::Parsed line = CommandLine::parse(QStringList{"Korvane"} + arguments);
    QCOMPARE(line.mode, mode);
    if (mode == CommandLine::Parsed::Mode::Error) {
        QCOMPARE(line.text, error);
        return;
    }
    QCOMPARE(line.file, file);
    QCOMPARE(line.seed, seed);
}

// An answer of 0 means that no question is expected. The two rows with an existing file differ in
// the button pressed, and only Yes may replace the file.
void TestCommandLine::demo_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::newRow("new, default name") << false << false << 0 << false << true;
    QTest::newRow("new, named") << false << true << 0 << false << true;
    QTest::newRow("there, replaced") << true << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("there, kept") << true << true << int(QMessageBox::No) << true << false;
}

void TestCommandLine::demo()
{
    QFETCH(bool, exists);
    QFETCH(bool, named);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    // Data and config folders live in a temporary directory, so the user's real folders stay
    // untouched. Only the program folder is the real one, because the template Korvane.abs is read
    // from there.
    QTemporaryDir dir;
    Folders folders;
    folders.program = TestSupport::binFolder() + "/";
    folders.data = dir.filePath("data/");
    folders.config = dir.filePath("config/");
    QVERIFY(folders.createMissing());
    // Without a file argument the demo goes to a fixed name in the data folder.
    const QString target = named ? dir.filePath("Eigenes.tm3") : folders.data + "Demo-Turnier.tm3";
    // Five bytes that are no tournament file mark the old content. The block closes the file, and
    // so flushes it, before prepareDemo looks at it.
    if (exists) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("meins");
    }
    Dialogs::Script script;
    // With no answer queued, the rows without an existing file rely on no dialog coming up, which
    // the count of shown dialogs confirms below.
    if (answer)
        script.answers << answer;
    Dialogs::install(&script);
    QStringList arguments{"Korvane", "--demo"};
    if (named)
        arguments << target;
    const QString opened = Startup::prepareDemo(CommandLine::parse(arguments), folders,
                                                folders.program + "Korvane.abs");
    // Taken out before the first check: a failing QCOMPARE returns at once, and the script is a
    // local object that must not stay installed after that.
    Dialogs::install(nullptr);

    // The path is the same whether the file was replaced or kept. After a No, the existing file is
    // the one to open.
    QCOMPARE(opened, target);
    QCOMPARE(script.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(script.shown.first().kind, Dialogs::Kind::Question);
        QVERIFY(script.shown.first().text.contains(target));
    }
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Exactly one of the two may hold: the marker is still there, or the demo was written. For the
    // kept file this gives true == !false.
    QCOMPARE(f.read(5) == "meins", !written);
    // Only a written file can be opened as a tournament; the kept one still holds the marker.
    if (written)
        QCOMPARE(TournamentFile::open(target)->settings().name, QStringLiteral("Demo-Turnier"));
}

void TestCommandLine::groupRules_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<GroupForming::Options>("options");
    QTest::newRow("defaults") << QStringList{} << GroupForming::Options{};
    // Sets every rule away from its default, so an option that the parser drops shows up as a
    // difference.
    GroupForming::Options all;
    all.minSize = 4;
    all.maxSize = 6;
    all.clubs = GroupForming::Clubs::Together;
    all.bows = GroupForming::Bows::Mixed;
    all.families = false;
    all.keep = false;
    all.spread = false;
    all.seed = 7;
    QTest::newRow("every rule") << QStringList{"--size", "4-6",         "--clubs",    "together",
                                               "--bows", "mixed",       "--families", "ignore",
                                               "--all",  "--no-spread", "--seed",     "7"}
                                << all;
    // Left untouched on purpose: giving each default explicitly must equal giving nothing. A
    // changed default in GroupForming::Options fails this row until its arguments follow.
    GroupForming::Options spelledOut;
    QTest::newRow("the defaults spelled out")
        << QStringList{"--size", "3-5",        "--clubs",  "mix",    "--bows",
                       "apart",  "--families", "together", "--keep", "--spread"}
        << spelledOut;
}

void TestCommandLine::groupRules()
{
    QFETCH(QStringList, arguments);
    QFETCH(GroupForming::Options, options);
    const CommandLine::Parsed line =
        CommandLine::parse(QStringList{"Korvane", "--make-groups", "t.tm3"} + arguments);
    QCOMPARE(line.mode, CommandLine::Parsed::Mode::MakeGroups);
    // Compares the whole set of options at once, including those the row did not mention. A
    // failure does not say which field differs.
    QVERIFY(line.groups == options);
}

// Makes a GUI application object, unlike the guiless variant, since this test goes through code
// that asks with message boxes.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
