#include "shared/RecordStream.h"

#include <cstring>

QList<StationRecord> RecordStream::feed(QByteArrayView bytes)
{
    if (m_pending + bytes.size() < Wire::RecordSize) {
        // Still no whole record: the common case when a socket trickles.
        if (!bytes.isEmpty())
            std::memcpy(m_partial.data() + m_pending, bytes.data(), size_t(bytes.size()));
        m_pending += bytes.size();
        return {};
    }
    QList<StationRecord> records;
    records.reserve((m_pending + bytes.size()) / Wire::RecordSize);
    const char *data = bytes.data();
    qsizetype left = bytes.size();

    if (m_pending > 0) {
        // Enough bytes have come to finish the waiting record (see above).
        const qsizetype take = Wire::RecordSize - m_pending;
        std::memcpy(m_partial.data() + m_pending, data, size_t(take));
        data += take;
        left -= take;
        records.append(StationRecord::decode(m_partial.data()));
        m_pending = 0;
    }
    // Whole records are read straight from the caller's bytes, without a copy.
    for (; left >= Wire::RecordSize; data += Wire::RecordSize, left -= Wire::RecordSize)
        records.append(StationRecord::decode(data));
    if (left > 0)
        std::memcpy(m_partial.data(), data, size_t(left));
    m_pending = left;
    return records;
}
