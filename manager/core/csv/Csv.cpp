/*
 * Turns the raw bytes of a CSV file into records and builds such files for writing. Reading runs
 * in a fixed chain: the encoding is guessed from the bytes, the bytes become text, the separator
 * is counted in the first line, and a character-by-character parser splits the text. Writing goes
 * the other way: fields are escaped one by one, then joined and encoded. No state is kept between
 * calls, so the separator used for escaping must be handed over again for joining.
 */
#include "manager/core/csv/Csv.h"

#include "shared/Windows1252.h"

#include <QStringDecoder>
#include <array>
#include <optional>

namespace Csv {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr QChar kQuote = QLatin1Char('"');

bool startsWithUtf16Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// UTF-16 without a mark: the zero bytes of its Latin characters stand all at odd places (little
// endian) or all at even places (big endian). Looked for in the first few kilobytes.
std::optional<Encoding> unmarkedUtf16(const QByteArray &bytes)
{
    // Rounded down to an even count, so that reading the byte at i + 1 stays in range: 7 bytes
    // give n = 6.
    const qsizetype n = qMin<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (n < 2)
        return std::nullopt;
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        even += bytes.at(i) == 0;
        odd += bytes.at(i + 1) == 0;
    }
    // With 4096 bytes there are 2048 pairs: little endian needs at least 1024 zeros at odd places
    // and fewer than 256 at even ones. Data full of zeros on both sides matches neither test.
    const qsizetype pairs = n / 2;
    // Most characters of a registration list are Latin; a few zeros are not enough.
    if (odd * 2 >= pairs && even * 8 < pairs)
        return Encoding::Utf16Le;
    if (even * 2 >= pairs && odd * 8 < pairs)
        return Encoding::Utf16Be;
    return std::nullopt;
}

} // namespace

Encoding detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return Encoding::Utf8Bom;
    if (startsWithUtf16Bom(bytes))
        return Encoding::Utf16;
    // Must come before the UTF-8 test: a zero byte is valid UTF-8, so unmarked UTF-16 of plain
    // Latin letters would pass as UTF-8 there.
    if (const std::optional<Encoding> utf16 = unmarkedUtf16(bytes))
        return *utf16;
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is taken.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Encoding::Windows1252 : Encoding::Utf8;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    case Encoding::Utf16: {
        // The decoder reads the byte order from the mark and drops it.
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16.decode(bytes);
    }
    case Encoding::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case Encoding::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case Encoding::Windows1252:
        return Windows1252::toUnicode(bytes);
    case Encoding::Utf8:
        break;
    }
    return QString::fromUtf8(bytes);
}

QChar detectSeparator(QStringView text)
{
    static constexpr std::array<char16_t, 3> candidates{u';', u',', u'\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == kQuote) {
            // A doubled quote flips the state twice and so leaves it as it was.
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        if (quoted)
            continue;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (c == QChar(candidates[i]))
                ++counts[i];
    }
    // Only a strictly higher count replaces the best, so the order of the candidates settles ties:
    // counts of 1, 3 and 3 choose the comma, not the tab.
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return QChar(candidates[best]);
}

QList<Record> parse(QStringView text, QChar separator, qsizetype mostRecords)
{
    QList<Record> records;
    Record record;
    QString field;
    bool quoted = false;      // inside a quoted part
    bool fieldQuoted = false; // the field began with a quote
    bool recordHasText = false;
    int line = 1;
    record.line = line;

    // Where the quote under way opened. A quote that is never closed is read again from there
    // as a plain character of its line, so the rows behind it are not swallowed.
    struct Opened {
        qsizetype at = -1;
        qsizetype records = 0;
        Record record;
        QString field;
        bool recordHasText = false;
        int line = 1;
    } opened;
    // Position of the quote to be read as plain. One is enough: after going back, only a later
    // quote can open, so each return lands further on and the loop comes to an end.
    qsizetype plainQuote = -1;

    auto endField = [&] {
        record.fields << field;
        field.clear();
        fieldQuoted = false;
    };
    // A line of blanks or bare separators such as ";;" is discarded here, because neither sets
    // recordHasText.
    auto endRecord = [&] {
        endField();
        if (recordHasText)
            records << record;
        record = Record();
        recordHasText = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0;; ++i) {
        if (i == n) {
            if (!quoted)
                break;
            records.resize(opened.records);
            record = opened.record;
            record.openQuote = true;
            field = opened.field;
            recordHasText = opened.recordHasText;
            line = opened.line;
            quoted = false;
            fieldQuoted = false;
            plainQuote = opened.at;
            // The loop's ++i then lands on the quote itself, also when it is the very first
            // character (-1 becomes 0).
            i = opened.at - 1;
            continue;
        }
        const QChar c = text.at(i);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // CR LF is one line break.
        const bool crlf =
            c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n');
        if (quoted) {
            if (c == kQuote) {
                // Looks one character ahead: "a""b" gives a"b, while a single quote closes the
                // quoted part. Text after the closing quote is still added to the field.
                if (i + 1 < n && text.at(i + 1) == kQuote) {
                    field += kQuote;
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            if (lineBreak) {
                field += QLatin1Char('\n');
                if (crlf)
                    ++i;
                // Counted although the record goes on, so the next record gets its true line in
                // the file; record.line keeps the line where this one began.
                ++line;
                continue;
            }
            field += c;
            continue;
        }
        // A quote opens a quoted field only at its start; blanks before it are dropped.
        if (c == kQuote && i != plainQuote && !fieldQuoted && field.trimmed().isEmpty()) {
            opened = {i, records.size(), record, field, recordHasText, line};
            field.clear();
            quoted = true;
            fieldQuoted = true;
            // Set by the quote alone, so a line such as "";"" counts as a record although its
            // fields are empty.
            recordHasText = true;
            continue;
        }
        if (c == separator) {
            endField();
            continue;
        }
        if (lineBreak) {
            if (crlf)
                ++i;
            endRecord();
            if (mostRecords >= 0 && records.size() >= mostRecords)
                return records;
            ++line;
            // Set only now because endRecord has replaced the record with a fresh one, whose line
            // is 0.
            record.line = line;
            continue;
        }
        if (!c.isSpace())
            recordHasText = true;
        field += c;
    }
    // Takes in a last line that has no line break. After a closing line break both are empty and
    // no further record arises.
    if (!field.isEmpty() || !record.fields.isEmpty())
        endRecord();
    return records;
}

Table read(const QByteArray &bytes, qsizetype mostRecords)
{
    Table table;
    table.encoding = detectEncoding(bytes);
    const QString text = decode(bytes, table.encoding);
    table.separator = detectSeparator(text);
    table.records = parse(text, table.separator, mostRecords);
    return table;
}

QString textField(const QString &text, QChar separator)
{
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A;B with ";"
    // becomes "'=A;B".
    QString value = text;
    if (!value.isEmpty() && QStringView(u"=+-@").contains(value.at(0)))
        value.prepend(QLatin1Char('\''));
    const bool needsQuotes = value.contains(separator) || value.contains(kQuote) ||
                             value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return value;
    // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
    // would be doubled too.
    value.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + value + kQuote;
}

// Bypasses textField on purpose of the sign: -5 stays a number here, while textField would write
// '-5.
QString numberField(qint64 value)
{
    return QString::number(value);
}

// Fields are joined as they come, so each must already have passed textField or numberField with
// this same separator. The last record ends with CR LF too; an empty list gives the mark alone.
QByteArray utf8WithBom(const QList<QStringList> &records, QChar separator)
{
    QString text;
    for (const QStringList &fields : records) {
        text += fields.join(separator);
        text += QStringLiteral("\r\n");
    }
    return kUtf8Bom + text.toUtf8();
}

} // namespace Csv
