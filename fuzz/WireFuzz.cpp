// Feeds arbitrary bytes to the station link as a peer could send them: the stream reader cuts
// them into records in pieces of changing size, and each record goes through the receiving rules
// of both programs. Whatever the input, nothing may crash, the reader may hold no more than one
// unfinished record, and every record must encode back to the bytes it came from.

#include "shared/Discovery.h"
#include "shared/ReceivingRules.h"
#include "shared/RecordStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "wire fuzz: %s\n", what);
        std::abort();
    }
}

// The bytes that carry meaning: both length bytes with their characters, Id and Value.
bool sameMeaning(const char *a, const char *b)
{
    const auto stringEqual = [&](int offset) {
        return std::memcmp(a + offset, b + offset, 1 + static_cast<unsigned char>(a[offset])) == 0;
    };
    return stringEqual(0) && stringEqual(260) && std::memcmp(a + 256, b + 256, 4) == 0 &&
           std::memcmp(a + 516, b + 516, 4) == 0;
}

void checkRecord(const StationRecord &record, const char *original)
{
    const QByteArray again = record.encode();
    check(again.size() == Wire::RecordSize, "encoded size");
    check(sameMeaning(again.constData(), original), "record does not encode back");

    const StationAction station = stationRule(record);
    switch (station.kind) {
    case StationAction::Kind::StoreArcher:
        check(station.name.size() <= StationNameWidth, "stored name too long");
        check(station.id >= 0 && station.id <= StationMaxId, "stored Id out of range");
        break;
    case StationAction::Kind::Rebuild:
        check(record.id < 0, "rebuild without negative Id");
        break;
    case StationAction::Kind::Relay:
        check(record.command == Wire::CommandGruppe, "relay of another command");
        break;
    default:
        break;
    }
    const ManagerAction manager = managerRule(record);
    check(manager.kind == ManagerAction::Kind::Ignore || record.command == Wire::CommandGruppe,
          "manager acts on another command");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is split into reads.
    const unsigned seed = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype total = qsizetype(size - 1);

    RecordStream reader;
    qsizetype fed = 0;
    qsizetype handedOut = 0;
    for (unsigned read = 0; fed < total; ++read) {
        const qsizetype piece =
            std::min<qsizetype>(total - fed, 1 + (seed * 131 + read * read * 37) % 1100);
        const QList<StationRecord> records = reader.feed(QByteArrayView(bytes + fed, piece));
        fed += piece;
        for (const StationRecord &record : records) {
            checkRecord(record, bytes + handedOut * Wire::RecordSize);
            ++handedOut;
        }
        check(reader.pending() < Wire::RecordSize, "reader holds a whole record");
        check(handedOut == fed / Wire::RecordSize, "records held back or handed out early");
    }

    // The same bytes as a discovery reply: either nothing or an address that reads back.
    const QString address = Discovery::readReply(QByteArrayView(bytes, total));
    check(address.isEmpty() || Discovery::readReply(address.toLatin1()) == address,
          "reply address does not read back");

    // The same bytes as a text typed by a user: the record keeps at most 255 characters and
    // decodes to a text that encodes to the same bytes.
    const qsizetype length = std::min<qsizetype>(total / 2, 600);
    QString text(length, Qt::Uninitialized);
    std::memcpy(text.data(), bytes, size_t(length) * 2); // the input need not be aligned
    const QByteArray encoded = StationRecord::archer(1, text, 1).encode();
    const StationRecord decoded = StationRecord::decode(encoded.constData());
    check(decoded.text.size() <= 255, "text longer than 255");
    check(decoded.encode() == encoded, "text does not encode back");
    return 0;
}
