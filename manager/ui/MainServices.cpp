/*
 * Holds one shared object, built on first use, that drops status texts and passes errors straight
 * to the error dialog.
 */
#include "manager/ui/MainServices.h"

#include "manager/ui/Dialogs.h"

namespace {
class NoMainWindow : public MainServices {
public:
    void showStatusText(const QString &) override {}
    void showError(QWidget *parent, const QString &text) override
    {
        Dialogs::error(parent, QStringLiteral("Korvane"), text);
    }
};
} // namespace

MainServices &MainServices::none()
{
    static NoMainWindow services;
    return services;
}
