/*
 * Holds the wire format to exact bytes: a record is 520 bytes long, with its text in Windows-1252.
 * Hand-written images are compared with encode and read back with decode, then RecordStream has to
 * cut a run of encoded records apart again however the reads fall. The remaining tests cover the
 * code page on its own and the narrowing of 64-bit archer Ids to the 32-bit Id of a record.
 */
#include "shared/RecordStream.h"
#include "shared/StationRecord.h"
#include "shared/Windows1252.h"

#include <QtTest>

namespace {

// A record as it must stand on the wire: zeros everywhere except the four fields.
QByteArray wireBytes(const QByteArray &command, const QByteArray &id, const QByteArray &text,
                     const QByteArray &value)
{
    // Command at 0, Id at 256, text at 260, Value at 516. Both strings begin with a length byte,
    // which callers pass as part of the argument, leaving room for 255 characters.
    QByteArray bytes(520, '\0');
    // Replacing just as many bytes as are written keeps the array at 520, so the later offsets
    // stay right.
    bytes.replace(0, command.size(), command);
    bytes.replace(256, id.size(), id);
    bytes.replace(260, text.size(), text);
    bytes.replace(516, value.size(), value);
    return bytes;
}

// Gives the records Ids from 0 to count - 1, so a lost or swapped record can be told by its Id.
QByteArray stream(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += StationRecord::archer(i, QStringLiteral("Schütze %1").arg(i), i % 7).encode();
    return bytes;
}

} // namespace

class TestStationRecord : public QObject {
    Q_OBJECT

private slots:
    void goldenBytes_data();
    void goldenBytes();
    void unusedBytesAreNotRead();
    void longTextIsCutTo255();
    void composedTextIsZeroFilled();
    void codePage_data();
    void codePage();
    void everyByteDecodesAndEncodesBack();
    void streamHandsOutWholeRecordsInOrder_data();
    void streamHandsOutWholeRecordsInOrder();
    void wireId_data();
    void wireId();
};

void TestStationRecord::goldenBytes_data()
{
    QTest::addColumn<StationRecord>("record");
    QTest::addColumn<QByteArray>("bytes");

    // Split because a \x escape swallows all hex digits after it: the A of Anmeldung would become
    // part of the number. Other literals here are split for the same reason.
    const QByteArray anmeldung("\x09"
                               "Anmeldung");
    const QByteArray minusOne("\xff\xff\xff\xff", 4);
    // 70000 is 0x00011170 and goes out lowest byte first as 70 11 01 00. The explicit length 4
    // keeps the zero byte, at which a plain C string would end.
    QTest::newRow("header, Value above 65535")
        << StationRecord::header(QStringLiteral("Vereinsmeisterschaft"), 70000)
        << wireBytes(anmeldung, minusOne, "\x14Vereinsmeisterschaft",
                     QByteArray("\x70\x11\x01\x00", 4));
    // The length 0x11 counts encoded bytes: 13 for the name, with one for each ü, and 4 for the
    // day mark.
    QTest::newRow("archer of the transfer, first day, umlauts")
        << StationRecord::archerForTransfer(1234, QStringLiteral("Jürgen Müller"), 1, 3)
        << wireBytes(anmeldung, QByteArray("\xd2\x04\x00\x00", 4), "\x11J\xfcrgen M\xfcller (1)",
                     QByteArray("\x03\x00\x00\x00", 4));
    QTest::newRow("archer of the transfer, second day")
        << StationRecord::archerForTransfer(8, QStringLiteral("Eva Roth"), 2, 1)
        << wireBytes(anmeldung, QByteArray("\x08\x00\x00\x00", 4),
                     "\x0c"
                     "Eva Roth (2)",
                     QByteArray("\x01\x00\x00\x00", 4));
    // Day 12 stands for both days and adds no mark; a missing group travels as Value 0.
    QTest::newRow("archer of the transfer, both days, no group")
        << StationRecord::archerForTransfer(7, QStringLiteral("Anna Weiß"), 12, std::nullopt)
        << wireBytes(anmeldung, QByteArray("\x07\x00\x00\x00", 4),
                     "\x09"
                     "Anna Wei\xdf",
                     QByteArray(4, '\0'));
    // Latin-1 has control codes at 0x80-0x9F, so encoding as Latin-1 would fail this row.
    QTest::newRow("archer from the desk, characters 0x80-0x9F")
        << StationRecord::archer(32000, QStringLiteral("Šimon Œuvre €"), 56)
        << wireBytes(anmeldung, QByteArray("\x00\x7d\x00\x00", 4), "\x0d\x8aimon \x8cuvre \x80",
                     QByteArray("\x38\x00\x00\x00", 4));
    QTest::newRow("delete") << StationRecord::deleteRecord(17)
                            << wireBytes(anmeldung, QByteArray("\x11\x00\x00\x00", 4),
                                         "\x06"
                                         "Delete",
                                         minusOne);
    // A reset shares Id -1 with the header but has its own command and Value 0.
    QTest::newRow("reset") << StationRecord::reset(QStringLiteral("Neues Turnier"))
                           << wireBytes("\x07Korvane", minusOne, "\x0dNeues Turnier",
                                        QByteArray(4, '\0'));
    QTest::newRow("group, no group")
        << StationRecord::group(5, QStringLiteral("Jürgen Müller (1)"), std::nullopt)
        << wireBytes("\x06Gruppe", QByteArray("\x05\x00\x00\x00", 4), "\x11J\xfcrgen M\xfcller (1)",
                     QByteArray(4, '\0'));
    // -123456 is 0xFFFE1DC0 in two's complement, hence c0 1d fe ff; 65548 is 0x0001000C.
    QTest::newRow("negative Id, large Value")
        << StationRecord{QStringLiteral("Gruppe"), -123456, QStringLiteral("Ärger"), 65548}
        << wireBytes("\x06Gruppe", QByteArray("\xc0\x1d\xfe\xff", 4), "\x05\xc4rger",
                     QByteArray("\x0c\x00\x01\x00", 4));
    QTest::newRow("empty strings")
        << StationRecord{} << wireBytes({}, QByteArray(4, '\0'), {}, QByteArray(4, '\0'));
}

// Runs each row both ways, so the texts must survive the code page unchanged. Hex makes a
// differing byte readable in the failure message.
void TestStationRecord::goldenBytes()
{
    QFETCH(StationRecord, record);
    QFETCH(QByteArray, bytes);
    QCOMPARE(record.encode().toHex(' '), bytes.toHex(' '));
    QCOMPARE(StationRecord::decode(bytes.constData()), record);
}

// Fills what lies behind both strings with junk, so decode has to stop at the length byte. For
// "Tom", length 3, the junk covers bytes 264 to 515.
void TestStationRecord::unusedBytesAreNotRead()
{
    const StationRecord record = StationRecord::archer(3, QStringLiteral("Tom"), 2);
    QByteArray bytes = record.encode();
    for (int i = 1 + bytes[0]; i < 256; ++i)
        bytes[i] = char(0xAA);
    for (int i = 261 + bytes[260]; i < 516; ++i)
        bytes[i] = char(0x55);
    QCOMPARE(StationRecord::decode(bytes.constData()), record);
}

void TestStationRecord::longTextIsCutTo255()
{
    // 257 characters, of which the first 255 end with the ä. A cut counted in UTF-8 bytes would
    // split that letter.
    const QString longName = QString(254, u'x') + QStringLiteral("äyz");
    const QByteArray bytes = StationRecord::archer(1, longName, 0).encode();
    QCOMPARE(bytes.size(), 520);
    // char may be signed, in which case 255 would compare as -1 without the cast.
    QCOMPARE(quint8(bytes[260]), quint8(255));
    QCOMPARE(StationRecord::decode(bytes.constData()).text, longName.left(255));
    QCOMPARE(quint8(bytes[516]), quint8(0)); // the cut text does not run into Value
}

void TestStationRecord::composedTextIsZeroFilled()
{
    // Composing the umlaut makes the text one byte shorter than its first encoding attempt.
    const QByteArray bytes = StationRecord::archer(1, QStringLiteral("Mu\u0308ller"), 0).encode();
    // Seven characters become six bytes. Comparing the entire field of 256 bytes shows a leftover
    // seventh byte that the length alone would hide.
    QCOMPARE(bytes.mid(260, 256).toHex(' '),
             (QByteArray("\x06M\xfcller") + QByteArray(249, '\0')).toHex(' '));
}

void TestStationRecord::codePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("German") << QStringLiteral("ÄÖÜäöüß")
                            << QByteArray("\xc4\xd6\xdc\xe4\xf6\xfc\xdf");
    // 81, 8d, 8f, 90 and 9d are absent because the code page assigns them no character;
    // everyByteDecodesAndEncodesBack covers them.
    QTest::newRow("0x80-0x9F") << QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
                               << QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c"
                                             "\x8e\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b"
                                             "\x9c\x9e\x9f");
    QTest::newRow("not in the code page") << QStringLiteral("Łódź")
                                          << QByteArray("?\xf3"
                                                        "d?");
    // The emoji is two UTF-16 units, so replacing unit by unit would give two question marks.
    QTest::newRow("one ? per character outside the BMP")
        << QStringLiteral("A😀B") << QByteArray("A?B");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("decomposed umlaut is composed")
        << QStringLiteral("Mu\u0308ller") << QByteArray("M\xfcller");
    QTest::newRow("Angstrom sign is A with ring") << QStringLiteral("\u212B") << QByteArray("\xc5");
}

void TestStationRecord::codePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Windows1252::fromUnicode(text), bytes);
    // The way back is only checked where nothing was lost: a ? may stand for another character,
    // and a decomposed text returns composed.
    if (!bytes.contains('?') && text.normalized(QString::NormalizationForm_C) == text)
        QCOMPARE(Windows1252::toUnicode(bytes), text);
}

void TestStationRecord::everyByteDecodesAndEncodesBack()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = Windows1252::toUnicode(all);
    QCOMPARE(text.size(), 256);
    // Holds only if decoding gives each of the 256 bytes a character of its own, the unassigned
    // ones included.
    QCOMPARE(Windows1252::fromUnicode(text), all);
}

void TestStationRecord::streamHandsOutWholeRecordsInOrder_data()
{
    QTest::addColumn<QList<int>>("pieces"); // sizes of the reads, repeated to the end

    QTest::newRow("a byte at a time") << QList<int>{1};
    QTest::newRow("one byte short of a record") << QList<int>{519};
    QTest::newRow("one record per read") << QList<int>{520};
    QTest::newRow("one byte over a record") << QList<int>{521};
    QTest::newRow("a record across two reads") << QList<int>{300, 220};
    QTest::newRow("several records in one read") << QList<int>{1300};
    QTest::newRow("everything in one read") << QList<int>{1 << 20};
    // The 0 stands for an empty read, which must change nothing.
    QTest::newRow("odd sizes") << QList<int>{7, 1021, 3, 0, 520};
}

void TestStationRecord::streamHandsOutWholeRecordsInOrder()
{
    QFETCH(QList<int>, pieces);
    const int count = 6;
    const QByteArray bytes = stream(count);

    RecordStream reader;
    QList<StationRecord> received;
    qsizetype fed = 0;
    // Ends only if pieces contains a size above 0, since fed would otherwise stand still.
    for (int i = 0; fed < bytes.size(); ++i) {
        // The last piece is cut to what is left, so 1 << 20 hands over all 3120 bytes at once.
        const qsizetype size = std::min<qsizetype>(pieces[i % pieces.size()], bytes.size() - fed);
        received += reader.feed(QByteArrayView(bytes).sliced(fed, size));
        fed += size;
        // With pieces of 519, the first read gives no record and 519 pending bytes; the second
        // makes 1038, so one record and 518 pending.
        QCOMPARE(received.size(), fed / 520); // nothing held back, nothing early
        QCOMPARE(reader.pending(), fed % 520);
    }
    for (int i = 0; i < count; ++i)
        QCOMPARE(received[i], StationRecord::decode(bytes.constData() + i * 520));
    QCOMPARE(received.last().id, count - 1);
}

void TestStationRecord::wireId_data()
{
    QTest::addColumn<qint64>("archerId");
    QTest::addColumn<qint32>("onTheWire");
    constexpr qint32 Highest = std::numeric_limits<qint32>::max();
    QTest::newRow("small") << qint64(17) << 17;
    QTest::newRow("station's highest") << qint64(32000) << 32000;
    // The last value passed through unchanged; the rows after it all end at this same number, far
    // above the 32000 a station still stores.
    QTest::newRow("highest that fits") << qint64(Highest) << Highest;
    // Cut to 32 bits it would name archer 5.
    QTest::newRow("2^32 + 5") << (qint64(1) << 32) + 5 << Highest;
    // First value that does not fit: cut to 32 bits it would turn negative.
    QTest::newRow("2^31") << (qint64(1) << 31) << Highest;
    // A negative Id on the wire is a header record: the station would empty its table.
    QTest::newRow("negative") << qint64(-1) << Highest;
}

void TestStationRecord::wireId()
{
    QFETCH(qint64, archerId);
    QFETCH(qint32, onTheWire);
    QCOMPARE(StationRecord::wireId(archerId), onTheWire);
}

QTEST_GUILESS_MAIN(TestStationRecord)
#include "tst_stationrecord.moc"
