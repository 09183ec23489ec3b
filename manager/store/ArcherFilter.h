#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A condition on one column of Schütze. The value is always bound, never pasted into SQL, so a
// class named `Herren "A"` is just a value.
struct ArcherCondition {
    enum class Op { Equal, NotEqual, Greater, Less };

    QString column;
    Op op = Op::Equal;
    QVariant value;

    bool operator==(const ArcherCondition &) const = default;
};

// Every condition must hold; an empty filter lets every archer through.
using ArcherFilter = QList<ArcherCondition>;

namespace ArcherFilters {
// " WHERE …" with one placeholder per condition (empty for no conditions); the values are
// appended to `binds`. A column that Schütze does not have is a programming error and throws.
QString whereClause(const ArcherFilter &filter, QVariantList &binds);
} // namespace ArcherFilters
