#pragma once

#include "shared/WireConstants.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The one record of the manager–station link, 520 bytes on the wire:
//   0  Command  short string (length byte, up to 255 Windows-1252 bytes, zero fill)
//   256 Id      signed 32-bit little-endian
//   260 Text    short string like Command
//   516 Value   signed 32-bit little-endian
// The named constructors are the only way the programs build records, so every sender follows
// the same rules for its kind.
struct StationRecord {
    QString command;
    qint32 id = 0;
    QString text;
    qint32 value = 0;

    // First record of every connection: the tournament name and its number of groups.
    static StationRecord header(const QString &tournamentName, qint32 anzZiele);
    // An archer in the transfer that follows the header: the name carries the day mark " (1)" or
    // " (2)"; an archer who comes on both days (AnwTage 12) is sent by name alone.
    static StationRecord archerForTransfer(qint32 id, const QString &name, int anwTage,
                                           std::optional<int> gruppe);
    // An archer saved at the registration desk or dropped on the manager's board: bare name.
    static StationRecord archer(qint32 id, const QString &name, std::optional<int> gruppe);
    static StationRecord deleteRecord(qint32 id);
    // Sent when the settings are saved as defaults: empties the station.
    static StationRecord reset(const QString &tournamentName);
    // A move on the station's board, sent back to the manager.
    static StationRecord group(qint32 id, const QString &name, std::optional<int> gruppe);

    // An archer's number as the wire carries it. A number that does not fit becomes one that
    // every station drops (above its highest, 32000) instead of wrapping onto another archer's.
    static qint32 wireId(qint64 archerId);

    QByteArray encode() const;
    // Writes exactly Wire::RecordSize bytes to `out`.
    void encodeInto(char *out) const;
    // Reads exactly Wire::RecordSize bytes; every byte sequence is a valid record.
    static StationRecord decode(const char *bytes);

    friend bool operator==(const StationRecord &, const StationRecord &) = default;
};
