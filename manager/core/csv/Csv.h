#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated files as spreadsheet programs and online forms write them, and as German
// spreadsheet programs open them.
namespace Csv {

// Utf16 carries its byte order mark; Utf16Le and Utf16Be have none.
enum class Encoding { Utf8, Utf8Bom, Utf16, Utf16Le, Utf16Be, Windows1252 };

// A byte order mark decides; otherwise zero bytes at every other place mark UTF-16 (text never
// holds them, while every Latin letter of UTF-16 has one), text that is valid UTF-8 is UTF-8, and
// anything else is taken as Windows-1252 (the code page of spreadsheets saved on German
// Windows).
Encoding detectEncoding(const QByteArray &bytes);
QString decode(const QByteArray &bytes, Encoding encoding);

// The separator of the first record: ";", "," or a tab, whichever occurs most outside quotes;
// ";" when none occurs or on a tie.
QChar detectSeparator(QStringView text);

struct Record {
    int line = 0; // line of the file where the record starts, from 1
    QStringList fields;
    bool openQuote = false; // a quote was never closed; it was read as a plain character
};

// Splits text into records. A field in double quotes may hold separators, line breaks and
// doubled quotes; a line break ends a record only outside quotes. A quote that is never closed
// is a plain character of its line. Blank lines are no records.
// Stops after `mostRecords` records when that is not negative.
QList<Record> parse(QStringView text, QChar separator, qsizetype mostRecords = -1);

struct Table {
    Encoding encoding = Encoding::Utf8;
    QChar separator = QLatin1Char(';');
    QList<Record> records; // the header first
};
Table read(const QByteArray &bytes, qsizetype mostRecords = -1);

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
