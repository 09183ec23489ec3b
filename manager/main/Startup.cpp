#include "manager/main/Startup.h"

#include "manager/demo/DemoTournament.h"
#include "manager/main/CommandLine.h"
#include "manager/main/Dialogs.h"
#include "manager/main/TMainForm.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "shared/ProgramVersion.h"
#include "shared/SingleInstance.h"
#include "shared/StopSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace Startup {

void installGermanTranslation(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> beforeApplication(const QStringList &arguments)
{
    // Qt's own options (-platform …) are taken out of the arguments only by the application
    // object, so a line that cannot be read here is read again once it exists.
    const CommandLine line = CommandLine::parse(arguments);
    if (line.mode == CommandLine::Mode::Version) {
        printLine(stdout, ProgramVersion::line(QStringLiteral("Korvane")));
        return 0;
    }
    // A line that names no window, or one only the application object can read, gets no window
    // when there is no display; the application object then tells what is wrong with it.
    if ((line.mode == CommandLine::Mode::Invalid || !line.needsWindow()) &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::nullopt;
}

QString prepareDemo(const CommandLine &line, const Folders &folders, const QString &templatePath)
{
    const QString target = line.file.isEmpty() ? folders.data + DemoTournament::kFileName
                                               : QFileInfo(line.file).absoluteFilePath();
    if (QFileInfo::exists(target) &&
        Dialogs::question(nullptr, QStringLiteral("Demo-Turnier"),
                          QStringLiteral("Die Datei „%1“ gibt es schon. Soll sie durch ein neues "
                                         "Demo-Turnier ersetzt werden?")
                              .arg(target)) != QMessageBox::Yes)
        return target;
    try {
        DemoTournament::write(templatePath, target, line.seed);
    } catch (const StoreError &e) {
        Dialogs::error(nullptr, QStringLiteral("Demo-Turnier"), e.message());
    }
    return QFileInfo::exists(target) ? target : QString();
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
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.mode) {
    case CommandLine::Mode::Help:
        printLine(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Mode::Version:
        printLine(stdout, ProgramVersion::line(QStringLiteral("Korvane")));
        return 0;
    case CommandLine::Mode::Invalid:
        printLine(stderr, QStringLiteral("Korvane: ") + line.error);
        return 2;
    default:
        break;
    }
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
    const QString file = line.mode == CommandLine::Mode::Demo
                             ? prepareDemo(line, folders, session.templatePath())
                             : line.file;
    TMainForm form(session);
    if (!file.isEmpty())
        form.setPendingFile(file);
    form.show();
    return app.exec();
}

} // namespace Startup
