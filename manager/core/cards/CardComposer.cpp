/*
 * Fills one card template from an archer's record and the tournament settings. Each call
 * overwrites the texts and rebuilds the target rows, so one template can serve archer after
 * archer.
 */
#include "manager/core/cards/CardComposer.h"

namespace CardComposer {

QString nameLine(const Archer &archer)
{
    return archer.name + QStringLiteral(" (") + archer.bogen + QLatin1Char(')');
}

QString barcodeText(ArcherId id)
{
    return QStringLiteral("*$") + QString::number(id) + QLatin1Char('*');
}

void compose(TKReportFRM &card, const TournamentSettings &tournament, const Archer *archer)
{
    const Archer none;
    const Archer &a = archer ? *archer : none;
    card.setNameLinks(nameLine(a));
    card.setNameRechts(nameLine(a));
    const int gruppe = a.gruppeOrZero();
    card.setGruppe(gruppe > 0 ? QString::number(gruppe) : QString());
    // Without an archer the code keeps its frame but carries no number: "*$*" instead of, say,
    // "*$17*".
    const QString code = archer ? barcodeText(a.id) : QStringLiteral("*$*");
    card.setBarCodeL(code);
    card.setBarCodeR(code);

    const CardTargets targets{tournament.anzZiele, tournament.ziele, gruppe};
    // Rows left from the previous archer must go before either layout builds new ones.
    card.ClearQRLabels();
    if (CardGeometry::layoutFor(tournament.dauer, tournament.anzZiele) ==
        CardGeometry::Layout::TwoCopies) {
        card.KarteLinks(targets);
        card.KarteRechts();
    } else {
        card.ZweiTageTurnier(targets);
    }
}

} // namespace CardComposer
