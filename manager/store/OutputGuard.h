#pragma once

#include <QString>

// An export or a print never writes over a database of the program: not over the tournament it
// reads (whatever path, link or second name leads there), not over that file's journal, and not
// over any other tournament or configuration file.
namespace OutputGuard {

// Why `output` must not be written while `tournament` is the tournament file read (empty when
// none is open), as one German sentence; the empty text when it may be written.
QString problem(const QString &output, const QString &tournament = {});

} // namespace OutputGuard
