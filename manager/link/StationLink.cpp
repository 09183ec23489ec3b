#include "manager/link/StationLink.h"

#include "manager/link/ArcherTransfer.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "shared/Discovery.h"
#include "shared/ProgressSteps.h"
#include "shared/ReceivingRules.h"
#include "shared/Setting.h"
#include "shared/WireConstants.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <limits>

namespace {
// A registration save tries its archer record this often before it gives up.
constexpr int kArcherSendAttempts = 51;

// Where the discovery request goes: the limited broadcast, unless a setting names another
// address (a test network, or loopback for a trial run on one computer).
QHostAddress discoveryAddress()
{
    const QHostAddress broadcast(QHostAddress::Broadcast);
    const QHostAddress configured(Setting::value(
        QStringLiteral("DiscoveryAddress"), "KORVANE_DISCOVERY_ADDRESS", broadcast.toString()));
    return configured.protocol() == QAbstractSocket::IPv4Protocol ? configured : broadcast;
}

// Schütze.Gruppe holds an unsigned 16-bit number; anything else from the network is not a group.
bool isStorableGroup(qint32 value)
{
    return value >= 0 && value <= std::numeric_limits<quint16>::max();
}
} // namespace

StationLink::StationLink(QObject *parent)
    : QObject(parent), m_discoveryPort(Wire::DiscoveryPort), m_stationPort(Wire::StationPort)
{
    qRegisterMetaType<StationLink::Light>();
    setObjectName(QStringLiteral("StationLink"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(Wire::DiscoveryIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &StationLink::Timer1Timer);

    m_replyWait = new QTimer(this);
    m_replyWait->setSingleShot(true);
    m_replyWait->setInterval(Wire::ReplyWaitMs);
    connect(m_replyWait, &QTimer::timeout, this, [this] { finishAttempt(QString()); });

    m_udp = new QUdpSocket(this);
    m_udp->setObjectName(QStringLiteral("UDPClient"));
    connect(m_udp, &QUdpSocket::readyRead, this, &StationLink::readDatagrams);

    m_client = new QTcpSocket(this);
    m_client->setObjectName(QStringLiteral("Client"));
    connect(m_client, &QTcpSocket::connected, this, &StationLink::ClientConnect);
    connect(m_client, &QTcpSocket::disconnected, this, &StationLink::ClientDisconnect);
    connect(m_client, &QTcpSocket::errorOccurred, this, &StationLink::ClientError);
    connect(m_client, &QTcpSocket::readyRead, this, &StationLink::ClientRead);

    // An archer read anew during the transfer: his current row, or nothing when he is gone.
    auto reread = [this](ArcherId id) -> std::optional<Archer> {
        if (!m_file)
            return std::nullopt;
        try {
            return m_file->archer(id);
        } catch (const StoreError &e) {
            emit storeFailed(e.message());
            return std::nullopt;
        }
    };
    m_transfer = new ArcherTransfer(m_client, reread, this);
    connect(m_transfer, &ArcherTransfer::progress, this, &StationLink::setProgress);
    connect(m_transfer, &ArcherTransfer::finished, this, &StationLink::transferEnded);
}

StationLink::~StationLink()
{
    // The window around us is going away: no more events from the sockets.
    m_client->disconnect(this);
    m_client->abort();
}

void StationLink::setPorts(quint16 discoveryPort, quint16 stationPort)
{
    m_discoveryPort = discoveryPort;
    m_stationPort = stationPort;
}

void StationLink::setReplyWait(int milliseconds)
{
    m_replyWait->setInterval(milliseconds);
}

// ---- discovery --------------------------------------------------------------------------------

void StationLink::startDiscovery()
{
    if (m_file)
        m_timer->start();
}

void StationLink::setLight(Light light)
{
    m_light = light;
    emit lightChanged(light);
}

void StationLink::setNetworkMenuEnabled(bool enabled)
{
    m_menuEnabled = enabled;
    emit networkMenuChanged(enabled);
}

void StationLink::setProgress(int value)
{
    m_progress = value;
    // Steps one can see: a transfer of thousands of archers need not move the bar for each,
    // nor paint it anew on every turn of the event loop.
    if (value == 0) {
        m_steps = {};
        m_stepClock.start();
        emit progressChanged(m_progress, m_progressMaximum);
    } else if (m_steps.shows(value, m_progressMaximum, m_stepClock.elapsed())) {
        emit progressChanged(m_progress, m_progressMaximum);
    }
}

void StationLink::stopDiscovery()
{
    m_timer->stop();
}

void StationLink::activateUdp()
{
    if (m_udp->state() == QAbstractSocket::BoundState)
        return;
    m_discoveryAddress = discoveryAddress();
    m_udp->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
}

void StationLink::Timer1Timer()
{
    if (m_attemptRunning)
        return;
    activateUdp();
    // A reply that came after its attempt had given up does not count for this one.
    while (m_udp->hasPendingDatagrams())
        m_udp->receiveDatagram();
    m_udp->writeDatagram(Discovery::requestPayload(), m_discoveryAddress, m_discoveryPort);
    m_attemptRunning = true;
    m_replyWait->start();
}

void StationLink::readDatagrams()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        if (!m_attemptRunning)
            continue;
        // A datagram without a usable address does not end the wait: another station may
        // still answer within it.
        const QString address = Discovery::readReply(datagram.data());
        if (!address.isEmpty())
            finishAttempt(address);
    }
}

void StationLink::finishAttempt(const QString &address)
{
    m_replyWait->stop();
    m_attemptRunning = false;
    const DiscoveryCounter::Tick tick = m_counter.tick(isConnected());
    setLight(tick.light);
    if (tick.connect && !address.isEmpty())
        connectTo(address);
    if (tick.giveUp) {
        m_timer->stop();
        setNetworkMenuEnabled(true);
    }
    emit attemptDone();
}

void StationLink::cancelAttempt()
{
    m_replyWait->stop();
    m_attemptRunning = false;
}

void StationLink::connectTo(const QString &address)
{
    // A connect of an earlier attempt that has not come through yet gives way to this one.
    if (m_client->state() != QAbstractSocket::UnconnectedState)
        m_client->abort();
    m_client->connectToHost(address, m_stationPort);
}

void StationLink::NeuStarten1Click()
{
    setLight(Light::Grey);
    cancelAttempt();
    m_udp->close();
    closeConnection();
    m_counter.restart();
    startDiscovery();
}

void StationLink::tournamentClosed()
{
    cancelAttempt();
    closeConnection();
    m_timer->stop();
    setNetworkMenuEnabled(false);
    setLight(Light::Grey);
}

// ---- the connection ---------------------------------------------------------------------------

bool StationLink::isConnected() const
{
    return m_client->state() == QAbstractSocket::ConnectedState;
}

bool StationLink::isTransferring() const
{
    return m_transferRunning;
}

void StationLink::closeConnection()
{
    if (isConnected()) {
        // Group records already here are stored, and records already sent (a reset record
        // just before the settings close the connection) are handed to the network first.
        ClientRead();
        m_client->flush();
    }
    m_client->abort();
    m_stream.clear();
}

void StationLink::ClientConnect()
{
    setLight(Light::Green);
    setNetworkMenuEnabled(true);
    m_stream.clear();
    if (!m_file) {
        closeConnection();
        return;
    }
    TournamentSettings settings;
    QList<Archer> archers;
    try {
        settings = m_file->settings();
        archers = m_file->archers(ArcherOrder::ByGruppe);
    } catch (const StoreError &e) {
        emit storeFailed(e.message());
        return;
    }
    // A range of 0 to 0 would make a progress bar a busy indicator.
    m_progressMaximum = qMax(1, int(archers.size()));
    setProgress(0);
    // The group board cannot open and the tournament cannot be closed while the list goes out.
    m_transferRunning = true;
    emit transferRunningChanged(true);
    m_transfer->start(StationRecord::header(settings.name, settings.anzZiele), std::move(archers));
}

void StationLink::transferEnded(bool complete)
{
    m_transferRunning = false;
    emit transferRunningChanged(false);
    emit transferDone(complete);
}

void StationLink::ClientDisconnect()
{
    m_transfer->cancel();
    m_stream.clear();
    setProgress(0);
}

void StationLink::ClientError()
{
    // Network errors show only in the light; a record being sent is sent again, and a
    // transfer on a connection that is gone ends here.
    m_sendOk = false;
    m_transfer->sendFailed();
    if (!isConnected())
        m_transfer->cancel();
}

void StationLink::ClientRead()
{
    const QList<StationRecord> records = m_stream.feed(m_client->readAll());
    if (records.isEmpty() || !m_file)
        return;
    // The group records of one read are stored in one transaction: a burst of them costs one
    // wait for the disk instead of one per record, and the board is redrawn once.
    QList<ArcherId> changed;
    try {
        m_file->db().transaction([&] {
            for (const StationRecord &record : records) {
                const ManagerAction action = managerRule(record);
                if (action.kind != ManagerAction::Kind::SetGroup || !isStorableGroup(action.gruppe))
                    continue;
                if (m_file->setGruppe(action.id, action.gruppe))
                    changed.append(action.id);
            }
        });
    } catch (const StoreError &e) {
        // Nothing of this read was stored.
        emit storeFailed(e.message());
        return;
    }
    for (const ArcherId id : std::as_const(changed))
        m_transfer->archerChanged(id);
    if (!changed.isEmpty())
        emit groupsChanged();
}

// ---- single records ---------------------------------------------------------------------------

bool StationLink::sendRecord(const QByteArray &bytes, int attempts)
{
    for (int i = 0; i < attempts && isConnected(); ++i) {
        m_sendOk = true;
        if (m_client->write(bytes) == Wire::RecordSize && m_sendOk)
            return true;
    }
    return false;
}

bool StationLink::sendArcher(ArcherId id, const QString &name, int gruppe)
{
    if (!isConnected())
        return false;
    m_transfer->archerChanged(id);
    return sendRecord(StationRecord::archer(StationRecord::wireId(id), name, gruppe).encode(),
                      kArcherSendAttempts);
}

bool StationLink::sendDelete(ArcherId id)
{
    if (!isConnected())
        return false;
    m_transfer->archerChanged(id);
    return sendRecord(StationRecord::deleteRecord(StationRecord::wireId(id)).encode(), 1);
}

bool StationLink::sendArchers(const QList<Archer> &archers)
{
    if (!isConnected() || archers.isEmpty())
        return false;
    QByteArray burst;
    burst.reserve(archers.size() * Wire::RecordSize);
    for (const Archer &a : archers) {
        // A transfer under way reads these archers anew when it comes to them.
        m_transfer->archerChanged(a.id);
        burst += StationRecord::archerForTransfer(StationRecord::wireId(a.id), a.name, a.anwTage,
                                                  a.gruppe)
                     .encode();
    }
    m_sendOk = true;
    return m_client->write(burst) == burst.size() && m_sendOk;
}

bool StationLink::sendReset(const QString &tournamentName)
{
    return isConnected() && sendRecord(StationRecord::reset(tournamentName).encode(), 1);
}
