#include "manager/update/UpdateStarter.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

QString UpdateStarter::setupFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("KorvaneSetup.exe");
#else
    return QStringLiteral("KorvaneSetup.deb");
#endif
}

QString SystemUpdateStarter::start(const QString &setupFile)
{
    const QString path = QDir::toNativeSeparators(QDir(setupFile).absolutePath());
#ifdef Q_OS_WIN
    // The system asks for administrator rights; no arguments, a normal window.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"runas", reinterpret_cast<const wchar_t *>(path.utf16()), nullptr,
                      nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        return QStringLiteral("Das Setup „%1“ konnte nicht gestartet werden (Fehler %2).")
            .arg(path)
            .arg(qint64(result));
    return {};
#elif defined(Q_OS_LINUX)
    // pkexec asks for administrator rights; the package tool resolves the dependencies. It
    // outlives the manager, which closes right after.
    const QStringList arguments = {QStringLiteral("apt-get"), QStringLiteral("install"),
                                   QStringLiteral("--yes"), path};
    if (!QProcess::startDetached(QStringLiteral("pkexec"), arguments))
        return QStringLiteral("Das Setup „%1“ konnte nicht gestartet werden: pkexec lässt sich "
                              "nicht aufrufen.")
            .arg(path);
    return {};
#else
    return QStringLiteral("Auf diesem System kann das Setup „%1“ nicht gestartet werden.")
        .arg(path);
#endif
}
