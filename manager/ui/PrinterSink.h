#pragma once

#include "manager/print/PrintSink.h"

namespace Print {

// Every job is a job of its own on a system printer, with the copies left to the printer.
class PrinterSink : public PrintSink {
public:
    PrinterSink(const QString &printerName, const QString &title);
    bool printJob(const QList<Page> &pages, int copies, QString *error) override;
    bool finish(QString *) override { return true; }

private:
    QString m_printer;
    QString m_title;
    PagePainter m_painter;
};

} // namespace Print
