#include "manager/main/Startup.h"

#include "manager/main/Dialogs.h"
#include "manager/main/TMainForm.h"
#include "manager/session/Session.h"
#include "shared/SingleInstance.h"
#include "shared/StopSignals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Startup {

void installGermanTranslation(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

int runKorvane(QApplication &app, const QStringList &arguments)
{
    // Acted on from the very start: a stop signal closes every window the program shows, the
    // message boxes before the main window as well as the main window by its normal close path.
    StopSignals stop;
    bool stopped = false;
    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&stopped] {
        stopped = true;
        QApplication::closeAllWindows();
    });
    installGermanTranslation(app);
    SingleInstance instance(QStringLiteral("Korvane"));
    if (!instance.acquire()) {
        Dialogs::warning(nullptr, QStringLiteral("Korvane"),
                         QStringLiteral("Korvane läuft bereits!"));
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QString());

    const Folders folders = Folders::forThisProgram();
    if (!folders.createMissing()) {
        Dialogs::error(nullptr, QStringLiteral("Korvane"),
                       QStringLiteral("Die Ordner „%1“ und „%2“ können nicht angelegt werden.")
                           .arg(folders.data, folders.config));
        return 1;
    }
    Session session(folders);
    QString error;
    if (!session.openConfig(&error)) {
        Dialogs::error(nullptr, QStringLiteral("Korvane"),
                       QStringLiteral("Korvane kann nicht starten. %1").arg(error));
        return 1;
    }
    if (stopped)
        return 0;
    TMainForm form(session);
    if (arguments.size() > 1)
        form.setPendingFile(arguments.at(1));
    form.show();
    return app.exec();
}

} // namespace Startup
