/*
 * Lists the system's printer names plus one fixed entry for PDF, which is told apart by its name
 * alone.
 */
#include "manager/ui/Printers.h"

#include <QPrinterInfo>

namespace Print::Printers {

QString pdfFile()
{
    return QStringLiteral("PDF-Datei");
}

QStringList names()
{
    QStringList out = QPrinterInfo::availablePrinterNames();
    // A system printer of the same name gives way, so the entry appears once.
    out.removeAll(pdfFile());
    out.append(pdfFile());
    return out;
}

QString defaultName()
{
    const QString system = QPrinterInfo::defaultPrinterName();
    return system.isEmpty() ? pdfFile() : system;
}

bool isPdf(const QString &name)
{
    return name == pdfFile();
}

} // namespace Print::Printers
