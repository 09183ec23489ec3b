// Signatures of setup files: what passes, what does not, and the publisher's tool korvane-sign.
#include "manager/update/UpdateSignature.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Random bytes give each run new content to sign. The array starts uninitialised because the loop
// overwrites every byte; size 0 skips the loop and returns an empty array.
QByteArray someSetup(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    return data;
}

// WriteOnly truncates an existing file, so shorter data leaves no old tail behind, which the "cut
// short" row depends on. A partial write returns false.
bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    // Stays -1 when the tool does not start, runs longer than 30 seconds or crashes, so it equals
    // none of the codes 0, 1 and 2 the tests compare with.
    int exitCode = -1;
    QString out, err;
};

// Runs the built tool and waits for it. The arguments go as a list without a shell, so paths need
// no quoting, and trimming removes the line end that would otherwise become part of the public
// key.
Run korvaneSign(const QStringList &arguments)
{
    QProcess p;
    p.start(TestSupport::binFolder() + "/korvane-sign", arguments);
    Run run;
    if (!p.waitForFinished(30000))
        return run;
    // exitCode() means nothing after a crash, so exitStatus() decides first.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return run;
}

} // namespace

class TestUpdateSignature : public QObject {
    Q_OBJECT
private slots:
    // The change column names a branch in verification(); "none" matches no branch. Rows that flip
    // a data bit need a size above 0, since they index at size / 2 or size - 1.
    void verification_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("passes");
        QTest::newRow("untouched") << "none" << 200000 << true;
        QTest::newRow("empty file") << "none" << 0 << true;
        QTest::newRow("larger than one read") << "none" << 1000000 << true;
        QTest::newRow("one bit flipped") << "flip" << 200000 << false;
        QTest::newRow("last bit flipped") << "flipLast" << 200000 << false;
        QTest::newRow("a byte appended") << "append" << 200000 << false;
        QTest::newRow("cut short") << "truncate" << 200000 << false;
        QTest::newRow("another publisher") << "otherKey" << 200000 << false;
        QTest::newRow("signature altered") << "sigFlip" << 200000 << false;
        QTest::newRow("signature empty") << "sigEmpty" << 200000 << false;
        QTest::newRow("signature not base64") << "sigGarbage" << 200000 << false;
        QTest::newRow("signature of another file") << "sigOther" << 200000 << false;
    }
    // Signs the file first, then alters one thing, the data, the key or the signature, and writes
    // the data back before the check. Rows that change only the key or the signature write the
    // same bytes again.
    void verification()
    {
        QFETCH(QString, change);
        QFETCH(int, size);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        const QString setup = dir.filePath("KorvaneSetup.deb");
        QByteArray data = someSetup(size);
        QVERIFY(write(setup, data));
        const auto publisher = UpdateSignature::makeKeyPair();
        QString error;
        auto signature = UpdateSignature::signFile(setup, publisher.secretKey, &error);
        QVERIFY2(signature, qPrintable(error));
        QByteArray key = publisher.publicKey;

        // XOR with a single set bit changes the byte whatever its random value. With 200000 bytes,
        // "flip" hits index 100000 and "flipLast" index 199999.
        if (change == "flip")
            data[size / 2] = char(data.at(size / 2) ^ 0x01);
        else if (change == "flipLast")
            data[size - 1] = char(data.at(size - 1) ^ 0x80);
        else if (change == "append")
            data.append('\0');
        else if (change == "truncate")
            data.chop(1);
        else if (change == "otherKey")
            key = UpdateSignature::makeKeyPair().publicKey;
        else if (change == "sigFlip") {
            // The bit is changed in the decoded bytes, which are then encoded again, so the text
            // still has the form of a signature, unlike "sigGarbage".
            QByteArray raw = QByteArray::fromBase64(*signature);
            raw[10] = char(raw.at(10) ^ 0x04);
            signature = UpdateSignature::encode(raw);
        } else if (change == "sigEmpty")
            signature = QByteArray();
        else if (change == "sigGarbage")
            signature = QByteArray("<html>404</html>");
        else if (change == "sigOther") {
            // A genuine signature by the same key over other bytes: only the content it belongs to
            // differs.
            const QString other = dir.filePath("other");
            QVERIFY(write(other, someSetup(100)));
            signature = UpdateSignature::signFile(other, publisher.secretKey, &error);
        }
        QVERIFY(write(setup, data));

        // verifyFile() returns the problem as text; an empty string means the file passed.
        const QString problem = UpdateSignature::verifyFile(setup, *signature, key);
        QCOMPARE(problem.isEmpty(), passes);
    }

    void missingFileFails()
    {
        const auto publisher = UpdateSignature::makeKeyPair();
        QTemporaryDir dir;
        const QString problem = UpdateSignature::verifyFile(
            dir.filePath("nothing"), UpdateSignature::encode(QByteArray(64, 'x')),
            publisher.publicKey);
        QVERIFY(!problem.isEmpty());
    }

    // The publisher's whole round: a key pair, a signature file beside the setup file, and the
    // manager's check with the printed public key.
    void korvaneSignRoundTrip()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath("verein.key");
        const QString setup = dir.filePath("KorvaneSetup.deb");
        const QByteArray data = someSetup(300000);
        QVERIFY(write(setup, data));

        const Run keygen = korvaneSign({"keygen", keyFile});
        QCOMPARE(keygen.exitCode, 0);
        QVERIFY2(keygen.out.startsWith("UpdatePublicKey="), qPrintable(keygen.out));
        // The prefix has 16 characters, so mid(16) leaves the bare key, in the form the verify
        // command takes below.
        const QString publicKey = keygen.out.mid(int(strlen("UpdatePublicKey=")));
        // The mask must leave no bits: neither the group nor others may read or write the secret
        // key file. The owner's bits are not compared.
        QCOMPARE(QFile::permissions(keyFile) &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(korvaneSign({"pubkey", keyFile}).out, keygen.out);

        // A second keygen on the same file would lose the key the clubs trust.
        const QByteArray secret = read(keyFile);
        QVERIFY(korvaneSign({"keygen", keyFile}).exitCode != 0);
        QCOMPARE(read(keyFile), secret);

        QCOMPARE(korvaneSign({"sign", keyFile, setup}).exitCode, 0);
        // The tool puts the signature beside the setup file, under the same name plus .sig. The
        // library's check and the tool's own verify must both accept it.
        const QByteArray sig = read(setup + ".sig");
        const QByteArray key =
            UpdateSignature::decodeKey(publicKey, UpdateSignature::kPublicKeyBytes);
        QCOMPARE(UpdateSignature::verifyFile(setup, sig, key), QString());
        QCOMPARE(korvaneSign({"verify", publicKey, setup}).exitCode, 0);

        // The .sig file stays as it was, so the changed byte alone makes library and tool refuse.
        QByteArray tampered = data;
        tampered[1000] = char(tampered.at(1000) ^ 0x10);
        QVERIFY(write(setup, tampered));
        QVERIFY(!UpdateSignature::verifyFile(setup, sig, key).isEmpty());
        const Run verify = korvaneSign({"verify", publicKey, setup});
        QCOMPARE(verify.exitCode, 1);
        QVERIFY(!verify.err.isEmpty());
    }

    void korvaneSignRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Exit code 2 stands for an unknown or incomplete command line, 1 for a command that was
        // understood and failed. "sign without file" names a key that does not exist and still
        // expects 2, so missing arguments count before the missing key.
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"make"} << 2;
        QTest::newRow("sign without file") << QStringList{"sign", "@dir/none.key"} << 2;
        QTest::newRow("sign with missing key")
            << QStringList{"sign", "@dir/none.key", "@dir/setup"} << 1;
        QTest::newRow("sign with a non-key")
            << QStringList{"sign", "@dir/setup", "@dir/setup"} << 1;
        QTest::newRow("verify with a bad key") << QStringList{"verify", "abc", "@dir/setup"} << 1;
    }
    void korvaneSignRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("setup"), someSetup(100)));
        // The temporary folder is known only at run time, so the rows carry @dir and the path is
        // filled in here.
        arguments.replaceInStrings("@dir", dir.path());
        const Run run = korvaneSign(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("setup.sig")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "tst_updatesignature.moc"
