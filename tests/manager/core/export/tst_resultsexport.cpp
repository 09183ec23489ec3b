// "Ergebnisse exportieren...": the results of every archer as a spreadsheet file, ranked within
// class and bow, and the same file from `Korvane --export-results` without a display.
#include "manager/core/csv/Csv.h"
#include "manager/core/export/ResultsExport.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/ForeignWrite.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tests the results export at three levels: the table built in memory by ResultsExport::sheet, the
// file written by ResultsExport::run, and the same export started as a separate Korvane process.
// Rows made by archer() go straight into the sheet tests, while makeTournament() stores two of
// them in a temporary tournament for the file tests. The written CSV is read back with Csv::read,
// so quoting and encoding are checked by their result. Failure tests look at the exit code or
// return value, the message and the files left in the folder. The metatype is declared so that a
// ResultRow can be a test data column.
Q_DECLARE_METATYPE(ResultRow)

namespace {

// A day value of 0 is a day without points (an empty cell).
ResultRow archer(const QString &name, const QString &klasse, const QString &bogen, int punkte1,
                 int punkte2 = 0, qint64 kill = 0, qint64 koerper = 0)
{
    // Turns a 0 into nullopt, which the sheet shows as an empty cell. The plain numbers are also
    // kept in the Archer itself, so a row carries the day points twice.
    auto day = [](int v) { return v ? std::optional<int>(v) : std::nullopt; };
    Archer a;
    a.name = name;
    a.verein = QStringLiteral("BSV");
    a.klasse = klasse;
    a.bogen = bogen;
    a.anwTage = 12;
    a.punkte1 = punkte1;
    a.punkte2 = punkte2;
    a.kill = kill;
    a.koerper = koerper;
    return {a, day(punkte1), day(punkte2)};
}

// Name and place of every row after the header, as "Name:Platz".
QStringList namesAndPlaces(const QList<QStringList> &sheet)
{
    // Starts at 1 to skip the header row. Column 3 is the name and column 2 the place, so an
    // archer without a place appears as "Zero:" with nothing after the colon. A sheet with only
    // its header gives an empty list.
    QStringList out;
    for (qsizetype i = 1; i < sheet.size(); ++i)
        out << sheet.at(i).at(3) + QLatin1Char(':') + sheet.at(i).at(2);
    return out;
}

// Creates a two-day tournament with two archers chosen for their awkward text: one club contains
// the column separator, and one name starts with "=". The first has points on both days and a
// group, the second has no points.
QString makeTournament(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("turnier.tm3"));
    auto file = TournamentFile::createFromTemplate(
        TestSupport::binFolder() + QStringLiteral("/Korvane.abs"), path);
    TournamentSettings s;
    s.name = QStringLiteral("Herbstturnier");
    s.dauer = 2;
    s.anzZiele = 28;
    file->saveSettings(s);
    // Only the Archer part of the row goes into the file. The optional day values are worked out
    // again by the export when it reads the tournament.
    Archer a = archer(QStringLiteral("Öztürk, Ayşe"), QStringLiteral("Damen"), QStringLiteral("LB"),
                      250, 240, 3, 12)
                   .archer;
    a.gruppe = 4;
    a.verein = QStringLiteral("BSV Nord; Süd");
    file->insertArcher(a);
    file->insertArcher(
        archer(QStringLiteral("=Formel"), QStringLiteral("Damen"), QStringLiteral("LB"), 0).archer);
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Tests therefore
// compare against known content or look for expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestResultsExport : public QObject {
    Q_OBJECT
private slots:
    void ranksWithinClassAndBow_data()
    {
        QTest::addColumn<QList<ResultRow>>("archers");
        QTest::addColumn<QStringList>("rows");
        const QString H = QStringLiteral("Herren"), D = QStringLiteral("Damen");
        const QString CU = QStringLiteral("CU"), LB = QStringLiteral("LB");
        // B and D share place 2 with 240 and are listed by name. A follows with 4, because place 3
        // is used up by the tie.
        QTest::newRow("shared places")
            << QList<ResultRow>{archer("A", H, LB, 230), archer("B", H, LB, 240),
                                archer("C", H, LB, 250), archer("D", H, LB, 240)}
            << QStringList{"C:1", "B:2", "D:2", "A:4"};
        // All have 240 points. C leads with 2 kills; A and B have 1 each, and B's 2 body hits put
        // it ahead.
        QTest::newRow("kills, then body hits break ties")
            << QList<ResultRow>{archer("A", H, LB, 240, 0, 1, 0), archer("B", H, LB, 240, 0, 1, 2),
                                archer("C", H, LB, 240, 0, 2, 0)}
            << QStringList{"C:1", "B:2", "A:3"};
        // Archers without points get an empty place here, not a shared last one. Null's 2 kills
        // count for nothing, and the two are ordered by name.
        QTest::newRow("no points last, without a place")
            << QList<ResultRow>{archer("Zero", H, LB, 0), archer("A", H, LB, 100),
                                archer("Null", H, LB, 0, 0, 2, 0)}
            << QStringList{"A:1", "Null:", "Zero:"};
        // Places start at 1 again for each pair of class and bow. Only Herren with LB holds two
        // archers, and there 200 points come before 100. The groups are sorted by class first,
        // then by bow.
        QTest::newRow("each class and bow ranked on its own, sorted by them")
            << QList<ResultRow>{archer("H-LB", H, LB, 100), archer("D-LB", D, LB, 50),
                                archer("H-CU", H, CU, 300), archer("D-CU", D, CU, 10),
                                archer("H-LB2", H, LB, 200)}
            << QStringList{"D-CU:1", "D-LB:1", "H-CU:1", "H-LB2:1", "H-LB:2"};
        // Compared as letters, "Ältere" reads like "Altere" and follows "allgemein", since t comes
        // after l. Each archer is alone in a class, so each has place 1.
        QTest::newRow("umlauts sort with their letter, case is ignored")
            << QList<ResultRow>{archer("x", "Ältere", LB, 1), archer("y", "Aktive", LB, 1),
                                archer("z", "allgemein", LB, 1)}
            << QStringList{"y:1", "z:1", "x:1"};
        QTest::newRow("no archers") << QList<ResultRow>{} << QStringList{};
    }
    void ranksWithinClassAndBow()
    {
        QFETCH(QList<ResultRow>, archers);
        const QList<QStringList> sheet = ResultsExport::sheet(archers, 2);
        // Checked for every data row, the one without archers included, so the header must be
        // there even when nothing follows it.
        QCOMPARE(sheet.first(),
                 (QStringList{"Klasse", "Bogen", "Platz", "Name", "Verein", "Gruppe", "Tag 1",
                              "Tag 2", "Gesamt", "Kills", "Körpertreffer"}));
        QTEST(namesAndPlaces(sheet), "rows");
    }

    void rowValues_data()
    {
        QTest::addColumn<ResultRow>("archer");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<QStringList>("row");
        // Gets a group, unlike the other rows of this table. An archer without one shows an empty
        // cell and not 0.
        ResultRow grouped = archer("Anna", "Damen", "LB", 250, 240, 3, 12);
        grouped.archer.gruppe = 7;
        QTest::newRow("two days") << grouped << 2
                                  << QStringList{"Damen", "LB",  "1",   "Anna", "BSV", "7",
                                                 "250",   "240", "490", "3",    "12"};
        // The row keeps its eleven cells in a one-day tournament. The cell for day 2 is just
        // empty, so the columns after it do not move.
        QTest::newRow("one day: no day 2")
            << archer("Anna", "Damen", "LB", 250, 0, 1, 0) << 1
            << QStringList{"Damen", "LB", "1", "Anna", "BSV", "", "250", "", "250", "1", "0"};
        // A missing second day does not hold back the total: it is 250 from day 1 alone, and the
        // place is given as well.
        QTest::newRow("day 2 not entered yet")
            << archer("Anna", "Damen", "LB", 250, 0, 1, 0) << 2
            << QStringList{"Damen", "LB", "1", "Anna", "BSV", "", "250", "", "250", "1", "0"};
        // Without points the place, the days, the total, kills and body hits stay empty. An archer
        // with points who has no body hits gets a "0" instead, as in the rows above.
        QTest::newRow("no points: empty cells")
            << archer("Anna", "Damen", "LB", 0) << 2
            << QStringList{"Damen", "LB", "", "Anna", "BSV", "", "", "", "", "", ""};
        // The leading apostrophe makes a spreadsheet program take the cell as text and not
        // calculate it.
        QTest::newRow("a name that a spreadsheet would run")
            << archer("=1+2", "Damen", "LB", 0) << 1
            << QStringList{"Damen", "LB", "", "'=1+2", "BSV", "", "", "", "", "", ""};
        // The lambda is called on the spot, because the club has to be changed after archer() has
        // filled it in. The expected cell is already quoted, with inner quotes doubled, which
        // shows that sheet() returns cells ready to be joined by ";".
        QTest::newRow("separator and quote in a club") << [] {
            ResultRow r = archer("Anna", "Damen", "LB", 0);
            r.archer.verein = QStringLiteral("BSV \"Nord\"; Süd");
            return r;
        }() << 1 << QStringList{"Damen", "LB", "", "Anna", "\"BSV \"\"Nord\"\"; Süd\"", "", "",
                                "",      "",   "", ""};
    }
    void rowValues()
    {
        // This local variable hides the helper function of the same name for the rest of the
        // method.
        QFETCH(ResultRow, archer);
        QFETCH(int, dauer);
        const QList<QStringList> sheet = ResultsExport::sheet({archer}, dauer);
        // One header and one archer. The size is checked before at(1) is used, since at() must not
        // go past the end.
        QCOMPARE(sheet.size(), 2);
        QTEST(sheet.at(1), "row");
    }

    // The file as a German spreadsheet program opens it: byte order mark, ";", CR LF, and read
    // back by our own reader to the same fields.
    void commandLineWritesTheFile()
    {
        QTemporaryDir dir;
        const QString tournament = makeTournament(dir);
        const QByteArray before = readAll(tournament);
        const QString csv = dir.filePath(QStringLiteral("ergebnisse.csv"));
        const TestSupport::Run r =
            TestSupport::korvaneWithoutDisplay({"--export-results", tournament, "--csv", csv});
        // A successful run prints nothing at all, so scripts can treat any output as a message
        // worth reading.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, 0);
        const QByteArray bytes = readAll(csv);
        // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding and show umlauts correctly.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\r\n"));
        const Csv::Table table = Csv::read(bytes);
        QCOMPARE(table.encoding, Csv::Encoding::Utf8Bom);
        QCOMPARE(table.separator, QLatin1Char(';'));
        // The header and two archers. The ";" inside the club name must not split its record,
        // which the comparison of the fields below confirms.
        QCOMPARE(table.records.size(), 3);
        QCOMPARE(table.records.at(1).fields,
                 (QStringList{"Damen", "LB", "1", "Öztürk, Ayşe", "BSV Nord; Süd", "4", "250",
                              "240", "490", "3", "12"}));
        // The apostrophe is part of the written text, so it is still there after reading back.
        // This archer has no points and therefore comes second in his group.
        QCOMPARE(table.records.at(2).fields.at(3), QStringLiteral("'=Formel"));
        // Reading the results changes nothing in the tournament.
        QCOMPARE(readAll(tournament), before);
    }

    void commandLineFailsCleanly_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %T the tournament, %D its folder
        QTest::addColumn<QString>("says");
        QTest::newRow("no such file")
            << QStringList{"--export-results", "%D/fehlt.tm3", "--csv", "%D/e.csv"} << "fehlt.tm3";
        QTest::newRow("not a tournament")
            << QStringList{"--export-results", "%D/notiz.txt", "--csv", "%D/e.csv"} << "notiz.txt";
        // The folder "fehlt" is never created, so the output cannot be opened even though the
        // tournament itself is fine.
        QTest::newRow("unwritable output")
            << QStringList{"--export-results", "%T", "--csv", "%D/fehlt/e.csv"} << "e.csv";
        // The two options depend on each other. Whichever is given alone, the message names the
        // one that is absent.
        QTest::newRow("no output") << QStringList{"--export-results", "%T"} << "--csv";
        QTest::newRow("output without export")
            << QStringList{"--csv", "%D/e.csv"} << "--export-results";
        QTest::newRow("a second file")
            << QStringList{"--export-results", "%T", "--csv", "%D/e.csv", "%D/x.tm3"} << "x.tm3";
    }
    void commandLineFailsCleanly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString tournament = makeTournament(dir);
        QFile note(dir.filePath(QStringLiteral("notiz.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("keine Datenbank\n");
        note.close();
        // Fills in the temporary folder and tournament, which do not exist yet when the data table
        // is built. The loop takes references, so the list itself is changed.
        for (QString &a : arguments)
            a.replace(QStringLiteral("%T"), tournament).replace(QStringLiteral("%D"), dir.path());
        const TestSupport::Run r = TestSupport::korvaneWithoutDisplay(arguments);
        QVERIFY(r.exitCode != 0);
        // Exactly one line break means exactly one line of message, with no usage text or Qt
        // warnings around it.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Korvane: ")) && r.err.contains(says),
                 qPrintable(r.err));
        // The pattern ends in a star so that it also finds leftovers with something added to the
        // name, such as a temporary file beside e.csv.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files),
                 QStringList{});
    }

    // Numbers come out as the file stores them, at 64 bits: a value beyond 32 bits that another
    // program wrote is never wrapped.
    void numbersAsStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("value");
        // Counted from 0 as in the header: 5 is the group, 6 day 1, 8 the total and 9 the kills.
        QTest::addColumn<int>("cell"); // column of the sheet
        QTest::addColumn<QString>("shown");
        // One more than the largest signed 32-bit number, 2147483647. Wrapped to 32 bits it would
        // come out as -2147483648.
        QTest::newRow("group 2^31") << "Gruppe" << (qint64(1) << 31) << 5 << "2147483648";
        QTest::newRow("day 1 beyond 32 bits")
            << "Punkte1" << qint64(5000000000) << 6 << "5000000000";
        // Day 2 is set to 4294967296 and day 1 holds 250, so the total is 4294967546. Cut to 32
        // bits, day 2 would be 0 and the total a believable 250.
        QTest::newRow("total beyond 32 bits")
            << "Punkte2" << qint64(4294967296) << 8 << "4294967546";
        // 2 to the power of 40 has only zeros in its lower 32 bits, so a cut value would show as 0
        // kills.
        QTest::newRow("kills beyond 32 bits")
            << "Kill" << (qint64(1) << 40) << 9 << "1099511627776";
        // Lies below the smallest signed 32-bit number, -2147483648, so the lower end is covered
        // too.
        QTest::newRow("negative group") << "Gruppe" << qint64(-3000000000) << 5 << "-3000000000";
    }
    void numbersAsStored()
    {
        QFETCH(QString, column);
        QFETCH(qint64, value);
        QFETCH(int, cell);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString tournament = makeTournament(dir);
        // Our own files refuse such values.
        TestSupport::writeAsAnotherProgram(
            tournament,
            QStringLiteral("UPDATE \"Schütze\" SET \"%1\" = ? WHERE \"Name\" = ?").arg(column),
            {value, QStringLiteral("Öztürk, Ayşe")});
        const QString csv = dir.filePath(QStringLiteral("ergebnisse.csv"));
        const TestSupport::Run r =
            TestSupport::korvaneWithoutDisplay({"--export-results", tournament, "--csv", csv});
        QCOMPARE(r.exitCode, 0);
        const Csv::Table table = Csv::read(readAll(csv));
        // Finds the archer by name and not by position, so the check does not depend on where the
        // changed value ranks him. If he is not found, the row stays empty and value(cell) returns
        // an empty string, which fails the comparison without reading out of range.
        QStringList row;
        for (const Csv::Record &record : table.records)
            if (record.fields.value(3) == QStringLiteral("Öztürk, Ayşe"))
                row = record.fields;
        QCOMPARE(row.value(cell), shown);
    }

    // A failed export replaces nothing: an earlier file stays whole, and a target that cannot be
    // written is named.
    void failureKeepsTheEarlierFile()
    {
        // Calls run() in this process and not through the program, so the returned error text can
        // be checked directly. The first half fails on the input, the second on the output.
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("e.csv"));
        QFile old(csv);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
        old.close();
        // The name has the ending of a tournament but the content is plain text, so the failure
        // comes from opening it and not from a wrong file name.
        QFile note(dir.filePath(QStringLiteral("notiz.tm3")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("keine Datenbank\n");
        note.close();
        QString error;
        QVERIFY(!ResultsExport::run(note.fileName(), csv, &error));
        QVERIFY2(error.contains(QStringLiteral("notiz.tm3")), qPrintable(error));
        // The earlier export still has its old content, so the target must not be emptied before
        // the tournament has been read.
        QCOMPARE(readAll(csv), QByteArray("alt"));

        const QString tournament = makeTournament(dir);
        // A folder with the name of the target cannot be replaced by a file, even when the
        // tournament is readable and the parent folder writable.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner.csv")));
        QVERIFY(
            !ResultsExport::run(tournament, dir.filePath(QStringLiteral("ordner.csv")), &error));
        // The same string held the first message. That one was about notiz.tm3, so finding
        // ordner.csv shows that the second call set its own text.
        QVERIFY2(error.contains(QStringLiteral("ordner.csv")), qPrintable(error));
        // Lists files only, so the folder ordner.csv does not count. Just the earlier export
        // remains, with no half-written file next to it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files),
                 QStringList{"e.csv"});
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "Herbstturnier 2026"
                               << "Ergebnisse Herbstturnier 2026.csv";
        // A slash would be read as a folder and a colon is not allowed in Windows file names. Each
        // becomes one underscore, and the blank after the colon stays.
        QTest::newRow("slash and colon") << "3D: Wald/Wiese"
                                         << "Ergebnisse 3D_ Wald_Wiese.csv";
        // A tournament without a name gets the word "Turnier", so the proposal does not end in a
        // blank before ".csv".
        QTest::newRow("empty") << ""
                               << "Ergebnisse Turnier.csv";
    }
    void proposedFileName()
    {
        QFETCH(QString, name);
        QTEST(ResultsExport::proposedFileName(name), "proposed");
    }
};

// Uses a core application, in keeping with an export that must work without a display.
QTEST_GUILESS_MAIN(TestResultsExport)
#include "tst_resultsexport.moc"
