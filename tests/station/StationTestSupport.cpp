/*
 * Drives a station from outside and reads back what it shows. ManagerStandIn uses a Qt socket
 * whose incoming bytes are collected only while the event loop runs, so a test must let the loop
 * turn before it looks at the received records. StalledManager and sendFromPort use plain system
 * sockets, which need no event loop. The remaining functions set up a station's configuration, or
 * find the form's widgets by object name or group number and turn them into text, colours or drops
 * that a test can compare.
 */
#include "tests/station/StationTestSupport.h"

#include "board/BoardList.h"
#include "station/GroupBoard.h"
#include "station/Shape.h"
#include "station/StationStore.h"
#include "station/TForm1.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

ManagerStandIn::ManagerStandIn(QObject *parent) : QObject(parent)
{
    // TCP keeps no record borders, so each read goes through the one m_stream member instead of
    // being decoded on its own.
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { m_received += m_stream.feed(m_socket.readAll()); });
}

bool ManagerStandIn::connectTo(const QHostAddress &address, quint16 port)
{
    m_socket.connectToHost(address, port);
    // True means that the TCP handshake is done. The station may not have handled the new
    // connection yet, so a test that depends on that has to wait for it.
    return m_socket.waitForConnected(5000);
}

bool ManagerStandIn::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void ManagerStandIn::send(const StationRecord &record)
{
    sendBytes(record.encode());
}

void ManagerStandIn::sendBytes(const QByteArray &bytes)
{
    m_socket.write(bytes);
    // Hands the system as much as it takes now; the rest stays in the socket's buffer until the
    // event loop or a wait writes it.
    m_socket.flush();
}

void ManagerStandIn::sendTransfer(const QString &tournament, int groups,
                                  const QList<Archer> &archers)
{
    QByteArray stream = StationRecord::header(tournament, groups).encode();
    for (const Archer &a : archers)
        stream += StationRecord::archer(a.id, a.name, a.gruppe).encode();
    sendBytes(stream);
}

void ManagerStandIn::close()
{
    m_socket.disconnectFromHost();
    // With nothing left to write the socket can be unconnected already, and waiting for a
    // disconnect would then fail.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(2000);
}

StalledManager::StalledManager(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    // Must be set before connect, because the receive window is negotiated during the handshake.
    const int small = 4096;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
}

StalledManager::~StalledManager()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Discards data until recv gives 0 (orderly close) or an error. EAGAIN means that the link is open
// but empty; another error, such as a reset, counts as closed. Reading also makes room in the
// receive buffer, so each call lets the station send a little more.
bool StalledManager::closedByStation()
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

bool sendFromPort(quint16 sourcePort, quint16 port, const QByteArray &payload)
{
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (fd < 0)
        return false;
    auto closeRaw = qScopeGuard([fd] { ::close(fd); });
    // Starts as 20 + 8 zero bytes for the two headers, so fields not set below stay 0. The payload
    // is appended before the header pointers are taken, as appending can move the buffer.
    QByteArray packet(int(sizeof(iphdr) + sizeof(udphdr)), '\0');
    packet += payload;
    auto *ip = reinterpret_cast<iphdr *>(packet.data());
    ip->version = 4;
    // Counted in 32-bit words: 5 * 4 = 20 bytes, a header without options.
    ip->ihl = 5;
    ip->ttl = 64;
    ip->protocol = IPPROTO_UDP;
    ip->tot_len = htons(quint16(packet.size()));
    ip->saddr = htonl(INADDR_LOOPBACK);
    ip->daddr = htonl(INADDR_LOOPBACK);
    auto *udp = reinterpret_cast<udphdr *>(packet.data() + sizeof(iphdr));
    udp->source = htons(sourcePort);
    udp->dest = htons(port);
    udp->len = htons(quint16(sizeof(udphdr) + payload.size()));
    udp->check = 0; // none: allowed for UDP over IPv4
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::sendto(fd, packet.constData(), size_t(packet.size()), 0,
                    reinterpret_cast<sockaddr *>(&to), sizeof to) == packet.size();
}

StationConfig testConfig()
{
    StationConfig config;
    config.templatePath = QDir(TestSupport::binFolder()).filePath("Gruppeneinteilung.abs");
    // Port 0 lets the system choose; a test asks the running server for the real TCP port.
    config.tcpPort = 0;
    config.udpPort = 0;
    config.address = QStringLiteral("127.0.0.1");
    return config;
}

QStringList tableRows(TForm1 &form)
{
    QStringList out;
    for (const StationStore::Row &r : form.store().rows())
        out << QStringLiteral("%1:%2:%3")
                   .arg(r.id)
                   .arg(r.name)
                   .arg(r.gruppe ? QString::number(*r.gruppe) : QString());
    return out;
}

QString entries(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names.join(QStringLiteral(", "));
}

QStringList boardText(TForm1 &form)
{
    QStringList out;
    // Ends at the first number without a box, so group g stands at index g - 1 and the two
    // no-group entries follow the last box.
    for (int g = 1; form.board().list(g); ++g)
        out << QStringLiteral("G%1 %2: %3")
                   .arg(g)
                   .arg(form.board().strip(g)->text(), entries(form.board().list(g)));
    out << QStringLiteral("G: ") + entries(form.findChild<QListWidget *>(QStringLiteral("G")));
    out << form.findChild<QLabel *>(QStringLiteral("Panel2"))->text();
    return out;
}

QColor lightColour(TForm1 &form)
{
    return form.findChild<Shape *>(QStringLiteral("Shape1"))->brushColor();
}

QString statusText(TForm1 &form)
{
    return form.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text();
}

bool frameVisible(TForm1 &form)
{
    // isHidden() looks at the widget's own flag, so the answer does not depend on whether the form
    // itself is shown.
    return !form.findChild<Shape *>(QStringLiteral("Shape2"))->isHidden();
}

void dropEntryAt(TForm1 &form, const QString &from, const QString &to, int row)
{
    auto *source = form.findChild<BoardList *>(from);
    auto *target = form.findChild<BoardList *>(to);
    QVERIFY(source && target);
    QVERIFY(row < source->count());
    source->setCurrentRow(row);
    // A drag asks the target first and drops only if it accepts. DrgDrop then takes the entry
    // selected in the source, which is why the row is set before.
    QVERIFY(form.board().DrgOver(target, source));
    form.board().DrgDrop(target, source);
}

void dropEntry(TForm1 &form, const QString &from, const QString &to, const QString &name)
{
    auto *source = form.findChild<BoardList *>(from);
    QVERIFY(source);
    const QList<QListWidgetItem *> found = source->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    dropEntryAt(form, from, to, source->row(found.first()));
}

} // namespace StationTest
