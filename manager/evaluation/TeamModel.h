#pragma once

#include "manager/core/evaluation/TeamRanking.h"

#include <QAbstractTableModel>
#include <QList>

// The evaluation grid's rows while it shows the teams: one row per team with its place, club,
// bow, total, kills and members, in the shared grid look. Nothing in it can be edited.
class TeamModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        PlatzColumn,
        VereinColumn,
        BogenColumn,
        PunkteColumn,
        KillColumn,
        MitgliederColumn,
        ColumnCount
    };

    explicit TeamModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setTeams(QList<TeamRanking::Team> teams);
    const QList<TeamRanking::Team> &teams() const { return m_teams; }

    // Widths of the grid's columns in pixels (0: as the view sizes it).
    static int width(int column);

private:
    QList<TeamRanking::Team> m_teams;
};
