#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The one description of the three databases: the tournament file, the configuration database
// and the group station's table. Templates, checks and width cuts are all derived from it.
namespace Schema {

enum class Type { Text, Word, Int, Int64, Float, Bool, Memo, AutoInc };

struct Column {
    QString name;
    Type type;
    int width = 0; // characters, for Text only
};

struct IndexColumn {
    QString column;
    bool descending = false;
};

struct Index {
    QString name; // the stored SQLite name (unique per database)
    QList<IndexColumn> columns;
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<Index> indexes;

    const Column *column(const QString &name) const;
};

enum class Kind { Tournament, Config, Station };

const QList<Table> &tables(Kind kind);
const Table &table(Kind kind, const QString &name);

// The tables and columns that every file of this kind must have.
QStringList requiredTables(Kind kind);

// Creates every table and index of the kind in an empty database.
void create(QSqlDatabase &db, Kind kind);

// A text cut to the width its column allows (unchanged for memos and non-text columns).
QString cut(const Column &column, const QString &text);

// The index of Schütze added to a tournament file when it is opened.
inline const QString kSchonerIndex = QStringLiteral("BySchoner");
// Part names of indexes that clash inside one SQLite file, mapped to their stored names.
QString storedIndexName(const QString &table, const QString &indexName);

} // namespace Schema
