/*
 * Turns the chosen view into the grid's header text and into an SQL condition. condition() gives
 * only what follows WHERE, with one `?` for each entry of `values`, in the same order;
 * ResultsStore::rows() adds the WHERE.
 */
#include "manager/core/results/ResultsView.h"

QString ResultsView::headerText() const
{
    QString view;
    switch (kind) {
    case Kind::Alle:
        view = QStringLiteral("Alle");
        break;
    case Kind::InGruppen:
        view = QStringLiteral("Alle in Gruppen eingeteilte Schützen");
        break;
    case Kind::OhnePunkte:
        view = QStringLiteral("Nur Schützen ohne Punkte");
        break;
    case Kind::Gruppe:
        view = QStringLiteral("Gruppe %1").arg(gruppe);
        break;
    }
    return QStringLiteral("Ergebnisse (%1)").arg(view);
}

ResultsView::Condition ResultsView::condition(int dauer) const
{
    // An empty group and group 0 both mean "in no group"; a day without a value has no points.
    switch (kind) {
    case Kind::Alle:
        return {};
    case Kind::InGruppen:
        return {QStringLiteral("\"Gruppe\" IS NOT NULL AND \"Gruppe\" <> 0"), {}};
    case Kind::OhnePunkte:
        // A one-day tournament tests Punkte1 only. Otherwise one day below 1 is enough: 250 and an
        // empty day 2 give 250 < 1 or 0 < 1, so the archer is listed.
        if (dauer == 1)
            return {QStringLiteral("coalesce(\"Punkte1\", 0) < ?"), {1}};
        return {QStringLiteral("(coalesce(\"Punkte1\", 0) < ? OR coalesce(\"Punkte2\", 0) < ?)"),
                {1, 1}};
    case Kind::Gruppe:
        return {QStringLiteral("\"Gruppe\" = ?"), {gruppe}};
    }
    return {};
}
