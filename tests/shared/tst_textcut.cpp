// Width cuts that never split a character: surrogate pairs and letters with combining marks stay
// whole, so a cut name is valid text in the file and in every program that reads it.
#include "shared/TextCut.h"

#include <QtTest>

class TestTextCut : public QObject {
    Q_OBJECT

private slots:
    void left_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cut");
        const QString a49(49, u'a');
        const QString emoji = QStringLiteral("\U0001F600");          // two UTF-16 units
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // four units, one sign
        const QString eAcute = QStringLiteral("e\u0301");            // e + combining acute
        QTest::newRow("fits") << QStringLiteral("Adler") << 50 << QStringLiteral("Adler");
        QTest::newRow("plain letters") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc");
        QTest::newRow("surrogate pair across the edge") << a49 + emoji << 50 << a49;
        QTest::newRow("surrogate pair just fits")
            << a49.left(48) + emoji << 50 << a49.left(48) + emoji;
        QTest::newRow("surrogate pair after the edge") << a49 + u'b' + emoji << 50 << a49 + u'b';
        QTest::newRow("mark after the edge") << a49 + eAcute << 50 << a49;
        QTest::newRow("letter and mark just fit")
            << a49.left(48) + eAcute << 50 << a49.left(48) + eAcute;
        QTest::newRow("two marks, one cut off")
            << a49.left(47) + QStringLiteral("o\u0308\u0301") << 49 << a49.left(47);
        QTest::newRow("composed letter")
            << a49 + QStringLiteral("é") << 50 << a49 + QStringLiteral("é");
        QTest::newRow("flag across the edge") << a49.left(48) + flag << 50 << a49.left(48);
        QTest::newRow("nothing fits") << emoji << 1 << QString();
        QTest::newRow("width 0") << QStringLiteral("abc") << 0 << QString();
        QTest::newRow("wire field of 255")
            << QString(254, u'x') + emoji << 255 << QString(254, u'x');
    }
    void left()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, cut);
        const QString result = TextCut::left(text, width);
        QCOMPARE(result, cut);
        QVERIFY(result.size() <= width);
        // What is stored is valid UTF-8 that reads back unchanged.
        QCOMPARE(QString::fromUtf8(result.toUtf8()), result);
    }
};

QTEST_GUILESS_MAIN(TestTextCut)
#include "tst_textcut.moc"
