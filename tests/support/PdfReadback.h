#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a PDF back the way a person checks a print: page count and size (pdfinfo), every word
// with its box (pdftotext -bbox), the embedded fonts (pdffonts) and the barcodes a reader finds
// on each rendered page (pdftoppm, zbarimg). Lengths are in millimetres from the page's top-left.
namespace PdfReadback {

struct Word {
    int page = 0; // 1-based
    QString text;
    QRectF box; // mm
};

struct Info {
    int pages = 0;
    QSizeF pageSize; // mm, of the first page
};

Info info(const QString &pdf);
QList<Word> words(const QString &pdf);
// The words of one page whose text equals `text`.
QList<Word> find(const QList<Word> &words, int page, const QString &text);
// The words of one page joined by blanks, in reading order.
QStringList lines(const QList<Word> &words, int page);
QStringList fonts(const QString &pdf);
// The pictures of each page as pdfimages lists them (index 0 = page 1): "width x height" each.
QList<QStringList>
images(const QString &pdf); // names as pdffonts lists them, with "emb" or "not-emb"
// What a reader decodes, per page (index 0 = page 1); an empty list for a page without a code.
// A reader reports identical codes of one image once: `area` (mm) limits the look to one part of
// each page.
QList<QStringList> barcodes(const QString &pdf, const QRectF &area = QRectF(), int dpi = 300);

} // namespace PdfReadback
