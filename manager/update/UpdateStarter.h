#pragma once

#include <QString>

// Hands a verified setup file to the system's installer. Behind this interface so that tests
// record the call instead of installing anything.
class UpdateStarter {
public:
    virtual ~UpdateStarter() = default;
    // Starts the installer with administrator rights and returns at once: "" when it was
    // started, else the reason as a German sentence.
    virtual QString start(const QString &setupFile) = 0;

    // The setup file's name on the update server and on disk, after the platform's installer:
    // "KorvaneSetup.exe" on Windows, "KorvaneSetup.deb" elsewhere.
    static QString setupFileName();
};

// The real one: the shell with the verb "runas" on Windows; pkexec and the package tool on
// Linux.
class SystemUpdateStarter final : public UpdateStarter {
public:
    QString start(const QString &setupFile) override;
};
