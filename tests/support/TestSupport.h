#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers shared by the tests: the folder of the built programs and fresh copies of templates.
namespace TestSupport {
// The folder with the executables and the template databases.
QString binFolder();
// Copies a template (e.g. "Korvane.abs") into `dir` under `name`; returns the new path.
QString copyTemplate(const QTemporaryDir &dir, const QString &templateName, const QString &name);
// The SHA-256 of a file's bytes (empty when it cannot be read): "nothing was written".
QByteArray fileHash(const QString &path);

// Makes a file read-only while it lives: its permissions, and as root (whom permissions do not
// stop) the immutable attribute. isReadOnly() tells whether writing is refused now; where the
// system offers no way, a test skips.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    bool isReadOnly() const;

private:
    QString m_path;
    bool m_immutable = false;
};

// What a program run printed and how it ended (exit code -1 after a crash or a timeout).
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs the built Korvane with `arguments` and no display at all, as a command-line export runs.
Run korvaneWithoutDisplay(const QStringList &arguments);

// `Korvane --serve FILE --port 0` as a child process without a display, `launcher` in front of
// it (a network or mount namespace); ended when destroyed.
class Serving {
public:
    Serving() = default;
    ~Serving();
    Serving(const Serving &) = delete;
    Serving &operator=(const Serving &) = delete;
    // False when it ends or says nothing within 20 s.
    bool start(const QString &file, const QStringList &launcher = {},
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QString line() const { return m_line; } // what it said when it started
    quint16 port() const { return m_port; } // the port in that line
    QString error();                        // what it said on stderr

private:
    QProcess m_process;
    QString m_line;
    quint16 m_port = 0;
};
} // namespace TestSupport
