/*
 * Checks the import of archer registrations from CSV files, from the raw bytes up to the menu
 * command. A preview first turns the bytes into accepted rows and a list of problems; write then
 * takes those rows into the tournament file and the pool of the configuration database, and
 * ImportRegistrations::run joins both steps with the dialogs and the group station. Tests that
 * need databases build their own Files from templates, so no state passes from one test to the
 * next. Failing and slow disks are imitated with SQL triggers. Because run blocks while its
 * dialogs are open, timers started before the call press the buttons.
 */
#include "manager/core/registration/RegistrationImport.h"
#include "manager/core/registration/StationSender.h"
#include "manager/registration/ImportPreviewDialog.h"
#include "manager/registration/ImportRegistrations.h"
#include "manager/store/ConfigDb.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "shared/Windows1252.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace RegistrationImport;

namespace {

// The expected problem texts depend on these lists: "Senioren", "Kinder" and "Compound" are
// refused just because they do not appear here. With dauer 2 a row without a day counts for "12",
// with dauer 1 for "1".
TournamentSettings settings(int dauer)
{
    TournamentSettings s;
    s.name = QStringLiteral("Frühjahrsturnier");
    s.dauer = dauer;
    s.klassen = {QStringLiteral("Damen"), QStringLiteral("Herren"), QStringLiteral("Jugend")};
    s.bogen = {QStringLiteral("BB"), QStringLiteral("BOS"), QStringLiteral("LB")};
    s.anzZiele = 28;
    return s;
}

// Flattens each row to "line:name|club|class|bow|days", so that one list comparison covers all
// fields. An empty club leaves two bars side by side, as in "5:Lang||Herren|LB|12".
QStringList shownRows(const Preview &p)
{
    QStringList out;
    for (const Row &r : p.rows)
        out << QStringLiteral("%1:%2|%3|%4|%5|%6")
                   .arg(r.line)
                   .arg(r.entry.name, r.entry.verein, r.entry.klasse, r.entry.bogen)
                   .arg(r.entry.anwTage);
    return out;
}

QStringList shownProblems(const Preview &p)
{
    QStringList out;
    for (const Problem &pr : p.problems)
        out << QStringLiteral("%1:%2%3").arg(pr.line).arg(
            pr.text, pr.skipped ? QString() : QStringLiteral(" (Hinweis)"));
    return out;
}

// Only the name is filled in, which is all the duplicate check needs to refuse a row.
QList<Archer> registered(const QStringList &names)
{
    QList<Archer> list;
    for (const QString &n : names) {
        Archer a;
        a.name = n;
        list << a;
    }
    return list;
}

// The UTF-8 byte order mark, which must not end up as part of the first column's name.
const QByteArray kBom("\xEF\xBB\xBF");
// Has to stay longer than 50 characters to bring up the hint about cutting. Its words are
// capitalised already, so the expected row can use the text unchanged.
const QString kLongName = QStringLiteral("Freifrau Von Hohenlohe-Schillingsfürst Maria-Theresia "
                                         "Aurelia"); // 62 characters

// 1,000 registrations as an online form exports them.
QByteArray thousandRows()
{
    // The running number in the surname keeps all names distinct, so no row is refused as a
    // duplicate. The club holds a comma and is therefore quoted; an import that split inside
    // quotes would shift class, bow and days by one column.
    QByteArray file = "Nachname,Vorname,Verein,Klasse,Bogen,Tage\r\n";
    for (int i = 0; i < 1000; ++i)
        file += QStringLiteral("Schütze%1,Vorname%2,\"Verein %3, Abteilung Bogen\",%4,%5,%6\r\n")
                    .arg(i)
                    .arg(i % 37)
                    .arg(i % 12)
                    .arg(QStringList{"Damen", "Herren", "Jugend"}.at(i % 3))
                    .arg(QStringList{"BB", "BOS", "LB"}.at(i % 3))
                    .arg(QStringList{"12", "1", "2"}.at(i % 3))
                    .toUtf8();
    return file;
}

// Stands in for the group station the link is connected to.
class FakeStation : public StationSender {
public:
    // Set by a test before the import runs; when false, the test expects that no archer is sent.
    bool connected = true;
    QStringList archers; // "ID:Name:Gruppe"
    bool isConnected() const override { return connected; }
    void sendArcher(ArcherId id, const QString &name, int gruppe) override
    {
        archers << QStringLiteral("%1:%2:%3").arg(id).arg(name).arg(gruppe);
    }
    // Deletions leave no trace here, so a test about them would first need a list like archers.
    void sendDelete(ArcherId) override {}
};

// A fresh tournament file and configuration database.
struct Files {
    // Declared first so that it is destroyed last: both databases are gone before the temporary
    // directory removes their files.
    QTemporaryDir dir;
    std::unique_ptr<TournamentFile> tournament;
    ConfigDb config;

    explicit Files(int dauer = 2)
    {
        tournament = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
        // The settings are stored in the file because previewFile is handed only the tournament
        // and the tests read them back through settings().
        tournament->saveSettings(settings(dauer));
        config.open(TestSupport::copyTemplate(dir, "Korvane.cfg", "Korvane.cfg"));
    }
    int poolRows()
    {
        QSqlQuery q = config.db().exec(QStringLiteral("SELECT COUNT(*) FROM \"Pool\""));
        // A query without a result gives -1, so that a failed count cannot pass for an empty pool.
        return q.next() ? q.value(0).toInt() : -1;
    }
};

} // namespace

// QtTest runs the private slots in the order declared and feeds a slot from the one with the same
// name plus "_data". The tests do not rely on that order.
class TestRegistrationImport : public QObject {
    Q_OBJECT
private slots:
    void preview_data();
    void preview();
    void cancelledWhileWriting();
    void rowLimit_data();
    void rowLimit();
    void writesAsTheDesk();
    void thousandRegistrations();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void unreadableFile();
    void fromTheMenu_data();
    void fromTheMenu();
};

void TestRegistrationImport::preview_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<QStringList>("already");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("problems");

    // In a name the first letter of each word is raised, in a club only the very first letter. The
    // expected texts also fix the limits of this: a leading "ö" stays small, and so does the part
    // behind a hyphen.
    QTest::newRow("semicolons, UTF-8, capitalised as the desk does")
        << QStringLiteral("Name;Verein;Klasse;Bogen;Tage\nmax mustermann;sv bergdorf;Herren;LB;"
                          "12\nödön anna-lena;;Damen;BB;2\n")
               .toUtf8()
        << 2 << QStringList()
        << QStringList{"2:Max Mustermann|Sv bergdorf|Herren|LB|12", "3:ödön Anna-lena||Damen|BB|2"}
        << QStringList();
    // Surname and first name are joined in that order. Class and bow match without regard to case
    // and take the spelling of the settings, so "bos" becomes "BOS". In the tick columns "x" and
    // "ja" mean yes, an empty cell and "nein" mean no: "x," gives day 1, "nein,ja" day 2.
    QTest::newRow("commas, Windows-1252, surname and first name, day ticks")
        << Windows1252::fromUnicode(
               u"Nachname,Vorname,Verein,Schützenklasse,Bogenklasse,Tag 1,Tag 2\r\n"
               u"Müller,Jörg,BSV Öhringen,damen,bos,x,\r\n"
               u"Weiß,Björn,BSV Öhringen,Herren,LB,nein,ja\r\n")
        << 2 << QStringList()
        << QStringList{"2:Müller Jörg|BSV Öhringen|Damen|BOS|1",
                       "3:Weiß Björn|BSV Öhringen|Herren|LB|2"}
        << QStringList();
    // Without any day column a registration counts for every day, here "12".
    QTest::newRow("UTF-8 with mark, every cell quoted, quoted separator and quotes")
        << kBom + QStringLiteral("\"Name\";\"Verein\";\"Klasse\";\"Bogen\"\r\n\"Meier; Hans\";"
                                 "\"SV \"\"Adler\"\" Süd\";\"Herren\";\"LB\"\r\n")
                      .toUtf8()
        << 2 << QStringList() << QStringList{"2:Meier; Hans|SV \"Adler\" Süd|Herren|LB|12"}
        << QStringList();
    QTest::newRow("line breaks inside quotes")
        << QStringLiteral("Name;Verein;Klasse;Bogen\n\"Schmidt\nAnna\";\"Bogen-\r\nclub  Tal\";"
                          "Damen;BB\nLang;;Herren;LB\n")
               .toUtf8()
        << 2 << QStringList()
        << QStringList{"2:Schmidt Anna|Bogen- club Tal|Damen|BB|12", "5:Lang||Herren|LB|12"}
        << QStringList();
    QTest::newRow("columns in another order, unknown columns ignored")
        << QByteArray("Bogen;E-Mail;Klasse;Name\nBOS;a@b.de;Jugend;Kurz\n") << 2 << QStringList()
        << QStringList{"2:Kurz||Jugend|BOS|12"} << QStringList();
    // All missing columns are reported at once, and no row is taken.
    QTest::newRow("no class and no bow column")
        << QByteArray("Name;Verein\nMax;SV\n") << 2 << QStringList() << QStringList()
        << QStringList{"0:Die Datei hat keine Spalte „Klasse“.",
                       "0:Die Datei hat keine Spalte „Bogen“."};
    QTest::newRow("no name column")
        << QByteArray("Verein;Klasse;Bogen\nSV;Herren;LB\n") << 2 << QStringList() << QStringList()
        << QStringList{"0:Die Datei hat keine Spalte „Name“ (oder „Nachname“ und „Vorname“)."};
    QTest::newRow("empty file") << QByteArray() << 2 << QStringList() << QStringList()
                                << QStringList{"0:Die Datei enthält keine Anmeldungen."};
    // Unlike the empty file, a header without rows is no problem for the preview; it simply yields
    // nothing.
    QTest::newRow("header only") << QByteArray("Name;Klasse;Bogen\r\n") << 2 << QStringList()
                                 << QStringList() << QStringList();
    // A refused row is reported with one problem only. "Kurz;Herren" ends after the class, so its
    // bow and both days are missing, yet only the bow is named because it is checked before the
    // days. A name of blanks counts as missing.
    QTest::newRow("class, bow, name, day wrong: the desk's order and texts")
        << QStringLiteral("Name;Klasse;Bogen;Tag 1;Tag 2\n"
                          "Ohne Bogen;Herren;;x;x\n"
                          "Falscher Bogen;Herren;Compound;x;x\n"
                          "Falsche Klasse;Senioren;LB;x;x\n"
                          "   ;Herren;LB;x;x\n"
                          "Ohne Klasse;;LB;x;x\n"
                          "Kein Tag;Herren;LB;;nein\n"
                          "Vielleicht;Herren;LB;vielleicht;x\n"
                          "Kurz;Herren\n"
                          "Gut;Herren;LB;x;x\n")
               .toUtf8()
        << 2 << QStringList() << QStringList{"10:Gut||Herren|LB|12"}
        << QStringList{"2:Die Bogenklasse fehlt.",
                       "3:Die Bogenklasse „Compound“ gibt es in diesem Turnier nicht.",
                       "4:Die Schützenklasse „Senioren“ gibt es in diesem Turnier nicht.",
                       "5:Der Name des Schützen fehlt.",
                       "6:Die Schützenklasse fehlt.",
                       "7:Es ist kein Tag für die Anmeldung angegeben.",
                       "8:„vielleicht“ in der Spalte „Tag 1“ ist weder ja noch nein.",
                       "9:Die Bogenklasse fehlt."};
    // An empty cell in the column "Tage" means both days, as for D. That differs from the tick
    // columns above, where two cells without a yes refuse the row.
    QTest::newRow("day texts")
        << QStringLiteral("Name;Klasse;Bogen;Tage\nA;Herren;LB;1+2\nB;Herren;LB;beide\n"
                          "C;Herren;LB;Tag 2\nD;Herren;LB;\nE;Herren;LB;Samstag\nF;Herren;LB;3\n")
               .toUtf8()
        << 2 << QStringList()
        << QStringList{"2:A||Herren|LB|12", "3:B||Herren|LB|12", "4:C||Herren|LB|2",
                       "5:D||Herren|LB|12"}
        << QStringList{"6:„Samstag“ ist keine Tagesangabe (1, 2 oder 12).",
                       "7:„3“ ist keine Tagesangabe (1, 2 oder 12)."};
    // With a single day the column cannot choose anything: "2" and "12" both become "1" without a
    // hint.
    QTest::newRow("one-day tournament: always day 1")
        << QByteArray("Name;Klasse;Bogen;Tage\nA;Herren;LB;2\nB;Herren;LB;12\n") << 1
        << QStringList() << QStringList{"2:A||Herren|LB|1", "3:B||Herren|LB|1"} << QStringList();
    // Names are compared without regard to case, outer blanks or repeated blanks, so "MAX
    // MUSTERMANN" meets the registered "Max Mustermann ". For a repeat within the file the first
    // row wins and the later one points to its line.
    QTest::newRow("already registered, and twice in the file")
        << QByteArray("Name;Klasse;Bogen\nMAX  MUSTERMANN;Herren;LB\nLisa Lang;Damen;BB\n"
                      "lisa lang;Damen;BB\n")
        << 2 << QStringList{"Max Mustermann "} << QStringList{"3:Lisa Lang||Damen|BB|12"}
        << QStringList{"2:„MAX MUSTERMANN“ ist bereits angemeldet.",
                       "4:„Lisa Lang“ steht schon in Zeile 3."};
    // The preview row still carries the full name; only the hint shows the 50 characters that will
    // remain.
    QTest::newRow("a long name is cut, and still added")
        << (QStringLiteral("Name;Verein;Klasse;Bogen\n") + kLongName + ";SV;Damen;LB\n").toUtf8()
        << 2 << QStringList() << QStringList{"2:" + kLongName + "|SV|Damen|LB|12"}
        << QStringList{"2:Der Name wird auf 50 Zeichen gekürzt: „" + kLongName.left(50) +
                       "“. (Hinweis)"};
    {
        // Nothing the desk cannot type reaches a name or a club, and the preview says so.
        QString text = QStringLiteral("Name;Verein;Klasse;Bogen\nAn");
        text += QChar(0);
        text += QStringLiteral("na\x1b Alt;\u202eSV\x07;Herren;LB\nBen\x7f\u2066;SV;Herren;LB\n"
                               "Carl\tCramer;\u0085SV;Herren;LB\n");
        QTest::newRow("control and direction characters removed")
            << text.toUtf8() << 2 << QStringList()
            << QStringList{"2:Anna Alt|SV|Herren|LB|12", "3:Ben|SV|Herren|LB|12",
                           "4:Carl Cramer|SV|Herren|LB|12"}
            << QStringList{"2:Steuerzeichen oder Zeichen zur Schreibrichtung wurden entfernt. "
                           "(Hinweis)",
                           "3:Steuerzeichen oder Zeichen zur Schreibrichtung wurden entfernt. "
                           "(Hinweis)"};
    }
    {
        const QString text = QStringLiteral("Name;Klasse;Bogen\r\nMüller Jörg;Herren;LB\r\n");
        QByteArray le;
        // Writes the low byte first, so "N" becomes 4E 00. With no mark in front, the encoding has
        // to be recognised from the content alone.
        for (const QChar c : text)
            le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
        QTest::newRow("UTF-16 without a mark")
            << le << 2 << QStringList() << QStringList{"2:Müller Jörg||Herren|LB|12"}
            << QStringList();
    }
    // The quote is a character of its line, and the rows behind it are read as rows.
    QTest::newRow("a quote never closed")
        << QByteArray("Name;Klasse;Bogen\nA;Herren;LB\n\"B;Herren;LB\nC;Herren;LB\n") << 2
        << QStringList()
        << QStringList{"2:A||Herren|LB|12", "3:\"B||Herren|LB|12", "4:C||Herren|LB|12"}
        << QStringList{"3:Ein Anführungszeichen wird nicht geschlossen; es zählt als Zeichen des "
                       "Textes. (Hinweis)"};
    {
        // The row with the open quote is refused for its bow, and then only the refusal is
        // expected, without the hint about the quote.
        QByteArray file = "Name;Klasse;Bogen\nA;Herren;LB\n\"B;Herren;Compound\n";
        QStringList rows{"2:A||Herren|LB|12"};
        for (int i = 0; i < 1000; ++i) {
            file += QStringLiteral("Schütze %1;Herren;LB\n").arg(i).toUtf8();
            rows << QStringLiteral("%1:Schütze %2||Herren|LB|12").arg(i + 4).arg(i);
        }
        QTest::newRow("a quote never closed before 1,000 rows")
            << file << 2 << QStringList() << rows
            << QStringList{"3:Die Bogenklasse „Compound“ gibt es in diesem Turnier nicht."};
    }
}

void TestRegistrationImport::preview()
{
    QFETCH(QByteArray, file);
    QFETCH(int, dauer);
    QFETCH(QStringList, already);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);
    // The namespace has to be written out: inside this class the plain name preview finds the test
    // slot, not the function under test.
    const Preview p = RegistrationImport::preview(file, settings(dauer), registered(already));
    QCOMPARE(shownRows(p), rows);
    QCOMPARE(shownProblems(p), problems);

    // The counts add up: every data row of the file is taken or named as refused.
    const QList<Csv::Record> records = Csv::read(file).records;
    // One record is the header. An empty file has no record at all, and qMax keeps the count at 0
    // instead of -1.
    QCOMPARE(p.dataRows, qMax(0, int(records.size()) - 1));
    QCOMPARE(int(p.rows.size()) + RegistrationImport::refusedRows(p), p.dataRows);
    // A set, because several problems may name the same line while the row is refused only once.
    QSet<int> named;
    bool wholeFile = false;
    for (const Problem &pr : p.problems) {
        wholeFile = wholeFile || (pr.line == 0 && pr.skipped);
        if (pr.skipped)
            named.insert(pr.line);
    }
    // A row must not be both taken and refused; hints are no obstacle, since they were not
    // collected above.
    for (const Row &r : p.rows)
        QVERIFY(!named.contains(r.line));
    if (!wholeFile)
        QCOMPARE(int(named.size()), RegistrationImport::refusedRows(p));
}

// More rows than a tournament takes are refused as a whole, before the rows are read; the
// bound itself is still taken.
void TestRegistrationImport::rowLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    QTest::newRow("32,000") << 32000 << false;
    QTest::newRow("32,001") << 32001 << true;
    QTest::newRow("40,000") << 40000 << true;
}

void TestRegistrationImport::rowLimit()
{
    QFETCH(int, count);
    QFETCH(bool, refused);
    QByteArray file = "Name;Klasse;Bogen\n";
    // The number makes each name unique; otherwise the duplicate check would report problems in
    // the case that expects none.
    for (int i = 0; i < count; ++i)
        file += "Sch\xC3\xBCtze " + QByteArray::number(i) + ";Herren;LB\n";
    const Preview p = RegistrationImport::preview(file, settings(2), {});
    if (!refused) {
        QCOMPARE(p.rows.size(), count);
        QCOMPARE(p.problems.size(), 0);
        return;
    }
    QCOMPARE(p.rows.size(), 0);
    // One problem for the whole file, not one for each row.
    QCOMPARE(shownProblems(p), QStringList{"0:Die Datei enthält mehr als 32.000 Anmeldungen, mehr "
                                           "als ein Turnier aufnimmt; es wird nichts übernommen."});
}

void TestRegistrationImport::writesAsTheDesk()
{
    Files f;
    Archer earlier;
    earlier.name = QStringLiteral("Früher Fritz");
    earlier.gruppe = 3;
    const int earlierId = f.tournament->insertArcher(earlier);
    // The pool knows the same person with another club, class and bow, so the import has to
    // replace these values rather than add a second entry.
    f.config.savePoolEntry({QStringLiteral("Lang Lisa"), QStringLiteral("Alt"),
                            QStringLiteral("Jugend"), QStringLiteral("BB")});

    const Preview p = previewFile(
        [&] {
            // The file is written inside a lambda so that out is destroyed, and with it flushed
            // and closed, before previewFile opens the path.
            const QString path = f.dir.filePath("anmeldungen.csv");
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write("Name;Verein;Klasse;Bogen;Tage\nlang lisa;bSC Tal;Damen;BOS;2\n"
                      "Neu Nina;;Herren;LB;1\nfrüher fritz;;Herren;LB;1\n");
            return path;
        }(),
        *f.tournament);
    // The third row is refused: "früher fritz" is the archer inserted above, in other capitals.
    QCOMPARE(p.rows.size(), 2);
    const QList<Archer> added = write(*f.tournament, f.config, p.rows);
    QCOMPARE(added.size(), 2);

    QCOMPARE(f.tournament->archerCount(), 3);
    const Archer lisa = *f.tournament->archer(added.at(0).id);
    QCOMPARE(lisa.name, QStringLiteral("Lang Lisa"));
    QCOMPARE(lisa.verein, QStringLiteral("BSC Tal"));
    QCOMPARE(lisa.klasse, QStringLiteral("Damen"));
    QCOMPARE(lisa.bogen, QStringLiteral("BOS"));
    QCOMPARE(lisa.anwTage, 2);
    // Both szDruck values are set although lisa is registered for day 2 only, so they do not
    // follow anwTage.
    QVERIFY(lisa.szDruck1 && lisa.szDruck2);
    QVERIFY(!lisa.gruppe);
    // The result keeps the order of the file, and the ids rise with it.
    QVERIFY(added.at(1).id > added.at(0).id);
    QVERIFY(added.at(0).id > earlierId);
    // The pool learns the registration: a known name is updated, a new one added.
    const PoolEntry pool = *f.config.poolEntry(QStringLiteral("Lang Lisa"));
    QCOMPARE(pool.verein, QStringLiteral("BSC Tal"));
    QCOMPARE(pool.klasse, QStringLiteral("Damen"));
    QCOMPARE(pool.bogen, QStringLiteral("BOS"));
    QVERIFY(f.config.poolEntry(QStringLiteral("Neu Nina")));
    QCOMPARE(f.poolRows(), 2);
    // The archer who was there already is untouched.
    QCOMPARE(f.tournament->archer(earlierId)->gruppe, std::optional<int>(3));
}

void TestRegistrationImport::thousandRegistrations()
{
    Files f;
    // Settings and archers come from the tournament file, not from the helpers, so the second
    // preview below sees what write has stored.
    const Preview p = RegistrationImport::preview(thousandRows(), f.tournament->settings(),
                                                  f.tournament->archers());
    QCOMPARE(p.problems.size(), 0);
    QCOMPARE(p.rows.size(), 1000);
    QCOMPARE(p.separator, QLatin1Char(','));
    QCOMPARE(p.rows.at(999).entry.name, QStringLiteral("Schütze999 Vorname0"));
    QCOMPARE(p.rows.at(999).entry.verein, QStringLiteral("Verein 3, Abteilung Bogen"));
    QCOMPARE(p.rows.at(999).line, 1001);
    write(*f.tournament, f.config, p.rows);
    QCOMPARE(f.tournament->archerCount(), 1000);
    QCOMPARE(f.poolRows(), 1000);
    // Importing the same file again adds nobody.
    const Preview again = RegistrationImport::preview(thousandRows(), f.tournament->settings(),
                                                      f.tournament->archers());
    QCOMPARE(again.rows.size(), 0);
    QCOMPARE(again.problems.size(), 1000);
}

// failAt counts the new rows from 1. The pool lies in another database than the archers, so its
// case shows that a failure there also takes back what went into the tournament file.
void TestRegistrationImport::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("failAt");
    QTest::newRow("third archer") << "Schütze" << 3;
    QTest::newRow("last archer") << "Schütze" << 5;
    QTest::newRow("second pool row") << "Pool" << 2;
}

void TestRegistrationImport::failedWriteChangesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, failAt);
    Files f;
    Archer earlier;
    earlier.name = QStringLiteral("Früher Fritz");
    f.tournament->insertArcher(earlier);
    // A failing device: the write of the failAt-th new row fails as a full disk would.
    Database &db = table == "Pool" ? f.config.db() : f.tournament->db();
    // Rows in the table before the import: Früher Fritz among the archers, none in the pool. For
    // the third archer the trigger fires at 1 + 3 - 1 = 3 rows, which are Fritz and two new ones;
    // for the second pool row at 0 + 2 - 1 = 1.
    const int before = table == "Pool" ? 0 : 1;
    // In SQLite, ABORT undoes only the failing INSERT and leaves the transaction open with its
    // earlier rows. That the counts below return to their old values is therefore the work of
    // write, not of the trigger.
    db.exec(QStringLiteral("CREATE TRIGGER \"fail\" BEFORE INSERT ON \"%1\" WHEN (SELECT COUNT(*) "
                           "FROM \"%1\") >= %2 BEGIN SELECT RAISE(ABORT, 'database or disk is "
                           "full'); END")
                .arg(table)
                .arg(before + failAt - 1));
    const Preview p = RegistrationImport::preview(
        "Name;Klasse;Bogen\nA;Herren;LB\nB;Herren;LB\nC;Herren;LB\nD;Herren;LB\nE;Herren;LB\n",
        f.tournament->settings(), f.tournament->archers());
    QCOMPARE(p.rows.size(), 5);
    QVERIFY_THROWS_EXCEPTION(StoreError, write(*f.tournament, f.config, p.rows));
    QCOMPARE(f.tournament->archerCount(), 1);
    QCOMPARE(f.poolRows(), 0);
    // Both files still take the next write.
    db.exec(QStringLiteral("DROP TRIGGER \"fail\""));
    // The same preview rows can be written again after the failure. A transaction left open by the
    // first attempt would show up here.
    QCOMPARE(write(*f.tournament, f.config, p.rows).size(), 5);
    QCOMPARE(f.tournament->archerCount(), 6);
}

void TestRegistrationImport::unreadableFile()
{
    Files f;
    // A file that cannot be opened throws, whereas an empty one is reported as a problem in the
    // preview.
    QVERIFY_THROWS_EXCEPTION(StoreError, previewFile(f.dir.filePath("fehlt.csv"), *f.tournament));
}

void TestRegistrationImport::fromTheMenu_data()
{
    QTest::addColumn<QString>("file");   // "" = the file dialog is cancelled
    QTest::addColumn<QString>("button"); // pressed in the preview; "" = no preview expected
    QTest::addColumn<bool>("connected"); // the group station
    QTest::addColumn<bool>("failing");   // the disk is full
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("error"); // start of the error box's text
    QTest::newRow("imported, station told") << "ok.csv"
                                            << "Importieren" << true << false << 2 << "";
    QTest::newRow("imported, no station") << "ok.csv"
                                          << "Importieren" << false << false << 2 << "";
    QTest::newRow("preview cancelled") << "ok.csv"
                                       << "Abbrechen" << true << false << 0 << "";
    QTest::newRow("no file chosen") << ""
                                    << "" << true << false << 0 << "";
    QTest::newRow("file gone") << "fehlt.csv"
                               << "" << true << false << 0
                               << "Es wurde nichts übernommen. Die Datei";
    QTest::newRow("disk full") << "ok.csv"
                               << "Importieren" << true << true << 0
                               << "Es wurde nichts übernommen. Datenbankfehler";
}

void TestRegistrationImport::fromTheMenu()
{
    QFETCH(QString, file);
    QFETCH(QString, button);
    QFETCH(bool, connected);
    QFETCH(bool, failing);
    QFETCH(int, added);
    QFETCH(QString, error);
    Files f;
    QFile csv(f.dir.filePath("ok.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // Two rows are good and Karl is refused, as "Kinder" is not a class in settings(). The preview
    // therefore has something to show in both of its lists.
    csv.write("Name;Klasse;Bogen\nAnna Alt;Damen;LB\nBen Bach;Herren;BB\nKarl Kurz;Kinder;BB\n");
    csv.close();
    // The table is empty at first, so Anna goes in and Ben fails. The expected count of 0 means
    // that Anna is taken back as well.
    if (failing)
        f.tournament->db().exec("CREATE TRIGGER \"fail\" BEFORE INSERT ON \"Schütze\" WHEN "
                                "(SELECT COUNT(*) FROM \"Schütze\") >= 1 BEGIN SELECT "
                                "RAISE(ABORT, 'database or disk is full'); END");
    Dialogs::Script script;
    // An empty answer stands for a cancelled file dialog.
    script.answers << (file.isEmpty() ? QString() : f.dir.filePath(file));
    Dialogs::install(&script);
    FakeStation station;
    station.connected = connected;

    bool previewSeen = false;
    // Queued before run is called, since run does not return while the preview is open; the call
    // comes once an event loop turns.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ImportPreviewDialog *>(QApplication::activeModalWidget());
        // Without a chosen or existing file no preview opens. The function then ends before it
        // uses any of the captured locals.
        if (!dialog)
            return;
        previewSeen = true;
        QCOMPARE(dialog->rows()->rowCount(), 2);
        QCOMPARE(dialog->rows()->item(1, 1)->text(), QStringLiteral("Ben Bach"));
        QCOMPARE(dialog->problems()->count(), 1);
        QCOMPARE(dialog->problems()->item(0)->text(),
                 QStringLiteral("Zeile 4: Die Schützenklasse „Kinder“ gibt es in diesem "
                                "Turnier nicht."));
        // findChild looks for the object name, so the names in the data table must match those set
        // on the dialog's buttons.
        dialog->findChild<QPushButton *>(button)->click();
    });
    const QList<Archer> result =
        ImportRegistrations::run(nullptr, *f.tournament, f.config, station, f.dir.path());
    // The script lives on this function's stack and must be uninstalled before it goes out of
    // scope.
    Dialogs::install(nullptr);

    QCOMPARE(previewSeen, !button.isEmpty());
    QCOMPARE(result.size(), added);
    QCOMPARE(f.tournament->archerCount(), added);
    QCOMPARE(script.shown.first().kind, Dialogs::Kind::OpenFile);
    QCOMPARE(script.shown.first().text, f.dir.path());
    if (error.isEmpty()) {
        // The single entry is the file dialog, so no error box appeared.
        QCOMPARE(script.shown.size(), 1);
    } else {
        QCOMPARE(script.shown.size(), 2);
        QCOMPARE(script.shown.last().kind, Dialogs::Kind::Error);
        // Only the start is compared, because the rest of the message carries details of the file
        // or the database error.
        QVERIFY2(script.shown.last().text.startsWith(error), qPrintable(script.shown.last().text));
    }
    // What the station should have received: each added archer in order, with group 0 because an
    // import assigns none. Without a connection the list stays empty.
    QStringList sent;
    if (connected)
        for (const Archer &a : result)
            sent << QStringLiteral("%1:%2:0").arg(a.id).arg(a.name);
    QCOMPARE(station.archers, sent);
}

// A long import shows its progress and "Abbrechen" stops it: nothing is written, nothing sent,
// and the files take the next import.
void TestRegistrationImport::cancelledWhileWriting()
{
    Files f;
    QByteArray file = "Name;Klasse;Bogen\n";
    for (int i = 0; i < 3000; ++i)
        file += "Sch\xC3\xBCtze " + QByteArray::number(i) + ";Herren;LB\n";
    QFile csv(f.dir.filePath("viele.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(file);
    csv.close();
    // Every row takes a while, as on a slow disk.
    f.tournament->db().exec(
        "CREATE TRIGGER \"langsam\" BEFORE INSERT ON \"Schütze\" BEGIN SELECT COUNT(*) FROM "
        "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
        "SELECT x FROM c); END");
    Dialogs::Script script;
    script.answers << csv.fileName();
    Dialogs::install(&script);
    FakeStation station;
    station.connected = true;
    bool progressSeen = false;
    QTimer poll;
    // A repeating timer, because two dialogs have to be answered one after the other: first the
    // preview, then the progress dialog.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *preview = qobject_cast<ImportPreviewDialog *>(QApplication::activeModalWidget()))
            preview->findChild<QPushButton *>("Importieren")->click();
        // Waits for a value above 0 before cancelling, so that the import is already under way and
        // not merely about to start.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(w);
                progress && progress->isVisible() && progress->value() > 0) {
                progressSeen = true;
                // The button is searched without a name; a QProgressDialog has just its cancel
                // button.
                progress->findChild<QPushButton *>()->click();
            }
    });
    poll.start();
    const QList<Archer> result =
        ImportRegistrations::run(nullptr, *f.tournament, f.config, station, f.dir.path());
    // Stopped before the checks, so that the timer presses nothing in a later event loop.
    poll.stop();
    Dialogs::install(nullptr);
    // Proves that the empty result comes from cancelling and not from an import that never began.
    QVERIFY(progressSeen);
    QVERIFY(result.isEmpty());
    QCOMPARE(f.tournament->archerCount(), 0);
    QCOMPARE(f.poolRows(), 0);
    QCOMPARE(script.shown.size(), 1); // the file dialog; no error box
    QCOMPARE(station.archers, QStringList{});
    f.tournament->db().exec("DROP TRIGGER \"langsam\"");
    const Preview p = previewFile(csv.fileName(), *f.tournament);
    // All 3000 rows go in, so the cancelled run left no archer behind that would make a row a
    // duplicate, and no open transaction.
    QCOMPARE(write(*f.tournament, f.config, p.rows).size(), 3000);
}

// Supplies main with a QApplication, which the dialogs need. The moc file is included below
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestRegistrationImport)
#include "tst_registration_import.moc"
