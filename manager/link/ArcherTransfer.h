#pragma once

#include "manager/store/Records.h"
#include "shared/StationRecord.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class QTcpSocket;

// What a new connection gets: the header record, then one archer record per archer. It runs
// beside the event loop instead of in a loop of its own: it writes a few records, returns, and
// goes on when the socket has handed them to the network, so the window stays responsive, the
// socket's buffer stays small and the station's group records are read in between.
//
// It walks the list it was started with, so group records stored meanwhile cannot disturb its
// order. An archer about whom a single record went out meanwhile (a registration save, a drop on
// the board, a delete) is read anew when his turn comes, so the transfer never overwrites the
// newer record with an older state; one who is gone by then is skipped.
class ArcherTransfer : public QObject {
    Q_OBJECT
public:
    // The archer's current row, or nothing when he no longer exists.
    using Reread = std::function<std::optional<Archer>(ArcherId id)>;

    ArcherTransfer(QTcpSocket *socket, Reread reread, QObject *parent = nullptr);

    // Sends the header record (once, unchecked) and starts on `archers`, in their order.
    void start(const StationRecord &header, QList<Archer> archers);
    bool isRunning() const { return m_running; }
    // A single record about this archer went out while the transfer runs.
    void archerChanged(ArcherId id);
    // The socket reported an error: the record being written is sent again.
    void sendFailed() { m_sendOk = false; }
    // Ends the transfer at once (the connection is gone). Emits finished(false) if it ran.
    void cancel();

signals:
    // The position of the archer now being sent, 1 for the first.
    void progress(int position);
    // Every archer went out (true), or the connection ended first (false).
    void finished(bool complete);

private:
    void pump();
    void retryLater();
    void finish(bool complete);

    QTcpSocket *m_socket;
    Reread m_reread;
    QList<Archer> m_archers;
    QSet<ArcherId> m_changed;
    qsizetype m_next = 0;
    bool m_running = false;
    bool m_sendOk = true;
    bool m_retryQueued = false;
    bool m_pumping = false;
};
