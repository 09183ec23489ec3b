#pragma once

#include "manager/core/cards/CardGeometry.h"
#include "manager/print/Page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What a card's target rows are built from.
struct CardTargets {
    int anzZiele = 0;
    QStringList ziele; // target names in course order; may hold fewer than anzZiele
    int gruppe = 0;    // 0: no group
};

// The score-card template: an A5 landscape page with the tournament name, two name lines, the
// group, the weekday, the column headings, the boxes for the carried and total points and two
// barcodes, plus the target rows that the layout routines add for one archer at a time. It
// paints nothing itself; page() turns it into a page description for the page layer.
class TKReportFRM {
public:
    // One cell of a target row. Its name in the template is the kind's prefix and the number:
    // the target number, plus 50 on the right copy of the two-copy layout ("Nr3", "Ziel53" …).
    enum class CellKind { Nr, Ziel, Pkt, PktG };
    struct Cell {
        CellKind kind = CellKind::Nr;
        int number = 0;
        Print::TextBox box; // page coordinates
        QString name() const;
    };

    // Texts the printing desk sets.
    void setTurniername(const QString &name) { m_turniername = name; }
    void setNameLinks(const QString &text) { m_nameLinks = text; }
    void setNameRechts(const QString &text) { m_nameRechts = text; }
    void setGruppe(const QString &text) { m_gruppe = text; }
    void setBarCodeL(const QString &text) { m_barCodeL = text; }
    void setBarCodeR(const QString &text) { m_barCodeR = text; }
    void setNoName(bool on) { m_noName = on; }
    // The club's footer line (sponsors, say); printed in the bottom margin, empty for none.
    void setFooterLine(const QString &text) { m_footerLine = text; }
    // The link to the scoring page of the archer's group for the card's day, printed as a QR
    // code beside the barcode (empty: none).
    void setPhoneLink(const QString &link) { m_phoneLink = link; }
    // Where the QR code of the link prints: inside the "Übertrag:" box, between the barcode and
    // the caption, clear of every line of the card.
    static QRectF phoneCodeRect();
    bool noName() const { return m_noName; }

    // Target rows.
    void ClearQRLabels() { m_cells.clear(); }
    void KarteLinks(const CardTargets &targets);
    void KarteRechts();
    void ZweiTageTurnier(const CardTargets &targets);
    const QList<Cell> &cells() const { return m_cells; }

    // The page as it prints on `printingDay`, after the print handlers ran.
    Print::Page page(const QDate &printingDay) const;

    // Print handlers: the text a label prints for its set text.
    static QString NamePrint(const QString &text, bool noName);
    static QString GruppePrint(const QString &text, bool noName);
    static QString TagPrint(const QDate &printingDay);

    // Print-job title of the cards.
    static QString title() { return QStringLiteral("Schießkarten"); }

private:
    void addRow(const CardGeometry::Row &row, double left, int fontSize, const QStringList &ziele);
    void addFooterLine(Print::Page &page) const;
    void addPhoneCode(Print::Page &page) const;

    QString m_turniername;
    QString m_nameLinks, m_nameRechts;
    QString m_gruppe;
    QString m_barCodeL, m_barCodeR;
    bool m_noName = false;
    QString m_footerLine;
    QString m_phoneLink;
    QList<Cell> m_cells;
};
