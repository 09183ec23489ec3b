#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One running instance per user and computer. A lock file in the temporary folder stands in for
// a system-wide named mutex; a killed program leaves a stale lock that the next start takes over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();

    // True when this process now holds the instance; false when another one runs.
    bool acquire();
    bool isHeld() const { return m_held; }
    QString lockPath() const;

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
