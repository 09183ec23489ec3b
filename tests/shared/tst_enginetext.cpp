// The database engine's errors as German sentences, with the engine's own text kept after them.
#include "shared/sql/EngineText.h"

#include <QtTest>

// Each row holds a result code, the engine's message and the complete string expected from the
// two.
class TestEngineText : public QObject {
    Q_OBJECT

private slots:
    void german_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not a database")
            << 26 << "file is not a database"
            << "Die Datei ist keine Datenbank oder ist beschädigt (file is not a database)";
        QTest::newRow("read-only")
            << 8 << "attempt to write a readonly database"
            << "Die Datei ist schreibgeschützt (attempt to write a readonly database)";
        // An extended code keeps the basic one in its low byte: 8 | (1 << 8) is 264, whose low
        // byte is still 8.
        QTest::newRow("extended read-only code")
            << (8 | (1 << 8)) << "attempt to write a readonly database"
            << "Die Datei ist schreibgeschützt (attempt to write a readonly database)";
        QTest::newRow("malformed") << 11 << "database disk image is malformed"
                                   << "Die Datei ist beschädigt (database disk image is malformed)";
        QTest::newRow("full") << 13 << "database or disk is full"
                              << "Der Datenträger ist voll (database or disk is full)";
        // Code 19 alone would not lead to this sentence, which belongs to 13, so the text has to
        // be looked at as well.
        QTest::newRow("full, raised with another code")
            << 19 << "database or disk is full"
            << "Der Datenträger ist voll (database or disk is full)";
        QTest::newRow("locked")
            << 5 << "database is locked"
            << "Die Datei wird gerade von einem anderen Programm benutzt (database is locked)";
        // Code 0 says nothing about the error. The known phrase is only the start of the text, so
        // it must be found as a part, and the tail still appears in the brackets.
        QTest::newRow("code unknown, text known")
            << 0 << "database is locked Unable to fetch row"
            << "Die Datei wird gerade von einem anderen Programm benutzt (database is locked "
               "Unable to fetch row)";
        // With no German sentence to put in front, the engine's text comes back unchanged and
        // without brackets.
        QTest::newRow("no sentence of its own") << 1 << "no such column: Foo"
                                                << "no such column: Foo";
    }
    void german()
    {
        QFETCH(int, code);
        QFETCH(QString, engine);
        QFETCH(QString, shown);
        QCOMPARE(EngineText::german(code, engine), shown);
    }
};

QTEST_GUILESS_MAIN(TestEngineText)
#include "tst_enginetext.moc"
