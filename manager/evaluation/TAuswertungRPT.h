#pragma once

#include "manager/evaluation/ResultList.h"
#include "manager/print/Page.h"

#include <QList>
#include <QString>

// The printed result list: A4 portrait with 10 mm margins, a framed title band once at the top of
// the first page (heading, organiser, class line, rule, column headings), then one framed row
// per archer, continued on further pages without a heading. A list without archers is the title
// band alone.
class TAuswertungRPT {
public:
    // What to print; the desk and the command line hand over the list they composed.
    void setList(const ResultList &list) { m_list = list; }
    const ResultList &list() const { return m_list; }

    // Lays out all pages of the list (only the first for a list limited to one page).
    QList<Print::Page> pages() const;

    // Prints one copy: to the printer named `printer` as one job titled with the heading, or,
    // for "PDF-Datei", into the file `pdfPath`, which appears only when it is complete. False
    // with a German `error` when it failed.
    bool print(const QString &printer, const QString &pdfPath, QString *error) const;

private:
    void addTitleBand(Print::Page &page) const;
    void addRow(Print::Page &page, const Archer &archer, qreal top, qreal height) const;

    ResultList m_list;
};
