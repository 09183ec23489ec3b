#pragma once

#include "manager/core/evaluation/ResultList.h"
#include "manager/core/evaluation/ResultListRules.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/print/Page.h"
#include "manager/print/PrintSink.h"

#include <QList>
#include <QString>

// The printed result list: A4 portrait with 10 mm margins, a framed title band once at the top of
// the first page (heading, organiser, class line, rule, column headings), then one framed row
// per archer, continued on further pages without a heading. A list without archers is the title
// band alone. Every page is finished alike (ListPage): the club's logo, the footer with the print
// date and "Seite i von n". Name and club share the room the number columns leave by their data.
class TAuswertungRPT {
public:
    // What to print; the desk and the command line hand over the list they composed.
    void setList(const ResultList &list) { m_list = list; }
    const ResultList &list() const { return m_list; }
    // The club's logo and footer line, and the print time; none until set.
    void setLook(const PrintLook &look) { m_look = look; }
    const PrintLook &look() const { return m_look; }

    // Lays out all pages of the list (only the first for a list limited to one page).
    QList<Print::Page> pages() const;

    // Prints one copy as one job of `sink`. False with a German `error` when it failed.
    bool print(Print::PrintSink &sink, QString *error) const;
    // Prints one copy into the PDF file `pdfPath`, which appears only when it is complete.
    bool printPdf(const QString &pdfPath, QString *error) const;

private:
    // Where the columns of this list stand: a list without places and kills gives their room to
    // the names and clubs (the name starts where the place would, the number columns move right
    // into the room of the kills), and name and club share the text room by their data.
    struct Columns {
        qreal nameLeft = 0;
        ResultListRules::TextColumns text;
        qreal numberShift = 0; // of the day and total columns
    };
    void addTitleBand(Print::Page &page, const Columns &columns) const;
    void addRow(Print::Page &page, const Archer &archer, qreal top, qreal height,
                const Columns &columns) const;
    Columns columns() const;

    ResultList m_list;
    PrintLook m_look;
};
