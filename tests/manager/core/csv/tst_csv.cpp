/*
 * Checks the Csv functions against tables of small inputs: finding the encoding of raw bytes,
 * finding the separator in decoded text, splitting into records, and writing a text field. Each
 * data slot fills the table that the slot of the same stem runs through row by row. The records
 * are compared in one string form, so that line number, fields and the open-quote flag are judged
 * together. The last test leads the whole path at once, from written fields to bytes and back
 * through the reader.
 */
#include "manager/core/csv/Csv.h"
#include "shared/Windows1252.h"

#include <QtTest>

// QTest keeps the values of a data column by their metatype, so the enum must be known as one
// before it can be a column.
Q_DECLARE_METATYPE(Csv::Encoding)

namespace {
// Records as "line:field|field" so that a table row shows a whole file's outcome.
QStringList shown(const QList<Csv::Record> &records)
{
    // A field that holds a "|" would look like two fields here, so rows for this helper must do
    // without that character.
    QStringList out;
    for (const Csv::Record &r : records)
        out << QStringLiteral("%1:%2%3")
                   .arg(r.line)
                   .arg(r.fields.join(QLatin1Char('|')))
                   .arg(r.openQuote ? QStringLiteral(" (offen)") : QString());
    return out;
}
} // namespace

class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void encoding_data();
    void encoding();
    void separator_data();
    void separator();
    void records_data();
    void records();
    void textField_data();
    void textField();
    void writtenFileReadsBack();
};

void TestCsv::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Csv::Encoding>("encoding");
    QTest::addColumn<QString>("text");
    const QString text = QStringLiteral("Müller;Jörg;Straße");
    QTest::newRow("UTF-8") << text.toUtf8() << Csv::Encoding::Utf8 << text;
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << Csv::Encoding::Utf8Bom << text;
    // In Windows-1252 the "ü" is the single byte FC, which no valid UTF-8 text contains; that is
    // what tells the two encodings apart here.
    QTest::newRow("Windows-1252") << Windows1252::fromUnicode(text) << Csv::Encoding::Windows1252
                                  << text;
    QTest::newRow("Windows-1252 euro and quotes")
        << QByteArray("\x80 \x84x\x93") << Csv::Encoding::Windows1252 << QStringLiteral("€ „x“");
    // Pure ASCII has the same bytes in UTF-8 and Windows-1252; the row pins that UTF-8 is the
    // answer then.
    QTest::newRow("plain ASCII") << QByteArray("Name;Verein") << Csv::Encoding::Utf8
                                 << QStringLiteral("Name;Verein");
    QByteArray utf16("\xFF\xFE");
    // The low byte goes first, as the mark FF FE announces: "ü" (U+00FC) becomes FC 00.
    for (const QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    QTest::newRow("UTF-16 with mark") << utf16 << Csv::Encoding::Utf16 << text;
    // Without a mark the zero bytes of its Latin letters give UTF-16 away, in either order.
    const QString list = QStringLiteral("Name;Klasse;Bogen\r\nMüller Jörg;Herren;LB\r\n");
    QByteArray le, be;
    for (const QChar c : list) {
        le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 LE without mark") << le << Csv::Encoding::Utf16Le << list;
    QTest::newRow("UTF-16 BE without mark") << be << Csv::Encoding::Utf16Be << list;
    // The length is given because a plain C string would end at the zero byte. 23 bytes reach to
    // the end of "SV": 12 for the first line with its break, 11 for "Anna", the zero and "Alt;SV".
    QTest::newRow("a stray zero byte is no UTF-16")
        << QByteArray("Name;Verein\nAnna\0Alt;SV\n", 23) << Csv::Encoding::Utf8
        << QString::fromUtf8("Name;Verein\nAnna\0Alt;SV\n", 23);
    QTest::newRow("empty") << QByteArray() << Csv::Encoding::Utf8 << QString();
}

void TestCsv::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Csv::Encoding, encoding);
    QFETCH(QString, text);
    QCOMPARE(Csv::detectEncoding(bytes), encoding);
    // Decoding gets the expected encoding, and the expected text holds no byte order mark, so
    // decode has to drop the mark for both encodings that carry one.
    QCOMPARE(Csv::decode(bytes, encoding), text);
}

void TestCsv::separator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("semicolons") << "Name;Verein;Klasse\nA,B;C;D"
                                << ";";
    QTest::newRow("commas") << "Name,Verein,Klasse\nA;B,C,D"
                            << ",";
    QTest::newRow("tabs") << "Name\tVerein\nA\tB"
                          << "\t";
    // Two semicolons stand inside the quotes and two commas outside. If the quoted ones counted,
    // it would be a tie, and a tie goes to the semicolon.
    QTest::newRow("quoted separators do not count") << "\"Name;Nach;Vor\",Verein,Klasse\n"
                                                    << ",";
    QTest::newRow("tie: semicolon") << "Name;Verein,Klasse"
                                    << ";";
    QTest::newRow("one column") << "Name\nMax"
                                << ";";
    // Over the whole text four commas would beat one semicolon; the first record alone has one
    // semicolon and no comma.
    QTest::newRow("only the first record counts") << "Name;Verein\nA,B,C,D,E"
                                                  << ";";
}

void TestCsv::separator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QCOMPARE(QString(Csv::detectSeparator(text)), separator);
}

void TestCsv::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("plain") << "a;b\nc;d\n" << QStringList{"1:a|b", "2:c|d"};
    QTest::newRow("CR LF and no final break") << "a;b\r\nc;d" << QStringList{"1:a|b", "2:c|d"};
    QTest::newRow("old Mac breaks") << "a;b\rc;d\r" << QStringList{"1:a|b", "2:c|d"};
    QTest::newRow("quoted separator") << "\"Meier; Hans\";SV" << QStringList{"1:Meier; Hans|SV"};
    QTest::newRow("doubled quote") << "\"Der \"\"Bär\"\"\";x" << QStringList{"1:Der \"Bär\"|x"};
    QTest::newRow("line break in quotes counts lines")
        << "Name;Verein\n\"Meier\r\nHans\";SV\nLang;BSV\n"
        << QStringList{"1:Name|Verein", "2:Meier\nHans|SV", "4:Lang|BSV"};
    QTest::newRow("blank and empty lines are no records") << "a;b\n\n   \n;;\nc;d\n"
                                                          << QStringList{"1:a|b", "5:c|d"};
    // A separator at the end of the line opens one more field, so four fields come out, the second
    // and the last of them empty.
    QTest::newRow("empty fields kept") << "a;;c;\n" << QStringList{"1:a||c|"};
    QTest::newRow("blanks before an opening quote") << "a; \"b;c\"\n" << QStringList{"1:a|b;c"};
    QTest::newRow("quote inside a field is a character") << "12\" Zoll;x\n"
                                                         << QStringList{"1:12\" Zoll|x"};
    // A quote that is never closed is a character of its line; the rows behind it stay rows.
    QTest::newRow("quote never closed") << "a;b\n\"Meier;x\nc;d\n"
                                        << QStringList{"1:a|b", "2:\"Meier|x (offen)", "3:c|d"};
    QTest::newRow("quote never closed, after blanks and closed quotes")
        << "\"a\";b\n  \"Meier;x\r\nc;\"\"d\"\"\ne;f"
        << QStringList{"1:a|b", "2:  \"Meier|x (offen)", "3:c|d\"\"", "4:e|f"};
    QTest::newRow("quote never closed in the last field")
        << "a;b\nc;\"d" << QStringList{"1:a|b", "2:c|\"d (offen)"};
}

void TestCsv::records()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    // The separator comes from the text itself, so the first record of a new row decides how the
    // whole row is split.
    QCOMPARE(shown(Csv::parse(text, Csv::detectSeparator(text))), records);
}

void TestCsv::textField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Müller Hans"
                           << "Müller Hans";
    QTest::newRow("separator") << "Meier; Hans"
                               << "\"Meier; Hans\"";
    QTest::newRow("comma is no separator here") << "Meier, Hans"
                                                << "Meier, Hans";
    QTest::newRow("quote") << "Der \"Bär\""
                           << "\"Der \"\"Bär\"\"\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    // The apostrophe comes first, so that a spreadsheet takes the field for text and not for a
    // formula; the quotes inside then force quoting and are doubled.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+49 123"
                          << "'+49 123";
    QTest::newRow("minus") << "-1"
                           << "'-1";
    QTest::newRow("at") << "@home"
                        << "'@home";
    // Only a leading sign gets the apostrophe; a hyphen further on leaves the name as it is.
    QTest::newRow("double name keeps its hyphen") << "Müller-Lüdenscheidt"
                                                  << "Müller-Lüdenscheidt";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCsv::textField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(Csv::textField(text, QLatin1Char(';')), field);
}

void TestCsv::writtenFileReadsBack()
{
    // These cells are already in file form. The writer must not quote them again, or the names
    // would read back with quotes around them.
    const QList<QStringList> rows{
        {"Name", "Verein", "Punkte"},
        {Csv::textField("Meier; Hans", ';'), Csv::textField("SV \"Adler\"", ';'),
         Csv::numberField(512)},
        {Csv::textField("Ödön\nZweizeilig", ';'), Csv::textField("", ';'), Csv::numberField(0)}};
    const QByteArray bytes = Csv::utf8WithBom(rows, QLatin1Char(';'));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const Csv::Table table = Csv::read(bytes);
    QCOMPARE(table.encoding, Csv::Encoding::Utf8Bom);
    QCOMPARE(table.separator, QLatin1Char(';'));
    QCOMPARE(shown(table.records),
             (QStringList{"1:Name|Verein|Punkte", "2:Meier; Hans|SV \"Adler\"|512",
                          "3:Ödön\nZweizeilig||0"}));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
