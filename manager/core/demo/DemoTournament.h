#pragma once

#include "manager/store/Records.h"

#include <QList>
#include <QString>

// A realistic tournament to try the program with: two days, 28 targets, about 120 archers of a
// dozen clubs in their groups, the first day's points partly entered. The same seed always
// gives the same tournament.
namespace DemoTournament {

inline constexpr quint32 kDefaultSeed = 1;
inline const QString kFileName = QStringLiteral("Demo-Turnier.tm3");

struct DemoArcher {
    Archer archer;           // ID left to the file
    QList<int> targetPoints; // day 1, target by target; empty when typed as a day total
};

struct Demo {
    TournamentSettings settings;
    QList<DemoArcher> archers;
};

Demo generate(quint32 seed);

// Makes `path` from the template and writes the demo into it, replacing what `path` held. The
// file is built under another name and moved into place when complete. Throws StoreError.
void write(const QString &templatePath, const QString &path, quint32 seed);

} // namespace DemoTournament
