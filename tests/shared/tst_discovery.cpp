/*
 * Pins down how a station's address is asked for and told: the bytes of the request and the reply,
 * which replies count as an address, and which of a computer's own addresses is offered. Qt Test
 * runs a slot once per row of the slot with the same name plus _data. The last two tests go
 * through an environment variable that stays set for the whole process, so each writes it before
 * asking.
 */
#include "shared/Discovery.h"

#include <QtTest>

class TestDiscovery : public QObject {
    Q_OBJECT

private slots:
    void payloads();
    void readReply_data();
    void readReply();
    void firstStationAddress_data();
    void firstStationAddress();
    void settingFixesTheStationAddress();
    void stationAddressOfThisComputer();
};

void TestDiscovery::payloads()
{
    QCOMPARE(Discovery::requestPayload(), QByteArray("IP"));
    QCOMPARE(Discovery::replyPayload(QStringLiteral("10.77.0.2")), QByteArray("10.77.0.2"));
    // Without an address the reply is empty, and readReply turns an empty payload back into an
    // empty string.
    QCOMPARE(Discovery::replyPayload(QString()), QByteArray());
}

void TestDiscovery::readReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << QByteArray("10.77.0.2") << "10.77.0.2";
    QTest::newRow("spaces trimmed") << QByteArray("  192.168.1.20 \r\n") << "192.168.1.20";
    QTest::newRow("loopback") << QByteArray("127.0.0.1") << "127.0.0.1";
    QTest::newRow("no reply") << QByteArray() << "";
    QTest::newRow("only spaces") << QByteArray("   ") << "";
    QTest::newRow("host name") << QByteArray("manager.example") << "";
    QTest::newRow("three parts") << QByteArray("10.77.2") << "";
    QTest::newRow("part above 255") << QByteArray("10.77.0.256") << "";
    QTest::newRow("hexadecimal") << QByteArray("0x7f.0.0.1") << "";
    // The length 11 keeps the NUL and the x behind it; without it the array would end at the NUL
    // and equal the plain row.
    QTest::newRow("embedded NUL") << QByteArray("10.77.0.2\0x", 11) << "";
    QTest::newRow("trailing dot") << QByteArray("10.77.0.2.") << "";
    // This row and the next two are well-formed but name no single host.
    QTest::newRow("broadcast") << QByteArray("255.255.255.255") << "";
    QTest::newRow("any") << QByteArray("0.0.0.0") << "";
    QTest::newRow("multicast") << QByteArray("239.1.2.3") << "";
    QTest::newRow("IPv6") << QByteArray("::1") << "";
    QTest::newRow("large datagram") << QByteArray(60000, '1') << "";
}

void TestDiscovery::readReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, address);
    QCOMPARE(Discovery::readReply(payload), address);
}

void TestDiscovery::firstStationAddress_data()
{
    QTest::addColumn<QList<QHostAddress>>("addresses");
    QTest::addColumn<QString>("address");

    const QHostAddress loopback(QHostAddress::LocalHost);
    QTest::newRow("none") << QList<QHostAddress>{} << "";
    QTest::newRow("loopback only")
        << QList<QHostAddress>{loopback, QHostAddress("127.0.1.1")} << "";
    QTest::newRow("first after loopback and IPv6")
        << QList<QHostAddress>{loopback, QHostAddress("fe80::1"), QHostAddress("10.77.0.2"),
                               QHostAddress("192.168.1.5")}
        << "10.77.0.2";
    // A 169.254 address is self-assigned, so it yields even when it comes first.
    QTest::newRow("link-local after a network's address")
        << QList<QHostAddress>{QHostAddress("169.254.7.9"), QHostAddress("10.77.0.2")}
        << "10.77.0.2";
    QTest::newRow("link-local when it is the only one")
        << QList<QHostAddress>{loopback, QHostAddress("169.254.7.9")} << "169.254.7.9";
}

void TestDiscovery::firstStationAddress()
{
    QFETCH(QList<QHostAddress>, addresses);
    QFETCH(QString, address);
    QCOMPARE(Discovery::firstStationAddress(addresses), address);
}

void TestDiscovery::settingFixesTheStationAddress()
{
    qputenv("GRUPPENEINTEILUNG_ADDRESS", "10.77.0.9");
    QCOMPARE(Discovery::stationAddress(), QStringLiteral("10.77.0.9"));
}

void TestDiscovery::stationAddressOfThisComputer()
{
    qputenv("GRUPPENEINTEILUNG_ADDRESS", " ");
    const QString address = Discovery::stationAddress();
    QVERIFY2(address.isEmpty() || Discovery::readReply(address.toLatin1()) == address,
             qPrintable(address));
    QVERIFY2(!address.startsWith(QLatin1String("127.")), qPrintable(address));
}

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
