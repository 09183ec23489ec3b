#pragma once

#include "shared/sql/TableSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The one description of the manager's two databases: the tournament file and the configuration
// database. Templates, checks and width cuts are all derived from it.
namespace Schema {

using Type = TableSchema::Type;
using Column = TableSchema::Column;
using IndexColumn = TableSchema::IndexColumn;
using Index = TableSchema::Index;
using Table = TableSchema::Table;

enum class Kind { Tournament, Config };

const QList<Table> &tables(Kind kind);
const Table &table(Kind kind, const QString &name);

// The tables and columns that every file of this kind must have.
QStringList requiredTables(Kind kind);

// Creates every table and index of the kind in an empty database.
void create(QSqlDatabase &db, Kind kind);

// A text cut to the width its column allows (unchanged for memos and non-text columns).
inline QString cut(const Column &column, const QString &text)
{
    return TableSchema::cut(column, text);
}

// The index of Schütze added to a tournament file when it is opened.
inline const QString kSchonerIndex = QStringLiteral("BySchoner");
// Part names of indexes that clash inside one SQLite file, mapped to their stored names.
QString storedIndexName(const QString &table, const QString &indexName);

} // namespace Schema
