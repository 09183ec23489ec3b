/*
 * Collects a print run into a single PDF. printJob opens the output only when the first page
 * arrives, so that page sets the paper before painting begins; later pages set their own layout
 * and then start a new sheet. One PagePainter draws the whole run, so what it keeps is shared by
 * all jobs. finish is the last call of a run: it ends the painter, drops the writer and commits
 * the file, in that order. Once m_failed is set, later calls report an error at once.
 */
#include "manager/print/PrintSink.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace Print {

QPageLayout pageLayout(const Page &page)
{
    // A landscape page is a portrait paper turned, so that A5 landscape is recognised as A5.
    const bool landscape = page.size.width() > page.size.height();
    // A page of 210 x 148 mm becomes portrait 148 x 210 here, and the Landscape flag below turns
    // it back.
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintOnPaper(PagePainter &pagePainter, QPainter &painter, QPagedPaintDevice &device,
                  const Page &page)
{
    // Millimetres as the page says, from the paper's top-left corner: a paper size that the
    // device rounds (PDF pages come in whole points) must not stretch the page.
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    // At 1200 dpi a millimetre is about 47.24 dots, so a page 210 mm wide covers about 9921 dots.
    pagePainter.paint(painter, page, QRectF(QPointF(0, 0), page.size * dotsPerMm));
}

// --- PDF -------------------------------------------------------------------------------------

PdfSink::PdfSink(const QString &path, const QString &title) : m_path(path), m_title(title) {}

PdfSink::~PdfSink()
{
    // Unfinished: the painter lets go of the writer, and the temporary file is thrown away.
    if (m_paint && m_paint->isActive())
        m_paint->end();
    // finish resets m_file after a commit, so a completed PDF is not cancelled here.
    if (m_file)
        m_file->cancelWriting();
}

bool PdfSink::start(const Page &first, QString *error)
{
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                     .arg(QFileInfo(m_path).fileName(), m_file->errorString());
        m_failed = true;
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setTitle(m_title);
    m_writer->setCreator(QStringLiteral("Korvane"));
    // Must come before begin, which opens the first sheet with the layout then set.
    m_writer->setPageLayout(pageLayout(first));
    m_paint = std::make_unique<QPainter>();
    if (!m_paint->begin(m_writer.get())) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
                     .arg(QFileInfo(m_path).fileName());
        m_failed = true;
        return false;
    }
    return true;
}

bool PdfSink::printJob(const QList<Page> &pages, int copies, QString *error)
{
    if (m_failed) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
                     .arg(QFileInfo(m_path).fileName());
        return false;
    }
    for (int copy = 0; copy < copies; ++copy) {
        for (const Page &page : pages) {
            // m_pages counts over all jobs, so only the first page of the run calls start. Two
            // copies of a three-page job come out as 1 2 3 1 2 3.
            if (m_pages == 0) {
                if (!start(page, error))
                    return false;
            } else {
                // A new layout takes effect from the next sheet, hence before newPage.
                m_writer->setPageLayout(pageLayout(page));
                m_writer->newPage();
            }
            paintOnPaper(m_painter, *m_paint, *m_writer, page);
            ++m_pages;
        }
    }
    return true;
}

bool PdfSink::finish(QString *error)
{
    if (m_failed) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
                     .arg(QFileInfo(m_path).fileName());
        return false;
    }
    // No page means start was not called and there is no file to commit.
    if (m_pages == 0)
        return true;
    // Ending the painter writes the rest of the PDF, so it has to happen before the commit.
    m_paint->end();
    m_writer.reset();
    if (!m_file->commit()) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                     .arg(QFileInfo(m_path).fileName(), m_file->errorString());
        m_file.reset();
        m_failed = true;
        return false;
    }
    m_file.reset();
    return true;
}

} // namespace Print
