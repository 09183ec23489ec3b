// The tournament store: template schema, folder rule, list memo, ranking key, the BySchoner rule,
// width cuts, value rules and the file checks on open.
#include "manager/store/ConfigDb.h"
#include "manager/store/Folders.h"
#include "manager/store/ListMemo.h"
#include "manager/store/RankingKey.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentChange.h"
#include "manager/store/TournamentFile.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {
// Runs `statements` on the file at `path` through a connection of its own, as another program
// would; false as soon as one fails.
bool alterFile(const QString &path, const QStringList &statements)
{
    // The connection has a fixed name, so it has to be removed again before returning, or the next
    // call would find the name still registered.
    const QString name = QStringLiteral("alter");
    bool done = true;
    {
        // The inner scope ends the lives of db and q before removeDatabase runs. Qt warns that a
        // connection is still in use if a handle to it exists at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        done = db.open();
        QSqlQuery q(db);
        // A failed open or an earlier failed statement makes done false, and the short circuit
        // then skips the rest. There is no transaction around the loop, so statements that ran
        // before a failing one stay in the file.
        for (const QString &sql : statements)
            done = done && q.exec(sql);
        // Resets the last statement, so that no unfinished read is left on the file when the
        // connection closes.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}
} // namespace

// Drives the store through its public calls and compares the outcome with a second read, raw SQL
// or the bytes on disk. The class has no data members: a test that writes makes its own temporary
// folder, usually with a copy of a template in it, so the tests do not depend on their order. Qt
// Test runs a slot once per row of its _data partner, with QFETCH taking the values by column
// name.
class TestStore : public QObject {
    Q_OBJECT

private:
    QStringList indexNames(const QString &file, const QString &table);

private slots:
    void listMemo_data();
    void listMemo();
    void listMemoEncode();
    void rankingKey_data();
    void rankingKey();
    void folders_data();
    void folders();
    void templatesHoldTheSchema_data();
    void templatesHoldTheSchema();
    void schonerIndexAddedOnce_data();
    void schonerIndexAddedOnce();
    void textsAreCutToTheirWidth();
    void keptStatementsFollowTheFile();
    void dauerAcceptsNothingAboveTwo();
    void badFilesAreRefusedUntouched_data();
    void badFilesAreRefusedUntouched();
    void fileWithoutAColumnIsRefused();
    void deleteArcherRemovesHisPoints();
    void printMarks_data();
    void printMarks();
    void createFromTemplateLeavesNothingOnFailure();
    void firstRunCopyOfConfig();
    void poolEntryUpdatedNotDuplicated();
    void poolNamesDifferingInCaseStayApart();
    void germanOrderWithoutCase();
    void namesCutWithoutSplittingACharacter_data();
    void namesCutWithoutSplittingACharacter();
    void idsBeyond32Bits_data();
    void idsBeyond32Bits();
    void damagedFilesAreRefusedUntouched_data();
    void damagedFilesAreRefusedUntouched();
    void readOnlyFileIsRefused();
    void engineErrorsInGerman();
    void replacingKeepsTheOldFileUntilTheNewIsWhole_data();
    void replacingKeepsTheOldFileUntilTheNewIsWhole();
    void innerTransactionJoinsTheOuter();
    void olderPoolKeepsLongClassAndBow();
    void pointsWriterDerivesTotalAndKey_data();
    void pointsWriterDerivesTotalAndKey();
    void pointsWriterRefusesAnArcherWhoIsGone();
    void placesBringStaleKeysUpToDate();
    void changesAreAnnouncedOnceCommitted_data();
    void changesAreAnnouncedOnceCommitted();
};

// Looks into the file through a connection of its own, so the result is what is on disk and not
// what an open TournamentFile believes. A failed open or query yields an empty list. The inner
// scope is needed for the same reason as in alterFile.
QStringList TestStore::indexNames(const QString &file, const QString &table)
{
    QStringList names;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // The LIKE condition leaves out the indexes SQLite creates by itself for keys and unique
        // columns. ORDER BY compares bytes, so lists to be compared with this result must be
        // sorted that way.
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? "
                                 "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        q.addBindValue(table);
        q.exec();
        while (q.next())
            names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return names;
}

// The rows show that a line break ends an entry and does not separate two. The closing break of
// "Damen\r\nHerren\r\n" therefore adds no third, empty entry, and a text without it gives the same
// two.
void TestStore::listMemo_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("CR LF after each") << "Damen\r\nHerren\r\n" << QStringList{"Damen", "Herren"};
    QTest::newRow("no final break") << "Damen\r\nHerren" << QStringList{"Damen", "Herren"};
    QTest::newRow("lone CR") << "Damen\rHerren\r" << QStringList{"Damen", "Herren"};
    QTest::newRow("lone LF") << "Damen\nHerren\n" << QStringList{"Damen", "Herren"};
    // The second of two breaks in a row ends an entry with nothing in it. It has to be kept, as
    // dropping it would move the later entries up.
    QTest::newRow("empty middle line") << "A\r\n\r\nB\r\n" << QStringList{"A", "", "B"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks kept") << " BOS \r\n" << QStringList{" BOS "};
    // CR and LF count as one break in that order alone. Here LF ends "A", CR ends an empty entry
    // and "B" is what remains.
    QTest::newRow("LF CR is two breaks") << "A\n\rB" << QStringList{"A", "", "B"};
}

void TestStore::listMemo()
{
    QFETCH(QString, memo);
    QFETCH(QStringList, entries);
    QCOMPARE(ListMemo::decode(memo), entries);
}

// encode puts CR LF after the last entry too, and an empty list becomes an empty text, which
// decode turns back into an empty list. The odd list adds an empty entry, quotes and a semicolon,
// none of which may act as a separator on the way back.
void TestStore::listMemoEncode()
{
    QCOMPARE(ListMemo::encode({"Damen", "Herren"}), QStringLiteral("Damen\r\nHerren\r\n"));
    QCOMPARE(ListMemo::encode({}), QString());
    const QStringList odd{"a;b", "'x'", "", "DROP TABLE \"Schütze\""};
    QCOMPARE(ListMemo::decode(ListMemo::encode(odd)), odd);
}

// The expected key is the sum of both days plus a hundredth per kill and a ten-thousandth per body
// hit: 300 points, 1 kill and 9 body hits give 300 + 0.01 + 0.0009 = 300.0109.
void TestStore::rankingKey_data()
{
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("kill");
    QTest::addColumn<int>("koerper");
    QTest::addColumn<bool>("hasTotal");
    QTest::addColumn<double>("wertung");
    QTest::newRow("2 kills") << 150 << 150 << 2 << 0 << true << 300.02;
    QTest::newRow("1 kill 9 body") << 300 << 0 << 1 << 9 << true << 300.0109;
    QTest::newRow("500, 3 kills, 12 body") << 250 << 250 << 3 << 12 << true << 500.0312;
    // Without points there is no total and the key is 0, although 4 kills and 2 body hits are
    // given. Hits alone must not lift an archer above others without points.
    QTest::newRow("no points") << 0 << 0 << 4 << 2 << false << 0.0;
}

void TestStore::rankingKey()
{
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, kill);
    QFETCH(int, koerper);
    QFETCH(bool, hasTotal);
    QFETCH(double, wertung);
    const RankingKey k = RankingKey::compute(p1, p2, kill, koerper);
    QCOMPARE(k.punkteGes.has_value(), hasTotal);
    // The total is read just where one is expected, since dereferencing an empty optional is
    // undefined. The comparison above has already ended the test if the two disagree.
    if (hasTotal)
        QCOMPARE(*k.punkteGes, p1 + p2);
    // Values such as 300.0109 have no exact binary form, so the test allows a tolerance. One body
    // hit moves the key by 0.0001, far more than 1e-9, so a wrong count cannot slip through.
    QVERIFY(qAbs(k.wertung - wertung) < 1e-9);
    // Kills break ties of points before body hits do.
    QVERIFY(RankingKey::compute(300, 0, 2, 0).wertung > RankingKey::compute(300, 0, 1, 9).wertung);
}

// A program folder that is the root of a drive or of the file system puts data and settings beside
// the program; a deeper one sends them to the user's own folders. "E:/a" is the shortest path here
// that no longer counts as a root.
void TestStore::folders_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("config");
    QTest::newRow("drive root") << "E:/"
                                << "E:/Daten/"
                                << "E:/Config/";
    // With its leading blank this path has four characters, like "E:/a" below, yet it must be
    // taken for the root. The blank must not turn up in the results either.
    QTest::newRow("drive root with blank") << " E:/"
                                           << "E:/Daten/"
                                           << "E:/Config/";
    QTest::newRow("unix root") << "/"
                               << "/Daten/"
                               << "/Config/";
    QTest::newRow("deeper folder") << "C:/Programme/Korvane"
                                   << "/home/u/Dokumente/Korvane/"
                                   << "/home/u/.config/Korvane/";
    QTest::newRow("four characters") << "E:/a"
                                     << "/home/u/Dokumente/Korvane/"
                                     << "/home/u/.config/Korvane/";
}

void TestStore::folders()
{
    QFETCH(QString, program);
    QFETCH(QString, data);
    QFETCH(QString, config);
    // One base folder is passed without a closing slash and the other with one. The expected paths
    // have exactly one slash at the joint in both cases.
    const Folders f = Folders::resolve(program, "/home/u/Dokumente", "/home/u/.config/");
    QCOMPARE(f.data, data);
    QCOMPARE(f.config, config);
}

// The column lists are in table order and the index lists in the byte order that indexNames
// returns. A column or index added to a template has to be added here in its proper place.
void TestStore::templatesHoldTheSchema_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("indexes");
    QTest::newRow("Turnier") << "Korvane.abs"
                             << "Turnier"
                             << QStringList{"Name",  "Veranstalter", "Dauer", "Klassen",
                                            "Bogen", "AnzZiele",     "Ziele"}
                             << QStringList{};
    // BySchoner is missing from this list on purpose: the template does not have it, and
    // TournamentFile::open adds it to the file it opens, as schonerIndexAddedOnce checks.
    QTest::newRow("Schütze") << "Korvane.abs"
                             << "Schütze"
                             << QStringList{"ID",      "Name",    "Verein",    "Klasse",
                                            "Bogen",   "AnwTage", "Gruppe",    "Platz",
                                            "Punkte1", "Punkte2", "PunkteGes", "Kill",
                                            "Körper",  "Wertung", "SZ_Druck1", "SZ_Druck2"}
                             << QStringList{"ByAnwTage", "ByBogen", "ByGruppe", "ByID",
                                            "ByKlasse",  "ByName",  "ByVerein", "ByWertung"};
    QTest::newRow("Punkte") << "Korvane.abs"
                            << "Punkte" << QStringList{"ID", "Nr", "Tag1", "Tag2"}
                            << QStringList{"PunkteByID"};
    QTest::newRow("Pool") << "Korvane.cfg"
                          << "Pool" << QStringList{"Name", "Verein", "Klasse", "Bogen"}
                          << QStringList{"Name"};
    QTest::newRow("Einstellungen")
        << "Korvane.cfg"
        << "Einstellungen"
        << QStringList{"Name", "Veranstalter", "Dauer", "Klassen", "Bogen", "AnzZiele", "Ziele"}
        << QStringList{};
    QTest::newRow("Station") << "Gruppeneinteilung.abs"
                             << "Schütze" << QStringList{"ID", "Name", "Gruppe"}
                             << QStringList{"ByGruppe", "ByID", "ByName"};
}

// Reads the templates where they lie instead of copying them, which works because it runs nothing
// but SELECT statements. TournamentFile::open would not do here, as it adds an index to the file.
void TestStore::templatesHoldTheSchema()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, indexes);
    const QString path = QDir(TestSupport::binFolder()).filePath(file);
    QStringList found;
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // cid is a column's position in the table, so sorting by it gives the declared order. For
        // an unknown table this query returns no rows and no error; it is the count further down
        // that fails then.
        QVERIFY(q.exec(
            QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table)));
        while (q.next())
            found << q.value(0).toString();
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)));
        q.next();
        rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    QCOMPARE(found, columns); // in this order
    // New tournaments are made from a template, so a row left behind in one would turn up in them.
    QCOMPARE(rows, 0);
    QCOMPARE(indexNames(path, table), indexes);
}

// Says which existing names count as the index. Blanks around the name and its case must not
// matter. SQLite itself would take " BySchoner " for a different name and add a second index, but
// would reject a new "BySchoner" beside "byschoner" as already there.
void TestStore::schonerIndexAddedOnce_data()
{
    QTest::addColumn<QString>("existing"); // a BySchoner-like index already in the file, or ""
    QTest::addColumn<int>("expectedNew");
    QTest::newRow("missing") << "" << 1;
    QTest::newRow("present") << "BySchoner" << 0;
    QTest::newRow("blanks around") << " BySchoner " << 0;
    QTest::newRow("other case") << "byschoner" << 0;
}

// Counts the indexes before and after two openings. The objects returned by open are dropped at
// once, so the file is closed again when indexNames looks at it. With the template's eight
// indexes, "missing" goes from 8 to 9 and stays there; "present" starts at 9 and stays at 9.
void TestStore::schonerIndexAddedOnce()
{
    QFETCH(QString, existing);
    QFETCH(int, expectedNew);
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3");
    if (!existing.isEmpty())
        QVERIFY(alterFile(
            path,
            {QStringLiteral("CREATE INDEX \"%1\" ON \"Schütze\" (\"Wertung\")").arg(existing)}));
    const int before = indexNames(path, "Schütze").size();
    TournamentFile::open(path);
    QCOMPARE(indexNames(path, "Schütze").size(), before + expectedNew);
    TournamentFile::open(path); // a second open adds nothing
    QCOMPARE(indexNames(path, "Schütze").size(), before + expectedNew);
}

// Covers the text widths of the archer's row and of the settings, and checks on the way that SQL
// inside a text is stored as plain text. Overlong input is shortened without an error.
void TestStore::textsAreCutToTheirWidth()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    // Ä takes two bytes in UTF-8. That 50 of them come back shows that the width counts characters
    // and not bytes.
    a.name = QString(60, QChar(u'Ä'));
    a.verein = QStringLiteral("x").repeated(70);
    // At 27 characters this is longer than the 20 of the class column, so it is cut in the middle
    // of the quoted word. The quote at its start would end an SQL literal if the value were pasted
    // into the statement.
    a.klasse = QStringLiteral("'; DROP TABLE \"Schütze\"; --");
    a.bogen = QStringLiteral("BOS");
    a.anwTage = 12;
    const int id = file->insertArcher(a);
    const Archer back = *file->archer(id);
    QCOMPARE(back.name, QString(50, QChar(u'Ä')));
    QCOMPARE(back.verein.size(), 50);
    QCOMPARE(back.klasse, a.klasse.left(20));
    QVERIFY(!back.gruppe.has_value());
    // Added and returned as stored, without reading it back.
    const Archer added = file->addArcher(a);
    // Gathers the fields to be compared into one tuple of copies. addArcher has to hand back the
    // shortened texts and the new ID, just as a read of that ID would.
    const auto fields = [](const Archer &x) {
        return std::tuple(x.id, x.name, x.verein, x.klasse, x.bogen, x.anwTage, x.gruppe,
                          x.szDruck1, x.szDruck2, x.wertung);
    };
    QVERIFY(fields(added) == fields(*file->archer(added.id)));

    TournamentSettings s;
    s.name = QStringLiteral("N").repeated(51);
    s.veranstalter = QStringLiteral("V").repeated(80);
    s.klassen = {"Herren; DELETE FROM \"Turnier\"", "100% \"Damen\""};
    s.anzZiele = 28;
    file->saveSettings(s);
    const TournamentSettings t = file->settings();
    QCOMPARE(t.name.size(), 50);
    QCOMPARE(t.veranstalter.size(), 50);
    QCOMPARE(t.klassen, s.klassen);
    // One archer came from insertArcher and one from addArcher. The count also shows that the
    // table outlived the DROP TABLE text in the class.
    QCOMPARE(file->archerCount(), 2);
}

// Runs the insert and the group update several times on one open file, with a schema change and a
// failure in between, and then once more on the reopened file.
void TestStore::keptStatementsFollowTheFile()
{
    // Writes are prepared once and run again: a statement kept from before must see a trigger
    // added since, must not fail for good after one failure, and must count its own rows.
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = QStringLiteral("Adler");
    const ArcherId first = file->insertArcher(a);
    QVERIFY(file->setGruppe(first, 3));
    // The trigger makes the next insert fail inside the engine, with a text of the test's
    // choosing. Creating it also changes the schema after the insert statement has been used once.
    file->db().exec(QStringLiteral("CREATE TRIGGER \"voll\" BEFORE INSERT ON \"Schütze\" BEGIN "
                                   "SELECT RAISE(ABORT, 'database or disk is full'); END"));
    QVERIFY_THROWS_EXCEPTION(StoreError, file->insertArcher(a));
    file->db().exec(QStringLiteral("DROP TRIGGER \"voll\""));
    const ArcherId second = file->insertArcher(a);
    // The failed insert must not use up a number: the next archer gets the ID right after the
    // first.
    QCOMPARE(second, first + 1);
    QCOMPARE(file->archerCount(), 2);
    QVERIFY(file->setGruppe(second, 4));
    // setGruppe tells whether a row was changed. The call before this one changed one row, so a
    // count carried over from that run would give true here.
    QVERIFY(!file->setGruppe(second + 1, 4));
    QCOMPARE(file->archer(first)->gruppe, std::optional(3));
    QCOMPARE(file->archer(second)->gruppe, std::optional(4));
    // A file opened anew has statements of its own.
    file.reset();
    file = TournamentFile::open(dir.filePath("t.tm3"));
    // Numbering goes on from the rows in the file: after first and first + 1 comes first + 2.
    QCOMPARE(file->insertArcher(a), second + 1);
}

// The value 3 must be refused before anything is written. The template has no settings row, so
// hasSettings stays false after the refusal, and the same object can be saved once its value is 2.
void TestStore::dauerAcceptsNothingAboveTwo()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    TournamentSettings s;
    s.name = QStringLiteral("Turnier");
    s.dauer = 3;
    QVERIFY_THROWS_EXCEPTION(StoreError, file->saveSettings(s));
    QVERIFY(!file->hasSettings());
    s.dauer = 2;
    file->saveSettings(s);
    QCOMPARE(file->settings().dauer, 2);
}

void TestStore::fileWithoutAColumnIsRefused()
{
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3");
    // A table of another program beside ours is no reason to refuse the file.
    QVERIFY(alterFile(path, {QStringLiteral("ALTER TABLE \"Schütze\" DROP COLUMN \"Körper\""),
                             QStringLiteral("CREATE TABLE \"Fremd\" (x)")}));
    // The hash is taken after the test's own changes. This copy still lacks BySchoner, which open
    // would add, so an unchanged hash at the end shows that the columns are checked before the
    // first write.
    const QByteArray before = TestSupport::fileHash(path);
    try {
        TournamentFile::open(path);
        QFAIL("opened a file without a column");
    } catch (const StoreError &e) {
        // The message has to name both the table and the column, so that the user learns more than
        // that the file was refused.
        QVERIFY2(e.message().contains(QStringLiteral("in der Tabelle „Schütze“ fehlt die Spalte "
                                                     "„Körper“")),
                 qPrintable(e.message()));
    }
    QCOMPARE(TestSupport::fileHash(path), before);
}

void TestStore::badFilesAreRefusedUntouched_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a database without the tables
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << QByteArray("Das ist kein Turnier.\n").repeated(50)
                               << "keine gültige Datenbank";
    // Empty content makes the test build a real database with one foreign table. Opening it as a
    // database works, so the refusal has to come from the look for the tables.
    QTest::newRow("no tables") << QByteArray() << "Tabelle „Turnier“ fehlt";
    // The length 24 is given because the text has a zero byte in it, at which a constructor
    // without a length would stop. The first 16 bytes are the signature of an SQLite file, so this
    // row gets past a check of the signature alone and fails on the rest of the header.
    QTest::newRow("damaged header")
        << QByteArray("SQLite format 3\0garbage", 24).repeated(40) << "Datenbank";
}

void TestStore::badFilesAreRefusedUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("kaputt.tm3");
    if (content.isEmpty()) {
        QVERIFY(alterFile(path, {QStringLiteral("CREATE TABLE Fremd (x)")}));
    } else {
        // The file object ends with this block, which writes out its buffer and closes it before
        // the bytes are read for the comparison.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    try {
        TournamentFile::open(path);
        QFAIL("opened a file that is no tournament");
    } catch (const StoreError &e) {
        // The path must be in the message, so that the user knows which file is meant, and the
        // reason must fit the kind of damage.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    // SQLite names its rollback journal this way. One left beside the file would show that a write
    // had been started on it.
    QVERIFY(!QFile::exists(path + "-journal"));
}

// The two archers have the same name, so the deletion can be right only if it goes by ID. Of the
// three point rows stored for both, the first archer's must go and the second's must stay.
void TestStore::deleteArcherRemovesHisPoints()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = QStringLiteral("Huber / Max");
    const int first = file->insertArcher(a);
    const int second = file->insertArcher(a);
    QVERIFY(first != second);
    for (int id : {first, second})
        for (int nr = 1; nr <= 3; ++nr)
            file->db().insert(QStringLiteral("Punkte"), {{"ID", id}, {"Nr", nr}, {"Tag1", 10}});
    file->deleteArcher(first);
    QVERIFY(!file->archer(first));
    QCOMPARE(file->targetPoints(first).size(), 0);
    QCOMPARE(file->targetPoints(second).size(), 3);
}

// The three archers start out marked, and the third is not touched inside the transactions. Its
// true in the first row therefore shows that clearing two marks leaves others alone. In the
// failing rows three times true means that neither clearing has survived.
void TestStore::printMarks_data()
{
    QTest::addColumn<bool>("innerFails");
    QTest::addColumn<bool>("outerFails");
    QTest::addColumn<QList<bool>>("marks"); // SZ_Druck1 of the three archers afterwards
    QTest::newRow("both written") << false << false << QList<bool>{false, false, true};
    QTest::newRow("inner failure undoes the outer work")
        << true << false << QList<bool>{true, true, true};
    QTest::newRow("outer failure undoes the inner work")
        << false << true << QList<bool>{true, true, true};
}

// Clears the first mark in the outer transaction and the second in the inner one, and lets one of
// them throw if the row says so. After that, what is stored has to be both changes or neither.
void TestStore::printMarks()
{
    QFETCH(bool, innerFails);
    QFETCH(bool, outerFails);
    QFETCH(QList<bool>, marks);
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    QList<ArcherId> ids;
    for (int i = 0; i < 3; ++i)
        ids << file->insertArcher(Archer{});
    // The return value is the number of archers marked. It also secures the starting point,
    // without which the failing rows would prove nothing.
    QCOMPARE(file->markAllForPrinting(), 3);
    // A transaction inside another joins it: written together, or not at all.
    try {
        // SQLite does not allow a BEGIN inside a transaction, so the inner call cannot open one of
        // its own. An error thrown in it passes through both levels, and the first mark is undone
        // along with the second.
        file->db().transaction([&] {
            file->setPrintMarks({ids[0]}, false);
            file->db().transaction([&] {
                file->setPrintMarks({ids[1]}, false);
                if (innerFails)
                    throw StoreError(QStringLiteral("innen"));
            });
            if (outerFails)
                throw StoreError(QStringLiteral("außen"));
        });
        // Getting here without an error is right just for the row in which nothing throws. The
        // catch block checks the reverse, so an error that gets lost on the way fails the test
        // too.
        QVERIFY(!innerFails && !outerFails);
    } catch (const StoreError &) {
        QVERIFY(innerFails || outerFails);
    }
    QList<bool> got;
    for (ArcherId id : ids)
        got << file->archer(id)->szDruck1;
    QCOMPARE(got, marks);
    // The next transaction starts afresh.
    file->setPrintMarks(ids, false);
    // The third mark was true in the three rows up to now, so this shows that an ordinary write
    // goes through after a commit as well as after a rollback.
    QCOMPARE(file->archer(ids[2])->szDruck1, false);
}

// Tries a missing template, a folder that cannot be written and a successful run, and looks at the
// folder after each. A partly written file under the target name could later be taken for a
// tournament.
void TestStore::createFromTemplateLeavesNothingOnFailure()
{
    QTemporaryDir dir;
    // Template missing.
    QVERIFY_THROWS_EXCEPTION(StoreError, TournamentFile::createFromTemplate(
                                             dir.filePath("fehlt.abs"), dir.filePath("a.tm3")));
    QVERIFY(!QFile::exists(dir.filePath("a.tm3")));
    // Folder not writable (root ignores permissions, so only checked for ordinary users).
    const QString locked = dir.filePath("gesperrt");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Asks for the effective right instead of trusting setPermissions, which has no hold on root.
    if (QFileInfo(locked).isWritable() == false) {
        QVERIFY_THROWS_EXCEPTION(
            StoreError,
            TournamentFile::createFromTemplate(
                QDir(TestSupport::binFolder()).filePath("Korvane.abs"), locked + "/b.tm3"));
        // Hidden entries are counted as well, so a temporary file whose name starts with a dot
        // would be noticed.
        QCOMPARE(
            QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
            0);
    }
    // Gives back the right to write, so that QTemporaryDir can clear the folder whatever is in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Success leaves exactly the new file.
    auto made = TournamentFile::createFromTemplate(
        QDir(TestSupport::binFolder()).filePath("Korvane.abs"), dir.filePath("neu.tm3"));
    QCOMPARE(made->archerCount(), 0);
    // The pattern has a star on both sides and hidden files are included, so a working file or
    // journal with anything before or after "neu" would show up in the list.
    QCOMPARE(QDir(dir.path()).entryList({"*neu*"}, QDir::Files | QDir::Hidden),
             QStringList{"neu.tm3"});
}

// Stands for two program starts: the first copies the template and saves a window size, the second
// opens what is there.
void TestStore::firstRunCopyOfConfig()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Korvane.cfg");
    QVERIFY(FileCopy(QDir(TestSupport::binFolder()).filePath("Korvane.cfg"), target));
    {
        // This object is gone before the second one opens the file, so the width of 1000 read
        // later must come from the disk.
        ConfigDb cfg;
        cfg.open(target);
        cfg.saveGeometry("Main", 0, 1000, 700);
    }
    // The second start finds the file and leaves it as it is.
    ConfigDb cfg;
    cfg.open(target);
    QCOMPARE(cfg.geometry("Main").width.value_or(0), 1000);
    QVERIFY(!FileCopy(dir.filePath("fehlt.cfg"), target));
}

// The name is the key of a pool entry. Saving it a second time replaces club and bow and leaves
// one name in the list.
void TestStore::poolEntryUpdatedNotDuplicated()
{
    QTemporaryDir dir;
    ConfigDb cfg;
    cfg.open(TestSupport::copyTemplate(dir, "Korvane.cfg", "Korvane.cfg"));
    cfg.savePoolEntry({"O'Brien; --", "SV 100%", "Herren", "BOS"});
    cfg.savePoolEntry({"O'Brien; --", "SV Neu", "Herren", "LB"});
    QCOMPARE(cfg.poolNames(), QStringList{"O'Brien; --"});
    QCOMPARE(cfg.poolEntry("O'Brien; --")->bogen, QStringLiteral("LB"));
    // As a LIKE pattern "%" would match any name. The lookup has to take it literally and find
    // nothing.
    QVERIFY(!cfg.poolEntry("%"));
}

void TestStore::poolNamesDifferingInCaseStayApart()
{
    // The pool's name index ignores case; a name is still one exact name.
    QTemporaryDir dir;
    ConfigDb cfg;
    cfg.open(TestSupport::copyTemplate(dir, "Korvane.cfg", "Korvane.cfg"));
    // The three names differ in case alone and are saved in one call. The single save after it
    // must change the middle entry and neither of its neighbours.
    cfg.savePoolEntries({{"Zorn, Peter", "A", "Herren", "BB"},
                         {"ZORN, PETER", "B", "Herren", "BOS"},
                         {"zorn, peter", "C", "Herren", "LB"}});
    cfg.savePoolEntry({"ZORN, PETER", "B2", "Herren", "TR"});
    // Without case the three names compare equal, so the expected order is the one they were saved
    // in, and the update has not moved the second one.
    QCOMPARE(cfg.poolNames(), (QStringList{"Zorn, Peter", "ZORN, PETER", "zorn, peter"}));
    QCOMPARE(cfg.poolEntry("Zorn, Peter")->bogen, QStringLiteral("BB"));
    QCOMPARE(cfg.poolEntry("ZORN, PETER")->verein, QStringLiteral("B2"));
    QCOMPARE(cfg.poolEntry("ZORN, PETER")->bogen, QStringLiteral("TR"));
    QCOMPARE(cfg.poolEntry("zorn, peter")->bogen, QStringLiteral("LB"));
    // A fourth spelling, which was not saved, must not fall back on one of the other three.
    QVERIFY(!cfg.poolEntry("Zorn, PETER"));
}

void TestStore::germanOrderWithoutCase()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    for (const char *n : {"zeller", "Öhler", "abel", "Bauer", "Ober"}) {
        Archer a;
        a.name = QString::fromUtf8(n);
        file->insertArcher(a);
    }
    QStringList names;
    for (const Archer &a : file->archers(ArcherOrder::ByName))
        names << a.name;
    // By bytes the order would be Bauer, Ober, abel, zeller, Öhler. Here case does not count and Ö
    // sorts with O, so Ober and Öhler are told apart by their second letters, b before h.
    QCOMPARE(names, (QStringList{"abel", "Bauer", "Ober", "Öhler", "zeller"}));
}

// The width of 50 is measured in the 16-bit units of QString. The emoji takes two: after 49
// letters it would reach 51 and is dropped whole, after 48 it ends at 50 and stays. The u with its
// combining mark also takes two units, and cutting between them would leave a bare u, so both go.
void TestStore::namesCutWithoutSplittingACharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    const QString a49(49, u'a');
    QTest::newRow("emoji across the edge") << a49 + QStringLiteral("\U0001F3F9") << a49;
    QTest::newRow("emoji fits") << a49.left(48) + QStringLiteral("\U0001F3F9")
                                << a49.left(48) + QStringLiteral("\U0001F3F9");
    QTest::newRow("combining mark across the edge") << a49 + QStringLiteral("u\u0308") << a49;
}

void TestStore::namesCutWithoutSplittingACharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = name;
    a.verein = name;
    const ArcherId id = file->insertArcher(a);
    QCOMPARE(file->archer(id)->name, stored);
    QCOMPARE(file->archer(id)->verein, stored);
    // The bytes in the file are valid UTF-8, readable by any other program.
    QSqlQuery q = file->db().exec(
        QStringLiteral("SELECT CAST(\"Name\" AS BLOB) FROM \"Schütze\" WHERE \"ID\" = ?"), {id});
    QVERIFY(q.next());
    // The cast to BLOB hands over the stored bytes without decoding them. Half of a surrogate pair
    // at the end of the name could not have a valid UTF-8 form.
    QVERIFY(QByteArrayView(q.value(0).toByteArray()).isValidUtf8());
}

// The pairs are chosen to show an ID squeezed into 32 bits on the way. 2^32 + 1 = 4294967297 would
// turn into 1 and meet the other archer, 2^31 would turn negative, and the largest value would
// turn into -1.
void TestStore::idsBeyond32Bits_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("2^32 + 1 beside 1") << QList<qint64>{1, (qint64(1) << 32) + 1};
    QTest::newRow("2^31 beside 0") << QList<qint64>{qint64(1) << 31, 0};
    QTest::newRow("largest") << QList<qint64>{std::numeric_limits<qint64>::max(), 7};
}

void TestStore::idsBeyond32Bits()
{
    // Numbers another program may have written: each archer stays himself.
    QFETCH(QList<qint64>, ids);
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    for (const qint64 id : ids)
        file->db().exec(QStringLiteral("INSERT INTO \"Schütze\" (\"ID\", \"Name\") VALUES (?, ?)"),
                        {id, QStringLiteral("Nr %1").arg(id)});
    QList<qint64> read;
    for (const Archer &a : file->archers())
        read << a.id;
    // Both lists are sorted, so the test does not depend on the order in which archers() returns
    // its rows.
    std::sort(read.begin(), read.end());
    QList<qint64> expected = ids;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(read, expected);
    for (const qint64 id : ids)
        QCOMPARE(file->archer(id)->name, QStringLiteral("Nr %1").arg(id));
    // Changes and deletes the first archer and looks at the last one after both. If either call
    // shortened its ID, the wrong row could be hit, or none.
    QVERIFY(file->setGruppe(ids.first(), 3));
    QCOMPARE(file->archer(ids.last())->gruppe, std::nullopt);
    file->deleteArcher(ids.first());
    QVERIFY(!file->archer(ids.first()));
    QCOMPARE(file->archer(ids.last())->name, QStringLiteral("Nr %1").arg(ids.last()));
    QCOMPARE(file->archerCount(), ids.size() - 1);
}

void TestStore::damagedFilesAreRefusedUntouched_data()
{
    QTest::addColumn<QString>("damaged"); // the index or table whose first page is zeroed
    QTest::newRow("index ByName") << "ByName";
    QTest::newRow("index ByGruppe") << "ByGruppe";
    QTest::newRow("table Punkte") << "Punkte";
    QTest::newRow("table Schütze") << "Schütze";
}

// Fills a tournament, finds out where the named table or index starts in the file, overwrites that
// page with zeros and expects open to refuse. Damage to an index must count as much as damage to a
// table, although the rows themselves could still be read.
void TestStore::damagedFilesAreRefusedUntouched()
{
    QFETCH(QString, damaged);
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "kaputt.tm3");
    int page = 0;
    int pageSize = 0;
    {
        // The block closes the tournament before the file is damaged, so its contents are on disk
        // by then. BySchoner has been added as well, and the later open finds the index in place.
        auto file = TournamentFile::open(path);
        for (int i = 1; i <= 40; ++i) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(i);
            // Yields the groups 0 to 6 over and over, so ByGruppe holds repeated values.
            a.gruppe = i % 7;
            const ArcherId id = file->insertArcher(a);
            file->db().insert(QStringLiteral("Punkte"), {{"ID", id}, {"Nr", 1}, {"Tag1", i}});
        }
        // sqlite_master lists tables and indexes alike with the page their tree starts on, so one
        // query serves the four rows. Both queries end with this block, before the tournament they
        // belong to.
        QSqlQuery q = file->db().exec(
            QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {damaged});
        QVERIFY(q.next());
        page = q.value(0).toInt();
        QSqlQuery size = file->db().exec(QStringLiteral("PRAGMA page_size"));
        QVERIFY(size.next());
        pageSize = size.value(0).toInt();
    }
    // Page 1 holds the file header and the list of tables. Zeroing it would test a file that is no
    // database, which badFilesAreRefusedUntouched does.
    QVERIFY(page > 1);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1: with a page size of 4096, page 5 starts at 4 * 4096 = 16384.
        // The cast comes before the multiplication, so the product is worked out in 64 bits.
        QVERIFY(f.seek(qint64(page - 1) * pageSize));
        f.write(QByteArray(pageSize, '\0'));
    }
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    try {
        TournamentFile::open(path);
        QFAIL("opened a damaged file");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("beschädigt")), qPrintable(e.message()));
        // One German line with the engine's short text, none of its page-by-page findings.
        QVERIFY2(!e.message().contains(QLatin1Char('\n')) &&
                     e.message().contains(QStringLiteral("(database disk image is malformed)")),
                 qPrintable(e.message()));
    }
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
}

void TestStore::readOnlyFileIsRefused()
{
    // Opened, every later save would fail; refused, the user learns why at once.
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "fest.tm3");
    {
        auto file = TournamentFile::open(path); // BySchoner is in the file from now on
        Archer a;
        a.name = QStringLiteral("Adler, Eva");
        file->insertArcher(a);
    }
    // As the index is already there, open has nothing to add to this file. The refusal therefore
    // has to come from a check for write access and not from a failed CREATE INDEX.
    TestSupport::ReadOnlyFile readOnly(path);
    // Where the lock has no effect the file would open normally, so the test is skipped and not
    // failed.
    if (!readOnly.isReadOnly())
        QSKIP("no way to make a file read-only here");
    try {
        TournamentFile::open(path);
        QFAIL("opened a file that cannot be written");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Die Datei ist schreibgeschützt (attempt to "
                                                     "write a readonly database)")),
                 qPrintable(e.message()));
    }
}

// Expects a German sentence followed by the engine's own text in brackets, once for an error on
// opening and once for an error on writing.
void TestStore::engineErrorsInGerman()
{
    QTemporaryDir dir;
    // Not a database at all.
    const QString text = dir.filePath("text.tm3");
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Das ist kein Turnier.\n").repeated(50));
    }
    try {
        TournamentFile::open(text);
        QFAIL("opened a text file");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Die Datei ist keine Datenbank oder ist "
                                                     "beschädigt (file is not a database)")),
                 qPrintable(e.message()));
    }
    // A full disk, as a failing device reports it.
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    // The trigger fails with the wording of SQLite's message for a full disk but with the error
    // code of a constraint. The German sentence must therefore be found by the text.
    file->db().exec(QStringLiteral("CREATE TRIGGER \"voll\" BEFORE INSERT ON \"Schütze\" BEGIN "
                                   "SELECT RAISE(ABORT, 'database or disk is full'); END"));
    try {
        file->insertArcher(Archer{});
        QFAIL("wrote to a full disk");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(
                     QStringLiteral("Der Datenträger ist voll (database or disk is full)")),
                 qPrintable(e.message()));
    }
}

void TestStore::replacingKeepsTheOldFileUntilTheNewIsWhole_data()
{
    QTest::addColumn<bool>("fillFails");
    QTest::newRow("filled") << false;
    QTest::newRow("fill fails") << true;
}

// Creates a tournament over an existing one, with a fill function that writes into the new file
// before it takes the old one's place. If filling fails, the old file must remain as it was.
void TestStore::replacingKeepsTheOldFileUntilTheNewIsWhole()
{
    QFETCH(bool, fillFails);
    QTemporaryDir dir;
    const QString templ = QDir(TestSupport::binFolder()).filePath("Korvane.abs");
    const QString target = dir.filePath("turnier.tm3");
    {
        auto old = TournamentFile::createFromTemplate(templ, target);
        TournamentSettings s;
        s.name = QStringLiteral("Alt");
        old->saveSettings(s);
    }
    // Starts as false, so the check further down also fails if fill was not called at all.
    bool sawOldDuringFill = false;
    auto fill = [&](TournamentFile &made) {
        TournamentSettings s;
        s.name = QStringLiteral("Neu");
        made.saveSettings(s);
        // While the new file is being written the old one is still in its place.
        sawOldDuringFill = TournamentFile::open(target)->settings().name == QLatin1String("Alt");
        // The error comes after the new settings have been saved, so there is a partly filled file
        // to be thrown away.
        if (fillFails)
            throw StoreError(QStringLiteral("Schreibfehler"));
    };
    if (fillFails)
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 TournamentFile::createFromTemplate(templ, target, fill));
    else
        QCOMPARE(TournamentFile::createFromTemplate(templ, target, fill)->settings().name,
                 QStringLiteral("Neu"));
    QVERIFY(sawOldDuringFill);
    QCOMPARE(TournamentFile::open(target)->settings().name,
             fillFails ? QStringLiteral("Alt") : QStringLiteral("Neu"));
    // Whether filling failed or not, one file remains. A working copy that was not renamed or
    // removed would be a second entry, even if hidden.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"turnier.tm3"});
}

void TestStore::innerTransactionJoinsTheOuter()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = QStringLiteral("Gruppe 30");
    a.anwTage = 12;
    a.gruppe = 30;
    const ArcherId id = file->insertArcher(a);
    // clearGroupsAbove has a transaction of its own; inside another one it is part of it.
    QVERIFY_THROWS_EXCEPTION(StoreError, file->db().transaction([&] {
        // One archer is in a group above 20, so one row is changed. The error then follows when
        // clearGroupsAbove has already returned, which is the point: its work must not have been
        // committed by itself.
        QCOMPARE(file->clearGroupsAbove(20), 1);
        throw StoreError(QStringLiteral("später gescheitert"));
    }));
    QCOMPARE(file->archer(id)->gruppe, std::optional<int>(30));
    // The same call without an error. The group is now empty for good, so it was the rollback that
    // brought it back before.
    file->db().transaction([&] { file->clearGroupsAbove(20); });
    QVERIFY(!file->archer(id)->gruppe);
}

void TestStore::olderPoolKeepsLongClassAndBow()
{
    // A configuration file of an earlier version declares the pool's class and bow 10 wide.
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.cfg", "Korvane.cfg");
    // SQLite does not enforce the length in TEXT(10), so the older declaration would not cut
    // anything by itself. What matters is the width that ConfigDb applies.
    QVERIFY(alterFile(
        path, {QStringLiteral("DROP TABLE \"Pool\""),
               QStringLiteral("CREATE TABLE \"Pool\" (\"Name\" TEXT(50), \"Verein\" TEXT(50), "
                              "\"Klasse\" TEXT(10), \"Bogen\" TEXT(10))"),
               QStringLiteral("CREATE INDEX \"Name\" ON \"Pool\" (\"Name\" COLLATE NOCASE)")}));
    ConfigDb cfg;
    cfg.open(path);
    cfg.savePoolEntry({"Lang, Lea", "", "Schüler männlich 12", "Traditionell Langbogen"});
    const std::optional<PoolEntry> back = cfg.poolEntry("Lang, Lea");
    QVERIFY(back);
    // This class has 19 characters: beyond the declared 10 but within 20, so it comes back whole.
    // The bow has 22 and loses its last two.
    QCOMPARE(back->klasse, QStringLiteral("Schüler männlich 12"));
    QCOMPARE(back->bogen, QStringLiteral("Traditionell Langbog")); // the archer's 20
}

namespace {
// The four point columns and the derived two of an archer's row as stored ("" = empty).
QStringList pointColumns(TournamentFile &file, ArcherId id)
{
    // Reads the row with plain SQL, past the reading code of TournamentFile. Callers rely on the
    // order of the columns: index 4 is PunkteGes and index 5 is Wertung. An unknown ID gives an
    // empty list.
    QSqlQuery q = file.db().exec(
        QStringLiteral("SELECT \"Punkte1\", \"Punkte2\", \"Kill\", \"Körper\", \"PunkteGes\", "
                       "\"Wertung\" FROM \"Schütze\" WHERE \"ID\" = ?"),
        {id});
    QStringList out;
    if (q.next())
        for (int i = 0; i < 6; ++i)
            out << (q.value(i).isNull() ? QString() : q.value(i).toString());
    return out;
}

// Keeps an empty cell apart from a zero: "" becomes no value, "0" becomes the number 0.
std::optional<int> cell(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<int>(text.toInt());
}
} // namespace

void TestStore::pointsWriterDerivesTotalAndKey_data()
{
    // Stored before: day 1, day 2, kills, body hits; what the write sets ("-" = left out, "" =
    // emptied); the six columns afterwards (PunkteGes, Wertung derived from the four).
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QStringList>("after");
    // The key is 410 + 3 * 0.01 + 5 * 0.0001 = 410.0305. Day 2 was written as 0 and must be stored
    // as 0, not as empty.
    QTest::newRow("calculator: all four")
        << QStringList{"", "", "", ""} << QStringList{"410", "0", "3", "5"}
        << QStringList{"410", "0", "3", "5", "410", "410.0305"};
    // Only day 1 is written, but the key needs the stored hits too: 412 + 0.02 + 0.0001 =
    // 412.0201. The empty day 2 adds nothing and must not be turned into a 0.
    QTest::newRow("typed day keeps kills and an empty day 2")
        << QStringList{"300", "", "2", "1"} << QStringList{"412", "-", "-", "-"}
        << QStringList{"412", "", "2", "1", "412", "412.0201"};
    // With both days empty the total is emptied and not set to 0, while the key becomes 0 in spite
    // of the 4 kills still stored.
    QTest::newRow("emptied days: no total, key 0")
        << QStringList{"300", "200", "4", "0"} << QStringList{"", "", "-", "-"}
        << QStringList{"", "", "4", "0", "", "0"};
    QTest::newRow("kill correction")
        << QStringList{"300", "200", "4", "0"} << QStringList{"-", "-", "7", "-"}
        << QStringList{"300", "200", "7", "0", "500", "500.07"};
    // Emptied kills are stored as empty but count as 0 in the key: 100 + 0 + 2 * 0.0001 =
    // 100.0002.
    QTest::newRow("emptied kills count as none")
        << QStringList{"100", "", "4", "2"} << QStringList{"-", "-", "", "-"}
        << QStringList{"100", "", "", "2", "100", "100.0002"};
}

void TestStore::pointsWriterDerivesTotalAndKey()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, write);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = QStringLiteral("Jäger, Jan");
    const ArcherId id = file->insertArcher(a);
    const QStringList columns{"Punkte1", "Punkte2", "Kill", "Körper"};
    // Sets the four columns by plain SQL, which leaves total and key as they were, so the right
    // values afterwards must come from writePoints. A column name cannot be bound as a parameter,
    // hence the arg call.
    for (int i = 0; i < 4; ++i)
        file->db().exec(
            QStringLiteral("UPDATE \"Schütze\" SET \"%1\" = ? WHERE \"ID\" = ?").arg(columns.at(i)),
            {before.at(i).isEmpty() ? QVariant() : QVariant(before.at(i).toInt()), id});
    // A setter that is not called leaves its column alone, while one called without a value
    // empties it. This is how "-" and "" come to mean different things.
    PointsWrite points;
    if (write.at(0) != "-")
        points.punkte1(cell(write.at(0)));
    if (write.at(1) != "-")
        points.punkte2(cell(write.at(1)));
    if (write.at(2) != "-")
        points.kill(cell(write.at(2)));
    if (write.at(3) != "-")
        points.koerper(cell(write.at(3)));
    const Archer stored = file->writePoints(id, points);
    QStringList got = pointColumns(*file, id);
    // Both keys go through the same conversion to ten significant digits, so that a different
    // spelling of the same number, or its last binary digits, cannot fail the comparison.
    got[5] = QString::number(got.at(5).toDouble(), 'g', 10);
    QStringList want = after;
    want[5] = QString::number(want.at(5).toDouble(), 'g', 10);
    QCOMPARE(got, want);
    // The archer handed back must already have the new key, so that a caller need not read him
    // again.
    QCOMPARE(stored.wertung, after.at(5).toDouble());
}

void TestStore::pointsWriterRefusesAnArcherWhoIsGone()
{
    QTemporaryDir dir;
    const QString path = TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3");
    auto file = TournamentFile::open(path);
    // Taken after open, which has just added BySchoner to this copy. A hash from before would
    // differ for that reason alone.
    const QByteArray before = TestSupport::fileHash(path);
    QVERIFY_THROWS_EXCEPTION(StoreError, file->writePoints(4711, PointsWrite().punkte1(400)));
    QCOMPARE(TestSupport::fileHash(path), before);
}

// Writing places has to repair total and key of a row that was stored without the rule, and still
// reach the right rows when there is nothing to repair.
void TestStore::placesBringStaleKeysUpToDate()
{
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer stale;
    stale.name = QStringLiteral("Alt");
    stale.punkte1 = 400;
    stale.kill = 2;
    stale.punkteGes = 1; // written without the rule
    stale.wertung = 1;
    stale.platz = 9;
    Archer current = stale;
    current.name = QStringLiteral("Neu");
    current.punkteGes = 400;
    current.wertung = 400.02;
    const ArcherId staleId = file->insertArcher(stale);
    const ArcherId currentId = file->insertArcher(current);
    // The two lists belong together by position: the first archer gets place 1 and the second gets
    // none, which clears the 9 stored before. For the stale row 400 points and 2 kills give 400 +
    // 0.02 = 400.02 in place of the 1.
    file->writePlaces(file->archers(), {1, std::nullopt});
    QCOMPARE(pointColumns(*file, staleId).mid(4, 1), QStringList{"400"});
    QCOMPARE(file->archer(staleId)->wertung, 400.02);
    QCOMPARE(file->archer(staleId)->platz, std::optional<int>(1));
    QVERIFY(!file->archer(currentId)->platz);

    // Places alone, to a place, to none, unchanged, and on a number beyond 32 bits: each lands
    // on its own archer.
    const ArcherId big = (ArcherId(1) << 40) + 7;
    file->db().exec(QStringLiteral("INSERT INTO \"Schütze\" (\"ID\", \"Name\", \"Platz\") "
                                   "VALUES (?, 'Groß', 5)"),
                    {big});
    QList<Archer> all = file->archers();
    QList<std::optional<int>> places;
    // Chooses the place by ID, so the list fits whatever order archers() returned. The big number
    // is 2^40 + 7, of which 32 bits would leave just 7.
    for (const Archer &a : all)
        places << (a.id == big       ? std::optional<int>(3)
                   : a.id == staleId ? std::optional<int>()
                                     : std::optional<int>(2));
    file->writePlaces(all, places);
    QCOMPARE(file->archer(big)->platz, std::optional<int>(3));
    QCOMPARE(file->archer(staleId)->platz, std::optional<int>());
    QCOMPARE(file->archer(currentId)->platz, std::optional<int>(2));
    // The places were made for the earlier list, so the test counts on a fresh read having the
    // same order.
    file->writePlaces(file->archers(), places); // nothing changes: nothing to write
    QCOMPARE(file->archer(big)->platz, std::optional<int>(3));
}

// The kinds of change are flags that can be joined, so one number describes an announcement. In
// the calculator row two tables are written, yet one announcement with both flags is expected.
void TestStore::changesAreAnnouncedOnceCommitted_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("announced"); // TournamentChanges, -1: none
    QTest::newRow("registration") << 0 << int(TournamentChange::Archers);
    QTest::newRow("points") << 1 << int(TournamentChange::Archers);
    QTest::newRow("calculator rows and sums, one transaction")
        << 2 << int(TournamentChange::Archers | TournamentChange::TargetPoints);
    QTest::newRow("settings") << 3 << int(TournamentChange::Settings);
    QTest::newRow("rolled back") << 4 << -1;
    QTest::newRow("reads only") << 5 << -1;
    QTest::newRow("a write that changes no row") << 6 << -1;
}

void TestStore::changesAreAnnouncedOnceCommitted()
{
    QFETCH(int, step);
    QFETCH(int, announced);
    QTemporaryDir dir;
    auto file = TournamentFile::open(TestSupport::copyTemplate(dir, "Korvane.abs", "t.tm3"));
    Archer a;
    a.name = QStringLiteral("Erst, Erna");
    // Inserted before the handler is set, so this change does not appear in what is recorded.
    const ArcherId id = file->insertArcher(a);
    QList<int> seen;
    bool insideTransaction = false;
    file->setChangeHandler([&](TournamentChanges what) {
        // Told only after the commit: never while a transaction is under way.
        QVERIFY(!insideTransaction);
        seen << int(what);
    });
    // Sets the flag around the work itself. It is cleared as the last step inside the transaction,
    // so the handler finds it false when it is called on the commit.
    auto inTransaction = [&](const std::function<void()> &work) {
        file->db().transaction([&] {
            insideTransaction = true;
            work();
            insideTransaction = false;
        });
    };
    switch (step) {
    case 0:
        file->insertArcher(a);
        break;
    case 1:
        file->writePoints(id, PointsWrite().punkte1(300));
        break;
    case 2:
        inTransaction([&] {
            file->insertTargetPoints(id, {TargetPoints{0, id, 1, 20, std::nullopt}});
            file->writePoints(id, PointsWrite().punkte1(20).kill(1));
        });
        break;
    case 3: {
        TournamentSettings s;
        s.name = QStringLiteral("Herbst");
        file->saveSettings(s);
        break;
    }
    case 4:
        // The points are written before the error is thrown, so there is a change to forget. It
        // must not be announced now.
        QVERIFY_THROWS_EXCEPTION(StoreError, file->db().transaction([&] {
            file->writePoints(id, PointsWrite().punkte1(300));
            throw StoreError(QStringLiteral("später gescheitert"));
        }));
        break;
    case 5:
        file->archers();
        file->targetPoints(id);
        break;
    case 6:
        // No archer has this number, so the statement runs but changes no row, and there is
        // nothing to tell.
        QVERIFY(!file->setGruppe(4711, 3));
        break;
    }
    // Compares the whole list, so a second announcement of the same change would fail as well as a
    // missing one.
    QCOMPARE(seen, announced < 0 ? QList<int>{} : QList<int>{announced});
}

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
