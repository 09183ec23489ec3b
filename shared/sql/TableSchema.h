#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// How a program describes the tables of its SQLite files, once: templates, checks and the
// cutting of texts to their widths are derived from the description.
namespace TableSchema {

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

// Builders for the descriptions.
Column text(const char *name, int width);
Column column(const char *name, Type type);
IndexColumn ascending(const char *column);
IndexColumn descending(const char *column);
Index index(const char *name, std::initializer_list<IndexColumn> columns);

// Creates every table and index in an empty database. Throws StoreError.
void create(QSqlDatabase &db, const QList<Table> &tables);

// Writes a template file at `path` holding `tables` and no rows, replacing an older one; false
// (with the reason on stderr) when it cannot.
bool writeTemplate(const QString &path, const QList<Table> &tables);

// A text cut to the width its column allows (unchanged for memos and non-text columns).
QString cut(const Column &column, const QString &text);

} // namespace TableSchema
