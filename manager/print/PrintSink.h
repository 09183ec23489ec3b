#pragma once

#include "manager/print/Page.h"
#include "manager/print/PagePainter.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QSaveFile;

namespace Print {

// Where a print run goes. A run sends jobs (pages with a number of copies) one after another and
// then finishes. Failures come back as a German reason fit for an error box.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Sends one job; false with `error` set when it could not be sent.
    virtual bool printJob(const QList<Page> &pages, int copies, QString *error) = 0;
    // Ends the run; false with `error` set when its output could not be completed.
    virtual bool finish(QString *error) = 0;
};

// All jobs of a run become pages of one PDF file, each job repeated for its copies. The file
// appears under its name only when the run finishes well; until then, and after a failure, an
// earlier file of that name stays as it was. A run without a single page writes no file.
class PdfSink : public PrintSink {
public:
    PdfSink(const QString &path, const QString &title);
    ~PdfSink() override;
    bool printJob(const QList<Page> &pages, int copies, QString *error) override;
    bool finish(QString *error) override;
    int pageCount() const { return m_pages; }

private:
    bool start(const Page &first, QString *error);

    QString m_path;
    QString m_title;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_paint;
    PagePainter m_painter;
    int m_pages = 0;
    bool m_failed = false;
};

// The page layout (paper, orientation, no margins) for a page description.
QPageLayout pageLayout(const Page &page);
// Paints `page` onto the whole paper of `device`, which `painter` is painting on.
void paintOnPaper(PagePainter &pagePainter, QPainter &painter, QPagedPaintDevice &device,
                  const Page &page);

} // namespace Print
