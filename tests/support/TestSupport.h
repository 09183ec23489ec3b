#pragma once

#include <QString>
#include <QTemporaryDir>

// Helpers shared by the tests: the folder of the built programs and fresh copies of templates.
namespace TestSupport {
// The folder with the executables and the template databases.
QString binFolder();
// Copies a template (e.g. "Korvane.abs") into `dir` under `name`; returns the new path.
QString copyTemplate(const QTemporaryDir &dir, const QString &templateName, const QString &name);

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
} // namespace TestSupport
