// The plain rules of the online update: build numbers, the progress line, the server's
// addresses and the settings' problems.
#include "manager/update/UpdateProgressText.h"
#include "manager/update/UpdateSignature.h"
#include "manager/update/UpdateSource.h"
#include "manager/update/UpdateVersion.h"

#include <QtTest>

// Checks pure functions and values of the update with tables of rows, without network or event
// loop. Each _data slot fills the table for the slot of the same name, which Qt Test then runs
// once per row. UpdateVersion, UpdateProgressText and UpdateSource are each tested by themselves
// and share no state here; UpdateSignature only supplies keys for the settings rows.
class TestUpdateRules : public QObject {
    Q_OBJECT
private slots:
    void buildNumber_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("newerThan20");
        QTest::newRow("21") << QByteArray("21") << true << true;
        QTest::newRow("20") << QByteArray("20") << true << false;
        QTest::newRow("19") << QByteArray("19") << true << false;
        QTest::newRow("100") << QByteArray("100") << true << true;
        // As text "9" sorts after "20", so this row fails if the numbers are compared as strings.
        QTest::newRow("9") << QByteArray("9") << true << false;
        // Leading zeros do not count: "0021" is 21 and so newer than 20, though as text it sorts
        // before "20".
        QTest::newRow("leading zeros") << QByteArray("0021") << true << true;
        QTest::newRow("zero") << QByteArray("000") << true << false;
        // Thirty digits do not fit into 64 bits, which end at twenty digits, so the comparison
        // must not go through a built-in integer.
        QTest::newRow("longer than any integer")
            << QByteArray("123456789012345678901234567890") << true << true;
        // Nothing is trimmed: a line break or blank makes the whole answer invalid, even with a
        // good number beside it.
        QTest::newRow("trailing LF") << QByteArray("21\n") << false << false;
        QTest::newRow("trailing CRLF") << QByteArray("21\r\n") << false << false;
        QTest::newRow("leading blank") << QByteArray(" 21") << false << false;
        QTest::newRow("sign") << QByteArray("+21") << false << false;
        QTest::newRow("negative") << QByteArray("-1") << false << false;
        QTest::newRow("decimal") << QByteArray("21.0") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("html") << QByteArray("<html><body>21</body></html>") << false << false;
        // Unicode counts these as digits, but only the ASCII digits 0 to 9 are accepted.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٢١").toUtf8() << false << false;
        // The explicit length 3 keeps the bytes after the NUL, which would otherwise end the text
        // at "2". The literal is split because "\01" would be read as a single octal escape.
        QTest::newRow("nul inside") << QByteArray("2\0"
                                                  "1",
                                                  3)
                                    << false << false;
    }
    void buildNumber()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(bool, newerThan20);
        const auto parsed = UpdateVersion::parseBuildNumber(body);
        QCOMPARE(parsed.has_value(), valid);
        // Only a parsed number can be compared, so newerThan20 has no effect in the rows that are
        // not valid.
        if (parsed)
            QCOMPARE(UpdateVersion::isNewer(QStringLiteral("20"), *parsed), newerThan20);
    }

    // KB are whole units of 1024 bytes: 1536000 / 1024 = 1500. The text before the start knows
    // only the size, so it begins with 0 in every row, whatever was received.
    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("during");
        QTest::newRow("start of 1500 KB") << qint64(0) << qint64(1536000) << "0 / 1500 geladen"
                                          << "0 KB / 1500 KB geladen.";
        QTest::newRow("end of 1500 KB") << qint64(1536000) << qint64(1536000) << "0 / 1500 geladen"
                                        << "1500 KB / 1500 KB geladen.";
        // Rounds down, 2047 to 1 KB and 1023 to 0 KB. More received than announced is shown as it
        // is, not cut to the size.
        QTest::newRow("remainders dropped") << qint64(2047) << qint64(1023) << "0 / 0 geladen"
                                            << "1 KB / 0 KB geladen.";
        // A size of -1 means unknown and becomes "?". 5000 / 1024 is 4.88, shown as 4.
        QTest::newRow("size unknown") << qint64(5000) << qint64(-1) << "0 / ? geladen"
                                      << "4 KB / ? KB geladen.";
        // Values beyond 32 bits must not wrap: 3 GB are 3 * 1048576 = 3145728 KB. The cast stands
        // first so that the multiplication here is done in 64 bits as well.
        QTest::newRow("beyond 2 GB") << qint64(3) * 1024 * 1024 * 1024
                                     << qint64(4) * 1024 * 1024 * 1024 << "0 / 4194304 geladen"
                                     << "3145728 KB / 4194304 KB geladen.";
    }
    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, size);
        QFETCH(QString, before);
        QFETCH(QString, during);
        QCOMPARE(UpdateProgressText::before(size), before);
        QCOMPARE(UpdateProgressText::during(received, size), during);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("setup");
        QTest::newRow("host") << "http://updates.example"
                              << "http://updates.example/Korvane/Ver.txt"
                              << "http://updates.example/Korvane/KorvaneSetup.deb";
        // The slash at the end of the base must not lead to a double slash in the address.
        QTest::newRow("trailing slash and port")
            << "http://127.0.0.1:8080/"
            << "http://127.0.0.1:8080/Korvane/Ver.txt"
            << "http://127.0.0.1:8080/Korvane/KorvaneSetup.deb";
        // A folder in the base is kept, and the fixed path is added below it.
        QTest::newRow("below a folder") << "https://example.org/verein"
                                        << "https://example.org/verein/Korvane/Ver.txt"
                                        << "https://example.org/verein/Korvane/KorvaneSetup.deb";
    }
    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, version);
        QFETCH(QString, setup);
        const UpdateSource source{base, {}};
        // The source has no key here, which must not count as a problem of the server address.
        QCOMPARE(source.serverProblem(), QString());
        QCOMPARE(source.versionUrl().toString(), version);
        QCOMPARE(source.setupUrl().toString(), setup);
        QCOMPARE(UpdateSource::signatureUrl(source.setupUrl()).toString(), setup + ".sig");
    }

    void settingsProblems_data()
    {
        // A fresh key each run; the rows depend only on its form, not on its value.
        const QString key =
            QString::fromLatin1(UpdateSignature::encode(UpdateSignature::makeKeyPair().publicKey));
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("serverProblem"); // a part of the text, "" for none
        QTest::addColumn<QString>("keyProblem");
        QTest::newRow("all set") << "http://127.0.0.1" << key << ""
                                 << "";
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "kein Update-Server"
                                     << "kein Schlüssel";
        QTest::newRow("file scheme") << "file:///tmp" << key << "ungültig"
                                     << "";
        // Has the right scheme and still names no server, so checking the scheme alone is not
        // enough.
        QTest::newRow("no host") << "http://" << key << "ungültig"
                                 << "";
        QTest::newRow("not a URL") << "updates" << key << "ungültig"
                                   << "";
        QTest::newRow("query") << "http://127.0.0.1/?a=b" << key << "ungültig"
                               << "";
        // Cut to 20 characters the text is still made of valid ones, so here the length has to be
        // what is refused.
        QTest::newRow("key too short") << "http://127.0.0.1" << key.left(20) << ""
                                       << "ungültig";
        QTest::newRow("key not base64") << "http://127.0.0.1"
                                        << "!!!!"
                                        << ""
                                        << "ungültig";
        // Pasting the wrong half of the pair is an easy mistake; it is valid base64 too and has to
        // be reported rather than used as a public key.
        QTest::newRow("secret key instead") << "http://127.0.0.1"
                                            << QString::fromLatin1(UpdateSignature::encode(
                                                   UpdateSignature::makeKeyPair().secretKey))
                                            << ""
                                            << "ungültig";
    }
    void settingsProblems()
    {
        QFETCH(QString, base);
        QFETCH(QString, key);
        QFETCH(QString, serverProblem);
        QFETCH(QString, keyProblem);
        const UpdateSource source{base, key};
        // Every text contains the empty string, so an empty expectation is checked apart: it
        // demands that there is no problem text at all.
        const auto matches = [](const QString &text, const QString &part) {
            return part.isEmpty() ? text.isEmpty() : text.contains(part);
        };
        QVERIFY2(matches(source.serverProblem(), serverProblem),
                 qPrintable(source.serverProblem()));
        QVERIFY2(matches(source.keyProblem(), keyProblem), qPrintable(source.keyProblem()));
        // key() gives a key exactly when keyProblem() has nothing to report, so a caller never
        // gets a half-usable one.
        QCOMPARE(source.key().isEmpty(), !keyProblem.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
