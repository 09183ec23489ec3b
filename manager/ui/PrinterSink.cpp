/*
 * Sends a list of pages to a system printer as one document. printJob() looks the printer up anew
 * for each job and reports an unknown printer, a refused start or an error at the end through
 * `error`, which must not be null.
 */
#include "manager/ui/PrinterSink.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace Print {

PrinterSink::PrinterSink(const QString &printerName, const QString &title)
    : m_printer(printerName), m_title(title)
{
}

bool PrinterSink::printJob(const QList<Page> &pages, int copies, QString *error)
{
    // Nothing to print counts as success, and the printer is not even looked up.
    if (pages.isEmpty())
        return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_printer);
    if (info.isNull()) {
        *error = QStringLiteral("Der Drucker „%1“ ist nicht verfügbar.").arg(m_printer);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(m_title);
    printer.setCopyCount(copies);
    printer.setFullPage(true);
    // The layout has to be set before the painter begins, or the first page would not get it.
    printer.setPageLayout(pageLayout(pages.first()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("Der Drucker „%1“ nimmt keinen Druckauftrag an.").arg(m_printer);
        return false;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A new layout takes effect with the page that newPage() starts, so it comes first.
            printer.setPageLayout(pageLayout(pages.at(i)));
            printer.newPage();
        }
        paintOnPaper(m_painter, painter, printer, pages.at(i));
    }
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error) {
        *error = QStringLiteral("Der Drucker „%1“ meldet einen Fehler.").arg(m_printer);
        return false;
    }
    return true;
}

} // namespace Print
