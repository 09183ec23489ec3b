/*
 * Turns the bytes of a CSV file into a preview of registrations and later writes the accepted
 * rows. A Reader parses the table, finds its columns from the header and then takes the records
 * one by one: each ends either as a row to add or with a problem that explains its refusal, and an
 * added row may carry notes as well. The preview stores nothing. Writing is a separate step that
 * hands the accepted entries to RegistrationStore, so the user can look at the problems in
 * between.
 */
#include "manager/core/registration/RegistrationImport.h"

#include "manager/core/registration/RegistrationRules.h"
#include "manager/store/Schema.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <array>

namespace RegistrationImport {
namespace {

// The values index the Columns array, so they must count up from 0 without gaps and ColumnCount
// must stay last.
enum Column { Name, Nachname, Vorname, Verein, Klasse, Bogen, Tage, Tag1, Tag2, ColumnCount };

// A spreadsheet of registrations is small; anything far larger is not one.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

// Header texts are compared in lower case, with umlauts spelt out and everything but letters
// and digits left out: "Tag 1", "tag_1" and "TAG1" are one column.
QString headerKey(const QString &header)
{
    // "Schützen-Klasse" becomes "schuetzenklasse". Lowering the case first means that only the
    // small umlauts need a case below.
    QString key;
    for (const QChar c : header.toLower()) {
        switch (c.unicode()) {
        case u'ä':
            key += QStringLiteral("ae");
            break;
        case u'ö':
            key += QStringLiteral("oe");
            break;
        case u'ü':
            key += QStringLiteral("ue");
            break;
        case u'ß':
            key += QStringLiteral("ss");
            break;
        default:
            if (c.isLetterOrNumber())
                key += c;
        }
    }
    return key;
}

// The keys of the table must be spelt as headerKey() returns them; one with a capital, a blank or
// an umlaut would never be found.
std::optional<Column> columnOf(const QString &header)
{
    static const QHash<QString, Column> known{{QStringLiteral("name"), Name},
                                              {QStringLiteral("nachvorname"), Name},
                                              {QStringLiteral("schuetze"), Name},
                                              {QStringLiteral("nachname"), Nachname},
                                              {QStringLiteral("familienname"), Nachname},
                                              {QStringLiteral("vorname"), Vorname},
                                              {QStringLiteral("verein"), Verein},
                                              {QStringLiteral("klasse"), Klasse},
                                              {QStringLiteral("schuetzenklasse"), Klasse},
                                              {QStringLiteral("bogen"), Bogen},
                                              {QStringLiteral("bogenklasse"), Bogen},
                                              {QStringLiteral("tage"), Tage},
                                              {QStringLiteral("anwtage"), Tage},
                                              {QStringLiteral("anwesend"), Tage},
                                              {QStringLiteral("tag1"), Tag1},
                                              {QStringLiteral("tag2"), Tag2}};
    const auto it = known.constFind(headerKey(header));
    if (it == known.cend())
        return std::nullopt;
    return *it;
}

using Columns = std::array<int, ColumnCount>;

// A column that is missing stays at -1. When two headers mean the same column the first one wins:
// "Name;Verein;Schütze" gives Name 0 and Verein 1, and the third column is ignored.
Columns findColumns(const QStringList &header)
{
    Columns columns;
    columns.fill(-1);
    for (qsizetype i = 0; i < header.size(); ++i)
        if (const std::optional<Column> c = columnOf(header.at(i)); c && columns[*c] < 0)
            columns[*c] = int(i);
    return columns;
}

// The entry of `list` that `text` names, compared without blanks around and without regard to
// case; as the list spells it.
std::optional<QString> listEntry(const QStringList &list, const QString &text)
{
    // Only the entry is trimmed here; `text` must come without surrounding blanks, as cell()
    // returns it. An empty text matches only an entry that is itself blank.
    for (const QString &entry : list)
        if (entry.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

// "1", "2", "12", "1+2", "Tag 1 und 2", "beide": the days a cell names.
std::optional<int> daysOf(const QString &text)
{
    // Letters and signs are passed over and only digits count, so "Tag 1 und 2" and "2+1" both
    // give 12. Another digit spoils the whole cell: "10" is refused at its 0, although the 1 was
    // already found.
    const QString t = text.toLower();
    bool one = false, two = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('1'))
            one = true;
        else if (c == QLatin1Char('2'))
            two = true;
        else if (c.isDigit())
            return std::nullopt;
    }
    // The words count only when they are the whole cell. With neither digit nor word both flags
    // stay false, and attendanceCode() turns that into an empty result.
    if (!one && !two && (t == QStringLiteral("beide") || t == QStringLiteral("alle")))
        one = two = true;
    return RegistrationRules::attendanceCode(one, two);
}

// A cell of a "Tag 1" or "Tag 2" column: ticked or not.
std::optional<bool> tickOf(const QString &text)
{
    static const QSet<QString> yes{
        QStringLiteral("x"),   QStringLiteral("1"), QStringLiteral("ja"),   QStringLiteral("j"),
        QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("wahr"), QStringLiteral("true"),
        QStringLiteral("✓"),   QStringLiteral("✔")};
    // An empty cell means no. As cell() also returns an empty text for a column the file lacks, a
    // file with only "Tag 1" reads as not ticked for day 2.
    static const QSet<QString> no{QString(),
                                  QStringLiteral("0"),
                                  QStringLiteral("nein"),
                                  QStringLiteral("n"),
                                  QStringLiteral("no"),
                                  QStringLiteral("falsch"),
                                  QStringLiteral("false"),
                                  QStringLiteral("-")};
    const QString t = text.toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    // Neither list knows the text: the caller reports it instead of taking it for a no.
    return std::nullopt;
}

// Characters no one types at the desk: control characters (line breaks and tabs become blanks)
// and the marks that turn the direction of text, which would make a name read otherwise than it
// is stored. Returns whether any was there.
bool removeHidden(QString &text)
{
    // The text is compacted in place. `out` never runs ahead of `i`, so no character is
    // overwritten before it has been read.
    bool removed = false;
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        const char16_t u = c.unicode();
        const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
                          u == 0x200E || u == 0x200F || u == 0x061C;
        // This test must come before the next one: a tab is a control character too and would
        // otherwise be dropped, joining "Muster\tMax" into one word. A character replaced by a
        // blank does not count as removed.
        if (c.category() == QChar::Other_Control && c.isSpace()) {
            c = QLatin1Char(' ');
        } else if (bidi || c.category() == QChar::Other_Control) {
            removed = true;
            continue;
        }
        text[out++] = c;
    }
    text.truncate(out);
    return removed;
}

QString quoted(const QString &text)
{
    return QStringLiteral("„%1“").arg(text);
}

// `name` must be a column of this table, since the result of the lookup is dereferenced at once.
const Schema::Column &archerColumn(const QString &name)
{
    return *Schema::table(Schema::Kind::Tournament, QStringLiteral("Schütze")).column(name);
}

// Names are the same registration when they read the same as stored, case aside.
QString nameKey(const QString &name)
{
    // Cutting to the column's width makes two long names that differ only beyond it one
    // registration, because they would be stored alike. Registered names and names from the file
    // both go through here, so their keys can be compared.
    return Schema::cut(archerColumn(QStringLiteral("Name")), name.simplified()).toCaseFolded();
}

// Serves a single read(): the names seen and the preview pile up in the members and are not reset.
// The settings are held by reference and must outlive the reader.
class Reader {
public:
    Reader(const TournamentSettings &settings, const QList<Archer> &registered)
        : m_settings(settings)
    {
        for (const Archer &a : registered)
            m_registered.insert(nameKey(a.name));
    }

    Preview read(const QByteArray &bytes)
    {
        // Read no further than one row past the bound: that is enough to refuse the file.
        const Csv::Table table = Csv::read(bytes, kMostRows + 2);
        m_preview.encoding = table.encoding;
        m_preview.separator = table.separator;
        if (table.records.isEmpty()) {
            fileProblem(QStringLiteral("Die Datei enthält keine Anmeldungen."));
            return m_preview;
        }
        // A full file has 32001 records, the header and 32000 rows. Reading stops at 32002, so
        // that one extra record is what tells a file that is too long from one that just fits.
        if (table.records.size() > kMostRows + 1) {
            fileProblem(QStringLiteral("Die Datei enthält mehr als %1 Anmeldungen, mehr als ein "
                                       "Turnier aufnimmt; es wird nichts übernommen.")
                            .arg(QLocale(QLocale::German).toString(kMostRows)));
            return m_preview;
        }
        // Set before the columns are checked, so that refusedRows() counts all rows of a file that
        // is refused for a missing column.
        m_preview.dataRows = int(table.records.size()) - 1;
        m_columns = findColumns(table.records.first().fields);
        if (!checkColumns())
            return m_preview;
        for (qsizetype i = 1; i < table.records.size(); ++i)
            readRecord(table.records.at(i));
        return m_preview;
    }

private:
    void fileProblem(const QString &text) { m_preview.problems << Problem{0, text, true}; }
    void problem(int line, const QString &text, bool skipped = true)
    {
        m_preview.problems << Problem{line, text, skipped};
    }

    bool checkColumns()
    {
        // Missing columns are collected rather than stopping at the first, so the user learns of
        // them together; the grown list tells that there were some. A missing club column is no
        // problem, the club is then empty, and without day columns the usual days apply.
        const int before = int(m_preview.problems.size());
        if (m_columns[Name] < 0 && m_columns[Nachname] < 0 && m_columns[Vorname] < 0)
            fileProblem(QStringLiteral("Die Datei hat keine Spalte „Name“ (oder „Nachname“ "
                                       "und „Vorname“)."));
        if (m_columns[Klasse] < 0)
            fileProblem(QStringLiteral("Die Datei hat keine Spalte „Klasse“."));
        if (m_columns[Bogen] < 0)
            fileProblem(QStringLiteral("Die Datei hat keine Spalte „Bogen“."));
        return m_preview.problems.size() == before;
    }

    QString cell(const Csv::Record &record, Column column)
    {
        // A record may have fewer fields than the header; what is missing at its end reads as
        // empty, like a column the file does not have.
        const int i = m_columns[column];
        if (i < 0 || i >= record.fields.size())
            return {};
        // Line breaks in a quoted cell and runs of blanks become single blanks.
        QString text = record.fields.at(i);
        // The flag is only ever raised here; readRecord() lowers it before it reads the first cell
        // of a row.
        if (removeHidden(text))
            m_hiddenRemoved = true;
        // Tidied last, because a mark removed from between two blanks leaves both of them
        // standing.
        return text.simplified();
    }

    QString nameOf(const Csv::Record &record)
    {
        // A name column takes precedence even when its cell is empty in this row; surname and
        // first name are then not tried.
        if (m_columns[Name] >= 0)
            return cell(record, Name);
        // Surname first, as the desk's name box wants it.
        QStringList parts{cell(record, Nachname), cell(record, Vorname)};
        // Without this a row with a surname alone would end in a blank: "Muster" and "" give
        // "Muster", "Muster" and "Max" give "Muster Max".
        parts.removeAll(QString());
        return parts.join(QLatin1Char(' '));
    }

    // The attendance code, or a problem.
    std::optional<int> daysFor(const Csv::Record &record)
    {
        using namespace RegistrationRules;
        const DayBoxes usual = defaultDayBoxes(m_settings.dauer);
        // A one-day tournament has only the first day, whatever the file says.
        if (usual.oneDay || (m_columns[Tage] < 0 && m_columns[Tag1] < 0 && m_columns[Tag2] < 0))
            return attendanceCode(usual.tag1, usual.tag2);
        // A days column wins over the two tick columns. Its empty cell means the usual days,
        // whereas two tick cells left empty are refused below for want of a day.
        if (m_columns[Tage] >= 0) {
            const QString days = cell(record, Tage);
            if (days.isEmpty())
                return attendanceCode(usual.tag1, usual.tag2);
            const std::optional<int> code = daysOf(days);
            if (!code)
                problem(
                    record.line,
                    QStringLiteral("%1 ist keine Tagesangabe (1, 2 oder 12).").arg(quoted(days)));
            return code;
        }
        // Both cells are read before either result is tested, so a row with two unreadable ticks
        // gets a problem for each.
        const std::optional<bool> tag1 = tick(record, Tag1);
        const std::optional<bool> tag2 = tick(record, Tag2);
        if (!tag1 || !tag2)
            return std::nullopt;
        const std::optional<int> code = attendanceCode(*tag1, *tag2);
        if (!code)
            problem(record.line, noDayMessage());
        return code;
    }

    std::optional<bool> tick(const Csv::Record &record, Column column)
    {
        const QString text = cell(record, column);
        const std::optional<bool> ticked = tickOf(text);
        if (!ticked)
            problem(record.line, QStringLiteral("%1 in der Spalte „Tag %2“ ist weder ja noch nein.")
                                     .arg(quoted(text))
                                     .arg(column == Tag1 ? 1 : 2));
        return ticked;
    }

    // Returns early at the first reason for refusal, which has been put among the problems by
    // then. Only a row that passes every check reaches m_seen and the preview's rows.
    void readRecord(const Csv::Record &record)
    {
        using namespace RegistrationRules;
        m_hiddenRemoved = false;
        const QString name = capitalizeName(nameOf(record));
        const QString verein = capitalizeFirst(cell(record, Verein));
        const QString klasse = cell(record, Klasse);
        const QString bogen = cell(record, Bogen);

        // Both days are set to true because daysFor() judges the days separately;
        // validationMessage() can then only object to name, bow or class.
        Entry entry{
            name, verein, listEntry(m_settings.klassen, klasse), listEntry(m_settings.bogen, bogen),
            true, true};
        // The branches follow the order of validationMessage(), name, bow, class, so that the more
        // exact text replaces the matching complaint. With an unknown class and an empty bow cell
        // the message remains that the bow is missing.
        if (std::optional<QString> message = validationMessage(entry)) {
            // The desk's first complaint, told more exactly when a class or bow was given but
            // is not one of the tournament's.
            if (!name.isEmpty() && !entry.bogen && !bogen.isEmpty())
                message = QStringLiteral("Die Bogenklasse %1 gibt es in diesem Turnier nicht.")
                              .arg(quoted(bogen));
            else if (!name.isEmpty() && entry.bogen && !entry.klasse && !klasse.isEmpty())
                message = QStringLiteral("Die Schützenklasse %1 gibt es in diesem Turnier nicht.")
                              .arg(quoted(klasse));
            problem(record.line, *message);
            return;
        }
        // An empty result needs no message here: daysFor() or tick() has already reported it.
        const std::optional<int> anwTage = daysFor(record);
        if (!anwTage)
            return;

        const QString key = nameKey(name);
        if (m_registered.contains(key)) {
            problem(record.line, QStringLiteral("%1 ist bereits angemeldet.").arg(quoted(name)));
            return;
        }
        if (const auto it = m_seen.constFind(key); it != m_seen.cend()) {
            problem(record.line,
                    QStringLiteral("%1 steht schon in Zeile %2.").arg(quoted(name)).arg(*it));
            return;
        }
        m_seen.insert(key, record.line);

        // From here on the row is certain to be added, hence the `false` in these notes. A refused
        // row gets none of them.
        if (m_hiddenRemoved)
            problem(record.line,
                    QStringLiteral("Steuerzeichen oder Zeichen zur Schreibrichtung wurden "
                                   "entfernt."),
                    false);
        if (record.openQuote)
            problem(record.line,
                    QStringLiteral("Ein Anführungszeichen wird nicht geschlossen; es zählt als "
                                   "Zeichen des Textes."),
                    false);
        noteCut(record.line, QStringLiteral("Name"), QStringLiteral("Der Name"), name);
        noteCut(record.line, QStringLiteral("Verein"), QStringLiteral("Der Verein"), verein);
        // Class and bow hold a value here, since validationMessage() found nothing to object to,
        // and they carry the spelling of the tournament's lists. Name and club go in uncut; the
        // notes above only announce the cut.
        m_preview.rows << Row{record.line, {name, verein, *entry.klasse, *entry.bogen, *anwTage}};
    }

    // A text of exactly the column's width fits and gets no note.
    void noteCut(int line, const QString &column, const QString &what, const QString &text)
    {
        const Schema::Column &c = archerColumn(column);
        if (text.size() <= c.width)
            return;
        problem(line,
                QStringLiteral("%1 wird auf %2 Zeichen gekürzt: %3.")
                    .arg(what)
                    .arg(c.width)
                    .arg(quoted(Schema::cut(c, text))),
                false);
    }

    const TournamentSettings &m_settings;
    QSet<QString> m_registered;
    QHash<QString, int> m_seen; // name key → line of its first row
    Columns m_columns{};
    bool m_hiddenRemoved = false; // a cell of the row under way held hidden characters
    Preview m_preview;
};

} // namespace

Preview preview(const QByteArray &bytes, const TournamentSettings &settings,
                const QList<Archer> &registered)
{
    return Reader(settings, registered).read(bytes);
}

Preview previewFile(const QString &path, TournamentFile &tournament)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                             .arg(path, file.errorString()));
    // Checked before readAll(), so that a huge file chosen by mistake is not loaded into memory.
    if (file.size() > kLargestFile)
        throw StoreError(
            QStringLiteral("Die Datei „%1“ ist zu groß für eine Anmeldeliste.").arg(path));
    const QByteArray bytes = file.readAll();
    return preview(bytes, tournament.settings(), tournament.archers());
}

// Rows are taken as the preview left them, without a second look for names already registered, so
// they belong to a preview of this same tournament. The order of the rows is kept; their line
// numbers are dropped.
QList<Archer> write(TournamentFile &tournament, ConfigDb &config, const QList<Row> &rows,
                    const RegistrationStore::Progress &progress)
{
    QList<RegistrationStore::Registration> entries;
    entries.reserve(rows.size());
    for (const Row &row : rows)
        entries << row.entry;
    return RegistrationStore::addAll(tournament, config, entries, progress);
}

int refusedRows(const Preview &preview)
{
    // Counted from the rows, not the problems, because one row can have several problems and an
    // added row can have notes: 10 data rows with 8 accepted make 2.
    return preview.dataRows - int(preview.rows.size());
}

QString problemText(const Problem &problem)
{
    if (problem.line == 0)
        return problem.text;
    return QStringLiteral("Zeile %1: %2").arg(problem.line).arg(problem.text);
}

} // namespace RegistrationImport
