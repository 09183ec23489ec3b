#pragma once

#include <QString>
#include <QVariantList>

// Which archers the results grid lists, and what its header says about it.
struct ResultsView {
    enum class Kind {
        Alle,       // every archer
        InGruppen,  // archers with a group
        OhnePunkte, // archers without points on a day of the tournament
        Gruppe      // the archers of one group
    };
    Kind kind = Kind::Alle;
    int gruppe = 0; // for Kind::Gruppe

    static ResultsView alle() { return {Kind::Alle, 0}; }
    static ResultsView inGruppen() { return {Kind::InGruppen, 0}; }
    static ResultsView ohnePunkte() { return {Kind::OhnePunkte, 0}; }
    static ResultsView ofGruppe(int n) { return {Kind::Gruppe, n}; }

    bool operator==(const ResultsView &) const = default;

    // "Ergebnisse (Alle)", "Ergebnisse (Gruppe 3)" …
    QString headerText() const;

    // The condition on Schütze, with its values bound; an empty text lists every archer.
    // `dauer` decides whether day 2 counts for "without points".
    struct Condition {
        QString sql;
        QVariantList values;
    };
    Condition condition(int dauer) const;
};
