#pragma once

#include "manager/demo/DemoTournament.h"

#include <QString>
#include <QStringList>

// The manager's command line: a tournament file to open, or one of the options listed by --help.
struct CommandLine {
    enum class Mode {
        Window,  // the main window, opening `file` when it names an existing file
        Version, // print the program name and version
        Help,    // print the options
        Demo,    // write the demo tournament to `file` (or the default name) and open it
        Invalid, // `error` says what is wrong
    };

    Mode mode = Mode::Window;
    QString file;
    quint32 seed = DemoTournament::kDefaultSeed;
    QString error;

    static CommandLine parse(const QStringList &arguments);
    // The text of --help; needs the application object.
    static QString helpText();
    // Whether this run shows the main window (the others also run without a display).
    bool needsWindow() const;
};
