#pragma once

#include <QString>
#include <QTemporaryDir>

// Helpers shared by the tests: the folder of the built programs and fresh copies of templates.
namespace TestSupport {
// The folder with the executables and the template databases.
QString binFolder();
// Copies a template (e.g. "Korvane.abs") into `dir` under `name`; returns the new path.
QString copyTemplate(const QTemporaryDir &dir, const QString &templateName, const QString &name);
} // namespace TestSupport
