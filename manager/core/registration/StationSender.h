#pragma once

#include "manager/store/Records.h"

#include <QString>

class StationLink;

// Where the desk's records for the group station go. The window talks to the main window's link
// through this, so that a test can stand in for a connected station.
class StationSender {
public:
    virtual ~StationSender() = default;
    virtual bool isConnected() const = 0;
    virtual void sendArcher(ArcherId id, const QString &name, int gruppe) = 0;
    virtual void sendDelete(ArcherId id) = 0;
};

// The real thing: the main window's station link.
class LinkSender : public StationSender {
public:
    explicit LinkSender(StationLink &link) : m_link(link) {}
    bool isConnected() const override;
    void sendArcher(ArcherId id, const QString &name, int gruppe) override;
    void sendDelete(ArcherId id) override;

private:
    StationLink &m_link;
};
