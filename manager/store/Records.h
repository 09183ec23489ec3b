#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// An archer's number (Schütze.ID). Read and kept with 64 bits as the file stores it: a file
// written by another program may hold numbers beyond 32 bits, which must not fold onto each
// other.
using ArcherId = qint64;

// The settings row of a tournament (table Turnier) and the defaults (table Einstellungen) share
// their columns.
struct TournamentSettings {
    QString name;
    QString veranstalter;
    int dauer = 1;
    QStringList klassen;
    QStringList bogen;
    int anzZiele = 0;
    QStringList ziele;
};

// One row of Schütze.
struct Archer {
    ArcherId id = 0;
    QString name;
    QString verein;
    QString klasse;
    QString bogen;
    int anwTage = 0;
    std::optional<int> gruppe; // empty = no group; 0 is kept as 0
    std::optional<int> platz;
    int punkte1 = 0;
    int punkte2 = 0;
    std::optional<int> punkteGes;
    qint64 kill = 0;
    qint64 koerper = 0;
    double wertung = 0.0;
    bool szDruck1 = false;
    bool szDruck2 = false;

    // The group number, 0 when the column is empty.
    int gruppeOrZero() const { return gruppe.value_or(0); }
};
// Lists of thousands of archers grow by moving their bytes, not by copying each archer.
Q_DECLARE_TYPEINFO(Archer, Q_RELOCATABLE_TYPE);

// One row of Punkte: an archer's points on one target. A day without a value stays empty.
struct TargetPoints {
    qint64 rowId = 0; // the row's own key: an archer's rows share his ID
    ArcherId id = 0;
    int nr = 0;
    std::optional<int> tag1;
    std::optional<int> tag2;

    bool operator==(const TargetPoints &) const = default;
};

// One row of Pool.
struct PoolEntry {
    QString name;
    QString verein;
    QString klasse;
    QString bogen;
};

// Window size of one window in cfg.
struct WindowGeometry {
    std::optional<int> width;
    std::optional<int> height;
    int state = 0; // 0 normal, 1 minimised, 2 maximised
};
