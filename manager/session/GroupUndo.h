#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <optional>
#include <utility>

// The archers' groups as they were before "Gruppen bilden…" wrote new ones: one step back for
// "Rückgängig". The session keeps it while the tournament stays open, so that it outlives the
// group board's window.
class GroupUndo {
public:
    using Entry = std::pair<ArcherId, std::optional<int>>;

    void keep(QList<Entry> before) { m_before = std::move(before); }
    bool isEmpty() const { return m_before.isEmpty(); }
    const QList<Entry> &before() const { return m_before; }
    void clear() { m_before.clear(); }

private:
    QList<Entry> m_before;
};
