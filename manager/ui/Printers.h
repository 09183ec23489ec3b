#pragma once

#include <QString>
#include <QStringList>

// The printers a printer list offers: the system's printers and, always last, "PDF-Datei".
namespace Print::Printers {

QString pdfFile(); // "PDF-Datei"
QStringList names();
// The system's default printer, or "PDF-Datei" when the system has none.
QString defaultName();
bool isPdf(const QString &name);

} // namespace Print::Printers
