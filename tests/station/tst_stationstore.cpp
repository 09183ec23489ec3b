// The station's working copy: a private folder per run, the table in its two orders, the row
// operations and what happens without a template.
#include "shared/sql/StoreError.h"
#include "station/StationStore.h"
#include "tests/station/StationTestSupport.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using Row = StationStore::Row;
using Rows = QList<Row>;
Q_DECLARE_METATYPE(Rows)

namespace {

QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << r.name;
    return out;
}

} // namespace

class TestStationStore : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    QString m_template = StationTest::testConfig().templatePath;

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }

    void workingCopyInPrivateFolder()
    {
        StationStore store;
        QVERIFY(store.open(m_template));
        const QFileInfo copy(store.workingCopyPath());
        QCOMPARE(copy.fileName(), QStringLiteral("Gruppeneinteilung.tmp"));
        QVERIFY(copy.exists());
        // Only this user may enter the folder, and it is a new one inside the temporary folder.
        const QFileInfo folder(copy.absolutePath());
        QCOMPARE(folder.absoluteDir().absolutePath(), QFileInfo(m_tmp.path()).absoluteFilePath());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(folder.permissions() & others, QFile::Permissions());
        QVERIFY(
            folder.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(store.rowCount(), 0);

        // A second store (a second run after a crash) gets a folder of its own.
        StationStore other;
        QVERIFY(other.open(m_template));
        QVERIFY(other.workingCopyPath() != store.workingCopyPath());

        const QString path = store.workingCopyPath();
        store.close();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    void missingTemplate()
    {
        StationStore store;
        QVERIFY(!store.open(m_tmp.filePath("nowhere.abs")));
        QVERIFY(!store.isOpen());
        QVERIFY(store.workingCopyPath().isEmpty());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.rowCount());
    }

    void notAStationTemplate()
    {
        const QString bogus = m_tmp.filePath("bogus.abs");
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        StationStore store;
        QVERIFY(!store.open(bogus));
        QCOMPARE(QDir(m_tmp.path()).entryList({"Gruppeneinteilung-*"}, QDir::Dirs).size(), 0);
    }

    void storeAndOrder()
    {
        StationStore store;
        QVERIFY(store.open(m_template));
        // Arrival order differs from ID order, as the manager sends by group and name.
        store.storeArcher(7, "Zander", 1);
        store.storeArcher(3, "Adler", std::nullopt);
        store.storeArcher(5, "O'Brien; DROP TABLE \"Schütze\"", 2);
        QCOMPARE(names(store.rows()),
                 (QStringList{"Adler", "O'Brien; DROP TABLE \"Schütze\"", "Zander"}));
        // A second record for an ID changes the row in its place.
        store.storeArcher(3, "Adler (1)", 4);
        QCOMPARE(store.rowCount(), 3);
        QCOMPARE(store.row(3), (std::optional<Row>(Row{3, "Adler (1)", 4})));

        store.setOrder(StationStore::Order::Storage);
        QCOMPARE(names(store.rows()),
                 (QStringList{"Zander", "Adler (1)", "O'Brien; DROP TABLE \"Schütze\""}));
        store.deleteArcher(7);
        store.deleteArcher(99); // no such row: nothing happens
        store.storeArcher(1, "Neu", std::nullopt);
        // A row added after a delete stands at the end in storage order.
        QCOMPARE(names(store.rows()),
                 (QStringList{"Adler (1)", "O'Brien; DROP TABLE \"Schütze\"", "Neu"}));

        store.setGruppe(1, 9);
        QCOMPARE(store.row(1)->gruppe, std::optional<int>(9));
        store.setGruppe(1, std::nullopt);
        QCOMPARE(store.row(1)->gruppe, std::optional<int>());

        store.clear();
        QCOMPARE(store.rowCount(), 0);
    }

    void groupOutsideTheColumn_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::newRow("65535") << 65535 << std::optional<int>(65535);
        QTest::newRow("65536") << 65536 << std::optional<int>();
        QTest::newRow("-5") << -5 << std::optional<int>();
    }
    void groupOutsideTheColumn()
    {
        QFETCH(int, value);
        QFETCH(std::optional<int>, stored);
        StationStore store;
        QVERIFY(store.open(m_template));
        store.storeArcher(4, "Bär", value);
        QCOMPARE(store.row(4), (std::optional<Row>(Row{4, "Bär", stored})));
    }

    void transactionIsAllOrNothing()
    {
        StationStore store;
        QVERIFY(store.open(m_template));
        store.storeArcher(1, "Erster", 1);
        // The ID column holds 0 to 65535: the second row fails and takes the first with it.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.transaction([&] {
            store.storeArcher(2, "Zweiter", 1);
            store.storeArcher(70000, "Zu groß", 1);
        }));
        QCOMPARE(names(store.rows()), QStringList{"Erster"});
        store.transaction([&] { store.storeArcher(2, "Zweiter", 1); });
        QCOMPARE(store.rowCount(), 2);

        // A delete taken back by the rollback: the row is there again, and a later record for
        // its ID changes it instead of adding a second row.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.transaction([&] {
            store.deleteArcher(1);
            store.clear();
            store.storeArcher(70000, "Zu groß", 1);
        }));
        store.storeArcher(1, "Erster (2)", 3);
        store.storeArcher(2, "Zweiter (2)", 3);
        QCOMPARE(store.rowCount(), 2);
        QCOMPARE(names(store.rows()), (QStringList{"Erster (2)", "Zweiter (2)"}));
    }

    void batchesOfABurst()
    {
        StationStore store;
        QVERIFY(store.open(m_template));
        const auto rowsInFile = [&] {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
            db.setDatabaseName(store.workingCopyPath());
            int rows = -1;
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec("SELECT COUNT(*) FROM \"Schütze\"") && q.next())
                    rows = q.value(0).toInt();
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("reader");
            return rows;
        };
        store.batch([&] { store.storeArcher(1, "Erster", 1); });
        // A failing batch takes only its own rows with it.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.batch([&] {
            store.storeArcher(2, "Zweiter", 1);
            store.deleteArcher(1);
            store.storeArcher(70000, "Zu groß", 1);
        }));
        store.batch([&] { store.storeArcher(3, "Dritter", 2); });
        store.storeArcher(1, "Erster (2)", 1);
        QCOMPARE(names(store.rows()), (QStringList{"Erster (2)", "Dritter"}));
        // The file has them once the burst ends.
        QCOMPARE(rowsInFile(), 0);
        store.endBurst();
        QCOMPARE(rowsInFile(), 2);
        store.endBurst(); // no burst open: nothing happens
        store.batch([&] { store.clear(); });
        store.endBurst();
        QCOMPARE(rowsInFile(), 0);
    }

    void readableWithPlainSqlite()
    {
        StationStore store;
        QVERIFY(store.open(m_template));
        store.storeArcher(12, "Müller", 3);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "plain");
        db.setDatabaseName(store.workingCopyPath());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\""));
            QVERIFY(q.next());
            QCOMPARE(q.value(1).toString(), QStringLiteral("Müller"));
            QCOMPARE(q.value(2).toInt(), 3);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("plain");
    }
};

QTEST_GUILESS_MAIN(TestStationStore)
#include "tst_stationstore.moc"
