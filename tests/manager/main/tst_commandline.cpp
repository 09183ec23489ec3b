#include "manager/main/CommandLine.h"
#include "manager/main/Startup.h"
#include "manager/store/Folders.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

Q_DECLARE_METATYPE(CommandLine::Parsed::Mode)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void demo_data();
    void demo();
};

void TestCommandLine::parse_data()
{
    using Mode = CommandLine::Parsed::Mode;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("error");
    const quint32 standard = DemoTournament::kDefaultSeed;
    QTest::newRow("nothing") << QStringList{} << Mode::Window << "" << standard << "";
    QTest::newRow("a file") << QStringList{"Turnier.tm3"} << Mode::Window << "Turnier.tm3"
                            << standard << "";
    QTest::newRow("one file at most") << QStringList{"a.tm3", "b.tm3"} << Mode::Error << ""
                                      << standard << "Nur eine Turnierdatei kann geöffnet werden.";
    QTest::newRow("version") << QStringList{"--version"} << Mode::Version << "" << standard << "";
    QTest::newRow("version, short") << QStringList{"-v"} << Mode::Version << "" << standard << "";
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << Mode::Help << "" << standard
                               << "";
    QTest::newRow("demo") << QStringList{"--demo"} << Mode::Demo << "" << standard << "";
    QTest::newRow("demo into a file with a seed")
        << QStringList{"--demo", "x.tm3", "--seed", "42"} << Mode::Demo << "x.tm3" << 42u << "";
    QTest::newRow("seed written with =")
        << QStringList{"--seed=7", "--demo"} << Mode::Demo << "" << 7u << "";
    QTest::newRow("seed that is no number")
        << QStringList{"--demo", "--seed", "sieben"} << Mode::Error << "" << standard
        << "--seed braucht eine ganze Zahl ab 0, nicht „sieben“.";
    QTest::newRow("negative seed")
        << QStringList{"--demo", "--seed", "-1"} << Mode::Error << "" << standard
        << "--seed braucht eine ganze Zahl ab 0, nicht „-1“.";
    QTest::newRow("seed without demo") << QStringList{"--seed", "3"} << Mode::Error << ""
                                       << standard << "--seed gilt nur zusammen mit --demo.";
    QTest::newRow("seed without value") << QStringList{"--demo", "--seed"} << Mode::Error << ""
                                        << standard << "Missing value after '--seed'.";
    QTest::newRow("result list") << QStringList{"--print-list", "t.tm3",   "--pdf",   "l.pdf",
                                                "--list",       "ranking", "--class", "Damen"}
                                 << Mode::PrintList << "" << standard << "";
    QTest::newRow("result list without a list")
        << QStringList{"--print-list", "t.tm3", "--pdf", "l.pdf"} << Mode::Error << "" << standard
        << "--print-list braucht --list: overview, ranking oder schoner.";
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
    QTest::newRow("serve") << QStringList{"--serve", "t.tm3", "--port", "8090"} << Mode::Serve
                           << "t.tm3" << standard << "";
    QTest::newRow("port without serve")
        << QStringList{"t.tm3", "--port", "8090"} << Mode::Error << "" << standard
        << "--port gilt nur zusammen mit --serve.";
    QTest::newRow("port beyond 65535")
        << QStringList{"--serve", "t.tm3", "--port", "70000"} << Mode::Error << "" << standard
        << "--port braucht eine Zahl von 0 bis 65535, nicht „70000“.";
    QTest::newRow("serve and an export")
        << QStringList{"--serve", "t.tm3", "--export-results", "t.tm3", "--csv", "e.csv"}
        << Mode::Error << "" << standard << "--export-results und --serve gehen nicht zusammen.";
    QTest::newRow("unknown option")
        << QStringList{"--drucken"} << Mode::Error << "" << standard << "Unknown option 'drucken'.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Parsed::Mode, mode);
    QFETCH(QString, file);
    QFETCH(quint32, seed);
    QFETCH(QString, error);
    const CommandLine::Parsed line = CommandLine::parse(QStringList{"Korvane"} + arguments);
    QCOMPARE(line.mode, mode);
    if (mode == CommandLine::Parsed::Mode::Error) {
        QCOMPARE(line.text, error);
        return;
    }
    QCOMPARE(line.file, file);
    QCOMPARE(line.seed, seed);
}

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
    QTemporaryDir dir;
    Folders folders;
    folders.program = TestSupport::binFolder() + "/";
    folders.data = dir.filePath("data/");
    folders.config = dir.filePath("config/");
    QVERIFY(folders.createMissing());
    const QString target = named ? dir.filePath("Eigenes.tm3") : folders.data + "Demo-Turnier.tm3";
    if (exists) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("meins");
    }
    Dialogs::Script script;
    if (answer)
        script.answers << answer;
    Dialogs::install(&script);
    QStringList arguments{"Korvane", "--demo"};
    if (named)
        arguments << target;
    const QString opened = Startup::prepareDemo(CommandLine::parse(arguments), folders,
                                                folders.program + "Korvane.abs");
    Dialogs::install(nullptr);

    QCOMPARE(opened, target);
    QCOMPARE(script.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(script.shown.first().kind, Dialogs::Kind::Question);
        QVERIFY(script.shown.first().text.contains(target));
    }
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5) == "meins", !written);
    if (written)
        QCOMPARE(TournamentFile::open(target)->settings().name, QStringLiteral("Demo-Turnier"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
