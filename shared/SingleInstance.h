#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One running instance per user and computer. A lock file in the user's runtime folder stands in
// for a system-wide named mutex; a killed program leaves a stale lock that the next start takes
// over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();

    // True when this process now holds the instance; false when another one runs.
    bool acquire();
    bool isHeld() const { return m_held; }
    QString lockPath() const;
    // Where the locks live: the user's runtime folder (XDG_RUNTIME_DIR, else /run/user/<uid>),
    // else the cache folder in the user's home; never the temporary folder.
    static QString lockFolder();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
