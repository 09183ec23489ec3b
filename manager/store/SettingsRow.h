#pragma once

#include "manager/store/Records.h"

#include <QVariantMap>

class Database;

// Turnier and Einstellungen share their columns; both are single-row tables.
namespace SettingsRow {
// The first row of `table`, or default settings when the table is empty.
TournamentSettings read(Database &db, const QString &table);
// Writes the row (adding it when the table is empty); `withName` false leaves Name alone.
void write(Database &db, const QString &table, const TournamentSettings &s, bool withName);
} // namespace SettingsRow
