#include "shared/ReceivingRules.h"

#include "shared/TextCut.h"

namespace {

// An archer may be called "Delete", and the station sends group records carrying the stored
// name; only the Value -1 that a delete record always has tells a delete apart from those.
bool isDeleteRecord(const StationRecord &record)
{
    return record.text == Wire::DeleteText && record.value == -1;
}

} // namespace

StationAction stationRule(const StationRecord &record)
{
    using Kind = StationAction::Kind;
    if (isDeleteRecord(record)) {
        if (record.command == Wire::CommandAnmeldung)
            return {.kind = Kind::DeleteArcher, .id = record.id};
        return {.kind = Kind::Redraw};
    }
    if (record.id < 0) {
        return {.kind = Kind::Rebuild,
                .groupCount = quint16(quint32(record.value) & 0xFFFFu),
                .title = QStringLiteral("Gruppeneinteilung [") + record.text + u']'};
    }
    if (record.command == Wire::CommandGruppe)
        return {.kind = Kind::Relay};
    if (record.id > StationMaxId)
        return {.kind = Kind::Drop};
    return {.kind = Kind::StoreArcher,
            .id = record.id,
            .name = TextCut::left(record.text, StationNameWidth),
            .gruppe = record.value == 0 ? std::nullopt : std::optional<int>(record.value)};
}

ManagerAction managerRule(const StationRecord &record)
{
    if (record.command != Wire::CommandGruppe)
        return {};
    return {.kind = ManagerAction::Kind::SetGroup, .id = record.id, .gruppe = record.value};
}
