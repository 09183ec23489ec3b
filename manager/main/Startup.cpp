#include "manager/main/Startup.h"

#include "manager/core/cards/CardExport.h"
#include "manager/core/demo/DemoTournament.h"
#include "manager/core/evaluation/ListExport.h"
#include "manager/core/export/ResultsExport.h"
#include "manager/core/groups/GroupFormingStore.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/main/CommandLine.h"
#include "manager/main/TMainForm.h"
#include "manager/main/Version.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/ui/Dialogs.h"
#include "manager/web/LiveResults.h"
#include "manager/web/LiveSettings.h"
#include "shared/ProgramVersion.h"
#include "shared/SingleInstance.h"
#include "shared/StopSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

// Runs the export `parsed` asks for; false with one German line in `error`.
bool runExport(const CommandLine::Parsed &parsed, QString *error)
{
    using Mode = CommandLine::Parsed::Mode;
    switch (parsed.mode) {
    case Mode::PrintCards:
        return CardExport::run(parsed.cards, error);
    case Mode::PrintList:
        return ListExport::run(parsed.list, error);
    case Mode::ExportResults:
        return parsed.teams
                   ? ResultsExport::runTeams(parsed.file, parsed.csv, parsed.teamSize, error)
                   : ResultsExport::run(parsed.file, parsed.csv, error);
    default:
        return false;
    }
}

// "--serve": the live results of one file until a stop signal. One instance like a normal start,
// so that it never runs beside a Korvane that could close or replace the file under it.
int serve(const CommandLine::Parsed &parsed)
{
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, qApp, &QCoreApplication::quit);
    SingleInstance instance(QStringLiteral("Korvane"));
    if (!instance.acquire()) {
        printLine(stderr, QStringLiteral("Korvane: Korvane läuft bereits!"));
        return 1;
    }
    LiveResults live;
    QString error;
    const quint16 port =
        parsed.port.value_or(LiveSettings::configuredPort().value_or(LiveSettings::kDefaultPort));
    if (!live.start(QFileInfo(parsed.file).absoluteFilePath(), LiveSettings::address(), port,
                    &error)) {
        printLine(stderr, QStringLiteral("Korvane: ") + error);
        return 1;
    }
    QString started = QStringLiteral("Korvane: Live-Ergebnisse unter %1")
                          .arg(LiveSettings::pageAddress(live.address(), live.port()));
    // A write-protected file is served all the same; only the phones' entries cannot go in.
    if (const QString problem = live.phoneScoringProblem(); !problem.isEmpty())
        started += QStringLiteral(" – ") + PhoneEntry::scoringOff(problem);
    printLine(stdout, started);
    return qApp->exec();
}

// The modes that show no window: apart from --serve they neither take the single-instance lock
// nor touch the configuration, so they also run beside an open Korvane.
int runWithoutWindow(const CommandLine::Parsed &parsed)
{
    using Mode = CommandLine::Parsed::Mode;
    switch (parsed.mode) {
    case Mode::Help:
        printLine(stdout, parsed.text);
        return 0;
    case Mode::Serve:
        return serve(parsed);
    case Mode::Version:
        printLine(stdout, ProgramVersion::line(QStringLiteral("Korvane")));
        return 0;
    case Mode::MakeGroups: {
        QStringList lines;
        QString error;
        if (!GroupFormingStore::run(parsed.file, parsed.groups, &lines, &error)) {
            printLine(stderr, QStringLiteral("Korvane: ") + error);
            return 1;
        }
        for (const QString &line : std::as_const(lines))
            printLine(stdout, line);
        return 0;
    }
    case Mode::PrintCards:
    case Mode::PrintList:
    case Mode::ExportResults: {
        QString error;
        if (runExport(parsed, &error))
            return 0;
        printLine(stderr, QStringLiteral("Korvane: ") + error);
        return 1;
    }
    default:
        printLine(stderr, QStringLiteral("Korvane: ") + parsed.text);
        return 2;
    }
}
} // namespace

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Writing a PDF allocates and frees large buffers for every page (the page's content and its
    // compressor). By default glibc hands such memory back to the system at once and the next
    // page faults it in again, which costs about a third of an export's time. A short-lived
    // export keeps it instead.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void prepareWithoutWindow()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    keepFreedMemory();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg)
            printLine(stderr, QStringLiteral("Korvane: ") + text);
    });
}

QString prepareDemo(const CommandLine::Parsed &line, const Folders &folders,
                    const QString &templatePath)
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
    installGermanTranslation(app);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (parsed.mode != CommandLine::Parsed::Mode::Window &&
        parsed.mode != CommandLine::Parsed::Mode::Demo)
        return runWithoutWindow(parsed);
    // Acted on from the very start: a stop signal closes every window the program shows, the
    // message boxes before the main window as well as the main window by its normal close path.
    StopSignals stop;
    bool stopped = false;
    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&stopped] {
        stopped = true;
        QApplication::closeAllWindows();
    });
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
    const QString file = parsed.mode == CommandLine::Parsed::Mode::Demo
                             ? prepareDemo(parsed, folders, session.templatePath())
                             : parsed.file;
    if (!file.isEmpty())
        form.setPendingFile(file);
    form.show();
    return app.exec();
}

} // namespace Startup
