/*
 * Chooses the window class for a function button and fills the settings window, so callers need
 * only the ChildWindow base.
 */
#include "manager/main/ChildWindows.h"

#include "manager/cards/TKartenFRM.h"
#include "manager/evaluation/TAuswertungFRM.h"
#include "manager/groups/TGruppenFRM.h"
#include "manager/registration/TAnmeldungFRM.h"
#include "manager/results/TErgebnisFRM.h"
#include "manager/settings/TEinstellungenFRM.h"
#include "manager/ui/ChildWindow.h"

ChildWindow *createChildWindow(Session &session, MainServices &services, QWidget *parent,
                               ChildKind kind)
{
    // Without a default label the compiler can warn about a kind that has no case. A value outside
    // the listed kinds must not get here, because running into Q_UNREACHABLE is undefined
    // behaviour.
    switch (kind) {
    case ChildKind::Einstellungen:
        return new TEinstellungenFRM(session, services, parent);
    case ChildKind::Anmeldung:
        return new TAnmeldungFRM(session, services, parent);
    case ChildKind::Gruppen:
        return new TGruppenFRM(session, services, parent);
    case ChildKind::Karten:
        return new TKartenFRM(session, services, parent);
    case ChildKind::Ergebnis:
        return new TErgebnisFRM(session, services, parent);
    case ChildKind::Auswertung:
        return new TAuswertungFRM(session, services, parent);
    }
    Q_UNREACHABLE();
    return nullptr;
}

void loadSettingsWindow(ChildWindow *window, bool ownRow)
{
    // The cast gives null for a null pointer or another window class, and the call then does
    // nothing.
    auto *settings = qobject_cast<TEinstellungenFRM *>(window);
    if (!settings)
        return;
    if (ownRow)
        settings->LoadFromDB();
    else
        settings->LoadDefault();
}
