#pragma once

#include "manager/core/cards/CardExport.h"
#include "manager/core/demo/DemoTournament.h"
#include "manager/core/evaluation/ListExport.h"
#include "manager/core/groups/GroupForming.h"

#include <QString>
#include <QStringList>
#include <optional>

// The manager's command line: `Korvane [FILE.tm3]` opens a tournament at start; the options run
// an export without a window and end the program.
namespace CommandLine {

struct Parsed {
    enum class Mode {
        Window,
        Demo,
        PrintCards,
        PrintList,
        ExportResults,
        Serve,
        MakeGroups,
        Help,
        Version,
        Error
    };
    Mode mode = Mode::Window;
    // Window: the tournament to open; Demo: where to write it; ExportResults, Serve: read
    QString file;
    std::optional<quint16> port;                 // Serve: --port (0 = any free port)
    quint32 seed = DemoTournament::kDefaultSeed; // Demo
    CardExport::Options cards;                   // PrintCards
    ListExport::Options list;                    // PrintList
    QString csv;        // ExportResults: the spreadsheet file written from `file`
    bool teams = false; // ExportResults: the teams instead of the archers
    int teamSize = TeamRanking::kDefaultSize;
    GroupForming::Options groups; // MakeGroups: the rules (`file` is the tournament)
    QString text;                 // Help: the help text; Error: one line saying what is wrong
};

Parsed parse(const QStringList &arguments);
// Whether the arguments ask for something that shows no window (an export, the help, a mistake
// in the arguments), so that no display is needed. Looked at before the application exists.
bool runsWithoutWindow(int argc, char **argv);

} // namespace CommandLine
