#pragma once

#include <QString>
#include <QStringList>

// Network namespaces: NAME-a (10.77.0.1) and NAME-b (10.77.0.2), joined by a veth pair.
namespace Netns {
// Empty when namespaces can be made here, else why not.
QString unavailableBecause();
bool up(const QString &name);
// After up(): host a's pair interface keeps 10.77.0.1 but loses its link (a pulled cable), and
// host a gets a second interface, up and running, with 10.77.0.3.
bool withoutCarrier(const QString &name);
void down(const QString &name);

// Moves the calling thread into a namespace until destroyed. Sockets made meanwhile belong to
// that namespace for good.
class Enter {
public:
    explicit Enter(const QString &namespaceName);
    ~Enter();
    Enter(const Enter &) = delete;
    Enter &operator=(const Enter &) = delete;
    bool ok() const { return m_ok; }

private:
    int m_home = -1;
    bool m_ok = false;
};

// Runs a program inside a namespace (`ip netns exec`).
QStringList execArguments(const QString &namespaceName, const QString &program,
                          const QStringList &arguments = {});
} // namespace Netns
