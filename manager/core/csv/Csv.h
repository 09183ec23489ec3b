#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated files as spreadsheet programs and online forms write them, and as German
// spreadsheet programs open them.
namespace Csv {

enum class Encoding { Utf8, Utf8Bom, Utf16, Windows1252 };

// A byte order mark decides; otherwise text that is valid UTF-8 is UTF-8, and anything else is
// taken as Windows-1252 (the code page of spreadsheets saved on German Windows).
Encoding detectEncoding(const QByteArray &bytes);
QString decode(const QByteArray &bytes, Encoding encoding);

// The separator of the first record: ";", "," or a tab, whichever occurs most outside quotes;
// ";" when none occurs or on a tie.
QChar detectSeparator(QStringView text);

struct Record {
    int line = 0; // line of the file where the record starts, from 1
    QStringList fields;
    bool openQuote = false; // a quote was never closed: the last field ran to the end of file
};

// Splits text into records. A field in double quotes may hold separators, line breaks and
// doubled quotes; a line break ends a record only outside quotes. Blank lines are no records.
QList<Record> parse(QStringView text, QChar separator);

struct Table {
    Encoding encoding = Encoding::Utf8;
    QChar separator = QLatin1Char(';');
    QList<Record> records; // the header first
};
Table read(const QByteArray &bytes);

// One field for a file with `separator`: quoted when it holds the separator, a quote or a line
// break. A text that a spreadsheet would run as a formula (starting with =, +, -, @) is written
// with a leading apostrophe, so a name from a form can never become a formula.
QString textField(const QString &text, QChar separator);
// Numbers are written as they are.
QString numberField(qint64 value);

// Records joined with CR LF, encoded as UTF-8 with a byte order mark (the mark tells spreadsheet
// programs the encoding).
QByteArray utf8WithBom(const QList<QStringList> &records, QChar separator);

} // namespace Csv
