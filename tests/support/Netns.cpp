/*
 * Has an external script build, alter and remove the namespaces, one blocking run per call, while
 * Enter switches only the calling thread through setns.
 */
#include "tests/support/Netns.h"

#include <QProcess>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace Netns {

namespace {
QString script()
{
    return QStringLiteral(KORVANE_NETNS_SCRIPT);
}

bool runScript(const QString &command, const QString &name)
{
    QProcess p;
    p.start(script(), {command, name});
    // False also when the script cannot start, crashes or runs past 20 seconds.
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

QString unavailableBecause()
{
    if (::geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    QProcess check;
    check.start(script(), {QStringLiteral("check")});
    if (!check.waitForFinished(10000) || check.exitCode() != 0)
        return QStringLiteral("network namespaces cannot be made here: ") +
               QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
    return {};
}

bool up(const QString &name)
{
    return runScript(QStringLiteral("up"), name);
}

bool withoutCarrier(const QString &name)
{
    return runScript(QStringLiteral("carrierless"), name);
}

void down(const QString &name)
{
    QProcess p;
    p.start(script(), {QStringLiteral("down"), name});
    // Without this wait, p's destructor would kill the script midway.
    p.waitForFinished(20000);
}

Enter::Enter(const QString &namespaceName)
{
    // Opened before the switch, since afterwards this path names the new namespace. It is
    // thread-self because /proc/self would give the main thread's.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = QByteArrayLiteral("/run/netns/") + namespaceName.toLocal8Bit();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    m_ok = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
}

Enter::~Enter()
{
    if (m_home >= 0) {
        // Runs on the destroying thread, so destroy the object on the thread that made it.
        if (m_ok)
            ::setns(m_home, CLONE_NEWNET);
        ::close(m_home);
    }
}

QStringList execArguments(const QString &namespaceName, const QString &program,
                          const QStringList &arguments)
{
    // Leaves out `ip` itself, which the caller starts: namespace x-a and program ls give "netns
    // exec x-a ls".
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName, program} +
           arguments;
}

} // namespace Netns
