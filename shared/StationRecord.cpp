/*
 * Builds the records of the link and converts them to and from their fixed 520-byte form. The
 * named constructors fill in the four fields for one kind of record each; encodeInto writes the
 * fields at the offsets below and decode reads them from the same offsets, so both directions
 * share one layout.
 */
#include "shared/StationRecord.h"

#include "shared/Windows1252.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

constexpr int CommandOffset = 0;
constexpr int IdOffset = 256;
constexpr int TextOffset = 260;
constexpr int ValueOffset = 516;
constexpr int ShortStringSize = 256;
constexpr int ShortStringMax = ShortStringSize - 1;

// Value is the last field: 516 + 4 = 520. An offset moved without the record size stops the build.
static_assert(ValueOffset + 4 == Wire::RecordSize);

void putShortString(const QString &text, char *field)
{
    // The encoder stops at 255 bytes and returns its count, so the count fits the length byte and
    // a longer text is cut instead of running into the next field.
    field[0] = char(Windows1252::encode(text, field + 1, ShortStringMax));
}

QString shortString(const char *field)
{
    // Read as unsigned, because a length of 200 in a signed char would be -56. Even 255 ends on
    // the field's last byte.
    const auto length = static_cast<unsigned char>(field[0]);
    return Windows1252::toUnicode(QByteArrayView(field + 1, length));
}

} // namespace

StationRecord StationRecord::header(const QString &tournamentName, qint32 anzZiele)
{
    return {Wire::CommandAnmeldung, -1, tournamentName, anzZiele};
}

StationRecord StationRecord::archerForTransfer(qint32 id, const QString &name, int anwTage,
                                               std::optional<int> gruppe)
{
    constexpr int BothDays = 12;
    const QString text = anwTage == BothDays ? name : name + QStringLiteral(" (%1)").arg(anwTage);
    return archer(id, text, gruppe);
}

StationRecord StationRecord::archer(qint32 id, const QString &name, std::optional<int> gruppe)
{
    // No group travels as 0, which stationRule turns back into no group.
    return {Wire::CommandAnmeldung, id, name, gruppe.value_or(0)};
}

StationRecord StationRecord::deleteRecord(qint32 id)
{
    return {Wire::CommandAnmeldung, id, Wire::DeleteText, -1};
}

StationRecord StationRecord::reset(const QString &tournamentName)
{
    return {Wire::CommandKorvane, -1, tournamentName, 0};
}

StationRecord StationRecord::group(qint32 id, const QString &name, std::optional<int> gruppe)
{
    return {Wire::CommandGruppe, id, name, gruppe.value_or(0)};
}

qint32 StationRecord::wireId(qint64 archerId)
{
    constexpr qint64 Highest = std::numeric_limits<qint32>::max();
    // Compared in 64 bits before narrowing: 4294967297 would otherwise arrive as archer 1.
    return archerId >= 0 && archerId <= Highest ? qint32(archerId) : qint32(Highest);
}

QByteArray StationRecord::encode() const
{
    QByteArray bytes(Wire::RecordSize, Qt::Uninitialized);
    encodeInto(bytes.data());
    return bytes;
}

void StationRecord::encodeInto(char *out) const
{
    // putShortString writes only the bytes in use, and encode passes uninitialized memory, so the
    // rest must be zeroed first.
    std::memset(out, 0, Wire::RecordSize);
    putShortString(command, out + CommandOffset);
    qToLittleEndian(id, out + IdOffset);
    putShortString(text, out + TextOffset);
    qToLittleEndian(value, out + ValueOffset);
}

StationRecord StationRecord::decode(const char *bytes)
{
    return {shortString(bytes + CommandOffset), qFromLittleEndian<qint32>(bytes + IdOffset),
            shortString(bytes + TextOffset), qFromLittleEndian<qint32>(bytes + ValueOffset)};
}
