#pragma once

#include "shared/sql/TableSchema.h"

// The station's one table, "Schütze": the archers the manager sent and their groups. Its
// template "Gruppeneinteilung.abs" is written from this description at build time.
namespace StationSchema {
const QList<TableSchema::Table> &tables();
} // namespace StationSchema
