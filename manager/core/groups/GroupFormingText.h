#pragma once

#include "manager/core/groups/GroupForming.h"

#include <QString>
#include <QStringList>

// What "Gruppen bilden…" says about the groups it formed, in the dialog and on the command line.
namespace GroupFormingText {

// The quality in a few words, as a sentence without its full stop: "2 Vereinspaare, 1 Gruppe mit
// zwei Bogenklassen, Familie Huber geteilt", "Keine Vereinspaare, …".
QString quality(const GroupForming::Quality &quality, const GroupForming::Options &options);
// The head count of a group: "5 Schützen", in a two-day tournament "Tag 1: 5, Tag 2: 4".
QString heads(const GroupForming::Group &group, int days);
// The sizes of all groups: "28 Gruppen zu 4 bis 5 Schützen", in a two-day tournament
// "28 Gruppen, Tag 1: 4 bis 5, Tag 2: 3 bis 5 Schützen".
QString sizes(const GroupForming::Result &result);
// How many archers got a group: "112 behalten, 6 neu eingeteilt, 3 ohne Gruppe".
QString counts(const GroupForming::Result &result);
// Why an archer was left out: "kommt an keinem Tag", "Klasse „X“ unbekannt" …
QString skipReason(const GroupForming::Skipped &skipped,
                   const QList<GroupForming::Entrant> &entrants);
// "Gruppe 4 (Scheibe 4): 5 Schützen – Huber Anna, Maier Karl, …"
QString groupLine(const GroupForming::Group &group, const QList<GroupForming::Entrant> &entrants,
                  int days);
// The command line's report: one line per group, one per archer left out, and the summary.
QStringList report(const GroupForming::Result &result, const QList<GroupForming::Entrant> &entrants,
                   const GroupForming::Options &options);

} // namespace GroupFormingText
