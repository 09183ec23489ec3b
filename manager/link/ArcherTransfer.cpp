#include "manager/link/ArcherTransfer.h"

#include "shared/WireConstants.h"

#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Records waiting in the socket's own buffer before the transfer lets it drain: enough to keep
// the network busy, few enough that a lost connection costs nothing and the window never
// waits on a long write.
constexpr qint64 kQueuedBytes = 32 * Wire::RecordSize;
} // namespace

ArcherTransfer::ArcherTransfer(QTcpSocket *socket, Reread reread, QObject *parent)
    : QObject(parent), m_socket(socket), m_reread(std::move(reread))
{
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_running)
            pump();
    });
}

void ArcherTransfer::start(const StationRecord &header, QList<Archer> archers)
{
    m_archers = std::move(archers);
    m_changed.clear();
    m_next = 0;
    m_running = true;
    m_socket->write(header.encode());
    pump();
}

void ArcherTransfer::archerChanged(ArcherId id)
{
    if (m_running)
        m_changed.insert(id);
}

void ArcherTransfer::cancel()
{
    if (m_running)
        finish(false);
}

void ArcherTransfer::pump()
{
    // A message box about a failed read lets events run; they must not start a second walk.
    if (m_pumping)
        return;
    const QScopedValueRollback pumping(m_pumping, true);
    m_retryQueued = false;
    while (m_running) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            finish(false);
            return;
        }
        if (m_next >= m_archers.size()) {
            finish(true);
            return;
        }
        if (m_socket->bytesToWrite() >= kQueuedBytes)
            return; // bytesWritten brings us back
        Archer &archer = m_archers[m_next];
        if (m_changed.remove(archer.id)) {
            const std::optional<Archer> now = m_reread(archer.id);
            if (!m_running)
                return; // the connection ended while the row was read
            if (!now) {
                ++m_next;
                continue;
            }
            archer = *now;
        }
        emit progress(int(m_next + 1));
        m_sendOk = true;
        const QByteArray bytes =
            StationRecord::archerForTransfer(StationRecord::wireId(archer.id), archer.name,
                                             archer.anwTage, archer.gruppe)
                .encode();
        if (m_socket->write(bytes) != Wire::RecordSize || !m_sendOk) {
            retryLater();
            return;
        }
        ++m_next;
    }
}

void ArcherTransfer::retryLater()
{
    // The same record again once pending events have run; a lost connection ends it there.
    if (m_retryQueued)
        return;
    m_retryQueued = true;
    QTimer::singleShot(0, this, &ArcherTransfer::pump);
}

void ArcherTransfer::finish(bool complete)
{
    m_running = false;
    m_archers.clear();
    m_changed.clear();
    emit finished(complete);
}
