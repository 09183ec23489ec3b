#pragma once

#include <QString>

// Where tournament files and the configuration database live.
struct Folders {
    QString program; // the running program's folder, with a trailing separator
    QString data;    // tournament files; where the open and save dialogs start
    QString config;  // holds "Korvane.cfg"

    // Pure rule: a program folder of fewer than 4 characters (the root of a drive, such as a
    // memory stick) keeps its data beside the program; any deeper folder uses the user's own
    // documents and configuration folders. Paths come back with a trailing "/".
    static Folders resolve(const QString &programFolder, const QString &documentsFolder,
                           const QString &userConfigFolder);

    // Resolves for the running program and creates the folders that are missing.
    static Folders forThisProgram();
    bool createMissing() const;
};

// Copies Src to Dst, replacing Dst; true on success.
bool FileCopy(const QString &src, const QString &dst);
