#include "manager/main/ChildWindows.h"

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
    EmptyChildWindow(TMainForm *mainForm, ChildKind kind) : ChildWindow(mainForm, kind)
    {
        QLabel *header = Look::makeHeader(this, QString::fromUtf8(childKindInfo(kind).caption));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        layout->addStretch(1);
    }
};
} // namespace

ChildWindow *createChildWindow(TMainForm *mainForm, ChildKind kind)
{
    switch (kind) {
    case ChildKind::Einstellungen:
        return new TEinstellungenFRM(mainForm);
    case ChildKind::Anmeldung:
        return new TAnmeldungFRM(mainForm);
    case ChildKind::Gruppen:
        return new TGruppenFRM(mainForm);
    default:
        return new EmptyChildWindow(mainForm, kind);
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
