/*
 * Decides in which list of the board an archer is shown and translates between groups and list
 * names. listName and listGroup are each other's reverse, so a change to the "G" prefix must be
 * made in both.
 */
#include "manager/core/groups/GroupPlacement.h"

#include "manager/store/TournamentFile.h"

#include <QSqlQuery>

namespace GroupPlacement {

QList<BoardArcher> boardArchers(TournamentFile &file)
{
    // Only three columns: the board is rebuilt after every group record from the station.
    QSqlQuery q = file.db().exec(
        QStringLiteral("SELECT \"ID\", \"Name\", \"Gruppe\" FROM \"Schütze\" ORDER BY rowid"));
    QList<BoardArcher> archers;
    while (q.next()) {
        BoardArcher a;
        a.id = q.value(0).toLongLong();
        a.name = q.value(1).toString();
        // toInt would turn a NULL into 0; the check keeps "no group stored" apart from a stored 0.
        if (!q.value(2).isNull())
            a.gruppe = q.value(2).toInt();
        archers << a;
    }
    return archers;
}

std::optional<int> placedGroup(std::optional<int> gruppe, int groups)
{
    if (gruppe && *gruppe >= 1 && *gruppe <= groups)
        return gruppe;
    return std::nullopt;
}

QString listName(std::optional<int> group)
{
    return group ? QStringLiteral("G%1").arg(*group) : QStringLiteral("G");
}

std::optional<int> listGroup(const QString &name)
{
    QString number = name;
    if (number.startsWith(QLatin1Char('G'), Qt::CaseInsensitive))
        number.remove(0, 1);
    bool ok = false;
    // "G12", "g12" and "12" all give 12; "G", "G0" and "Gx" give none. There is no upper limit
    // here, as that check belongs to placedGroup.
    const int group = number.toInt(&ok);
    if (!ok || group < 1)
        return std::nullopt;
    return group;
}

QString noGroupCaption(int withoutGroup, int total)
{
    return QStringLiteral("Ohne Gruppe (%1 / %2)").arg(withoutGroup).arg(total);
}

} // namespace GroupPlacement
