/*
 * Prepares files for tests and runs the built Korvane program, either once to its end or as a
 * server that keeps running. Program and templates are looked up beside the running test
 * executable, so a QCoreApplication must exist first. ReadOnlyFile and Serving undo their effect
 * in their destructors, so their scope decides how long it lasts.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace TestSupport {

QString binFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString copyTemplate(const QTemporaryDir &dir, const QString &templateName, const QString &name)
{
    const QString target = dir.filePath(name);
    // QFile::copy refuses to overwrite, so a leftover of the same name has to go first.
    QFile::remove(target);
    QFile::copy(QDir(binFolder()).filePath(templateName), target);
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // copy the test cannot write.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return target;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Tried only when the file still opens for writing after the permission change; m_immutable
    // records success so that the destructor clears only an attribute set here.
    if (!isReadOnly())
        m_immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
}

ReadOnlyFile::~ReadOnlyFile()
{
    // Goes first, because an immutable file also refuses the permission change below.
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

bool ReadOnlyFile::isReadOnly() const
{
    // Really opening the file also accounts for root and the immutable attribute, which permission
    // bits do not show. ReadWrite does not truncate, so the content survives the probe.
    QFile probe(m_path);
    return !probe.open(QIODevice::ReadWrite);
}

Run korvaneWithoutDisplay(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: the export has to pick a platform of its own.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(binFolder() + QStringLiteral("/Korvane"), arguments);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

Serving::~Serving()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks for a normal end first and kills only after 5 s; the last wait lets the process finish
    // before m_process is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool Serving::start(const QString &file, const QStringList &launcher,
                    const QProcessEnvironment &environment)
{
    QProcessEnvironment env = environment;
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process.setProcessEnvironment(env);
    // With a launcher, its first entry becomes the program and Korvane one of its arguments. Port
    // 0 lets the system choose a free port, so the real one must be read from the output.
    const QStringList all =
        launcher + QStringList{binFolder() + QStringLiteral("/Korvane"), QStringLiteral("--serve"),
                               file, QStringLiteral("--port"), QStringLiteral("0")};
    m_process.start(all.first(), all.mid(1));
    QDeadlineTimer deadline(20000);
    // Waits for a complete line, since a single read may deliver only part of the address.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(200);
    m_line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("http://[0-9.]+:(\\d+)/")).match(m_line);
    m_port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    return m_port != 0;
}

QString Serving::error()
{
    // Reading empties the buffer, so a second call returns only what arrived since.
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

} // namespace TestSupport
