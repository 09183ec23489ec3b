#include "station/StationApp.h"

#include "shared/ProgramVersion.h"
#include "shared/SingleInstance.h"
#include "shared/StopSignals.h"
#include "station/StationStyle.h"
#include "station/TForm1.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

namespace StationApp {

std::optional<int> beforeApplication(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--version")) ||
        arguments.contains(QStringLiteral("-v"))) {
        std::puts(qPrintable(ProgramVersion::line(QStringLiteral("Gruppeneinteilung"))));
        return 0;
    }
    return std::nullopt;
}

int runGruppeneinteilung(QApplication &app)
{
    // A second start ends at once, without a window or a message.
    SingleInstance instance(QStringLiteral("Gruppeneinteilung"));
    if (!instance.acquire())
        return 0;
    QApplication::setApplicationName(QStringLiteral("Gruppeneinteilung"));
    QApplication::setApplicationDisplayName(QString());
    StationStyle::apply(app);

    // Taken before the working copy exists; a stop signal is acted on once the event loop runs
    // and closes the window the normal way, which deletes the working copy.
    StopSignals stop;
    TForm1 form(StationConfig::forThisProgram());
    // A port that cannot be opened: a German box naming it, then the end (a stop signal closes
    // the box as well).
    if (!form.startError().isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Gruppeneinteilung"),
                        form.startError(), QMessageBox::Ok);
        QObject::connect(&stop, &StopSignals::stopRequested, &box, &QDialog::reject);
        box.exec();
        return 1;
    }
    // No template or no working copy: the program ends without a message.
    if (!form.isReady())
        return 1;
    QObject::connect(&stop, &StopSignals::stopRequested, &form, &QWidget::close);
    // Without a window manager (a kiosk screen) maximising does nothing: fill the screen first.
    if (const QScreen *screen = form.screen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    return app.exec();
}

} // namespace StationApp
