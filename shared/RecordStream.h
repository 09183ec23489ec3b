#pragma once

#include "shared/StationRecord.h"

#include <QByteArrayView>
#include <QList>
#include <array>

// Cuts the byte stream of one connection into records. Bytes arrive in any split (one at a
// time, a record across two reads, many records in one read); every call hands out all records
// that are whole by now, in order, and keeps only the start of the next one (fewer than
// Wire::RecordSize bytes), so a hostile peer cannot make it grow.
//
// Feed it everything the socket has on each readyRead: Qt signals only when new bytes arrive,
// so records left in the socket's buffer would wait until the peer sends again.
class RecordStream {
public:
    QList<StationRecord> feed(QByteArrayView bytes);

    // Bytes of an unfinished record (0 to Wire::RecordSize - 1).
    qsizetype pending() const { return m_pending; }
    // Forget an unfinished record, e.g. when the connection is reopened.
    void clear() { m_pending = 0; }

private:
    std::array<char, Wire::RecordSize> m_partial{};
    qsizetype m_pending = 0;
};
