/*
 * Answers a header's role queries from a column's description and the flags the caller passes, so
 * that a grid's model can hand such queries on.
 */
#include "manager/ui/GridColumns.h"

#include <QColor>
#include <QFont>

namespace {
const QColor kSortTitle(0x00, 0x00, 0xFF);
} // namespace

int GridColumn::alignment() const
{
    return centred ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
}

QVariant GridHeader::data(const GridColumn &column, int role, bool sorted, bool bold) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(column.title);
    case Qt::FontRole: {
        QFont f;
        // Without a family the default QFont stands, and pixelSize is not read.
        if (family) {
            f = QFont(QString::fromLatin1(family));
            f.setPixelSize(pixelSize);
        }
        f.setItalic(true);
        f.setBold(bold || (marksOrder && sorted));
        return f;
    }
    case Qt::ForegroundRole:
        // An empty QVariant leaves the title's colour to the view.
        if (!marksOrder)
            return {};
        return sorted ? kSortTitle : QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return column.alignment();
    }
    return {};
}
