#include "manager/main/ChildWindows.h"

#include "manager/evaluation/TAuswertungFRM.h"
#include "manager/groups/TGruppenFRM.h"
#include "manager/main/ChildWindow.h"
#include "manager/main/Look.h"
#include "manager/registration/TAnmeldungFRM.h"
#include "manager/settings/TEinstellungenFRM.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// Stands in for a function window that is not built yet: its caption on the teal header.
class EmptyChildWindow : public ChildWindow {
public:
    EmptyChildWindow(Session &session, MainServices &services, QWidget *parent, ChildKind kind)
        : ChildWindow(session, kind, services, parent)
    {
        QLabel *header = Look::makeHeader(this, QString::fromUtf8(childKindInfo(kind).caption));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        layout->addStretch(1);
    }
};
} // namespace

ChildWindow *createChildWindow(Session &session, MainServices &services, QWidget *parent,
                               ChildKind kind)
{
    switch (kind) {
    case ChildKind::Einstellungen:
        return new TEinstellungenFRM(session, services, parent);
    case ChildKind::Anmeldung:
        return new TAnmeldungFRM(session, services, parent);
    case ChildKind::Gruppen:
        return new TGruppenFRM(session, services, parent);
    case ChildKind::Auswertung:
        return new TAuswertungFRM(session, services, parent);
    default:
        return new EmptyChildWindow(session, services, parent, kind);
    }
}

void loadSettingsWindow(ChildWindow *window, bool ownRow)
{
    auto *settings = qobject_cast<TEinstellungenFRM *>(window);
    if (!settings)
        return;
    if (ownRow)
        settings->LoadFromDB();
    else
        settings->LoadDefault();
}
