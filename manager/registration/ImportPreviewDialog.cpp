/*
 * Builds the complete import preview in the constructor: the file with its encoding and separator,
 * the counts, the rows to be taken, the problems and the two buttons. The texts are copied into
 * the widgets and no reference to the preview is kept, so it has to live only as long as the
 * constructor runs. The dialog writes nothing; its caller learns the decision from the result of
 * exec and does the import itself.
 */
#include "manager/registration/ImportPreviewDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString encodingName(Csv::Encoding e)
{
    switch (e) {
    case Csv::Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Csv::Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 mit BOM");
    case Csv::Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case Csv::Encoding::Utf16Le:
        return QStringLiteral("UTF-16 LE ohne BOM");
    case Csv::Encoding::Utf16Be:
        return QStringLiteral("UTF-16 BE ohne BOM");
    case Csv::Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    // A value outside the cases above gives an empty name.
    return {};
}

// A tab would show as a gap between the quotes, so it is named in words; a semicolon appears as
// „;“.
QString separatorName(QChar c)
{
    if (c == QLatin1Char('\t'))
        return QStringLiteral("Tabulator");
    return QStringLiteral("„%1“").arg(c);
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(const QString &fileName,
                                         const RegistrationImport::Preview &preview,
                                         QWidget *parent)
    : QDialog(parent), m_rows(new QTableWidget(this)), m_problems(new QListWidget(this))
{
    setObjectName(QStringLiteral("ImportVorschau"));
    setWindowTitle(QStringLiteral("Anmeldungen importieren"));
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);

    auto *file = new QLabel(QStringLiteral("Datei: %1 (%2, Trennzeichen %3)")
                                .arg(QFileInfo(fileName).fileName(), encodingName(preview.encoding),
                                     separatorName(preview.separator)),
                            this);
    layout->addWidget(file);

    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("Anzahl"));
    // Twelve rows taken and one refused read "12 Anmeldungen werden übernommen, 1 Zeile nicht:".
    // With nothing refused the second half is left out; no rows at all use the plural with 0.
    QString counted =
        preview.rows.size() == 1
            ? QStringLiteral("1 Anmeldung wird übernommen")
            : QStringLiteral("%1 Anmeldungen werden übernommen").arg(preview.rows.size());
    // Every row of the file is either taken or refused, and the two counts say so.
    if (const int refused = RegistrationImport::refusedRows(preview); refused > 0)
        counted += refused == 1 ? QStringLiteral(", 1 Zeile nicht")
                                : QStringLiteral(", %1 Zeilen nicht").arg(refused);
    count->setText(counted + QLatin1Char(':'));
    layout->addWidget(count);

    m_rows->setObjectName(QStringLiteral("Zeilen"));
    m_rows->setColumnCount(6);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Zeile"), QStringLiteral("Name"),
                                       QStringLiteral("Verein"), QStringLiteral("Klasse"),
                                       QStringLiteral("Bogen"), QStringLiteral("Anwesend")});
    // The rows must exist before the loop sets their items, because the table does not take an
    // item outside its size.
    m_rows->setRowCount(int(preview.rows.size()));
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->verticalHeader()->hide();
    for (int r = 0; r < preview.rows.size(); ++r) {
        const RegistrationImport::Row &row = preview.rows.at(r);
        // The cells follow the order of the header labels above, and a new column has to be added
        // in both places as well as in the column count. Class and bow are trimmed for display
        // only; the entries in the preview stay as they are.
        const QStringList cells{QString::number(row.line), row.entry.name,
                                row.entry.verein,          row.entry.klasse.trimmed(),
                                row.entry.bogen.trimmed(), QString::number(row.entry.anwTage)};
        for (int c = 0; c < cells.size(); ++c)
            m_rows->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Names and clubs take the room; the short columns fit their contents.
    QHeaderView *header = m_rows->horizontalHeader();
    // This sets the mode of all columns, so the two Stretch calls for name and club have to follow
    // it.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    // Table and problem list share the spare height 3 to 2, for example 300 and 200 of 500 pixels.
    // With the list hidden the table takes it all.
    layout->addWidget(m_rows, 3);

    auto *problemsLabel = new QLabel(
        preview.problems.isEmpty() ? QStringLiteral("Keine Probleme.")
                                   : QStringLiteral("Probleme (%1):").arg(preview.problems.size()),
        this);
    layout->addWidget(problemsLabel);
    m_problems->setObjectName(QStringLiteral("Probleme"));
    const QIcon skipped = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon note = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    // An item created with the list as its parent is appended to it and belongs to it. The warning
    // icon marks problems with skipped set, the information icon the others.
    for (const RegistrationImport::Problem &p : preview.problems)
        new QListWidgetItem(p.skipped ? skipped : note, RegistrationImport::problemText(p),
                            m_problems);
    m_problems->setVisible(!preview.problems.isEmpty());
    layout->addWidget(m_problems, 2);

    auto *buttons = new QDialogButtonBox(this);
    // The roles decide which signal of the button box a click sends: AcceptRole leads to accepted
    // and RejectRole to rejected, connected below.
    m_import = buttons->addButton(QStringLiteral("Importieren"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("Importieren"));
    // With no row to take, the dialog can only be left by rejecting it.
    m_import->setEnabled(!preview.rows.isEmpty());
    m_import->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
