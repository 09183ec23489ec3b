/*
 * Finds the German sentence for an SQLite error by its result code or by a known phrase in its
 * message, and appends the engine's text. The QSqlError overload only extracts code and message
 * and passes them to the other one.
 */
#include "shared/sql/EngineText.h"

#include <QSqlError>
#include <array>

namespace EngineText {
namespace {

struct Known {
    int code;             // primary result code of the engine
    const char *phrase;   // its usual message, for errors raised with another code
    const char *sentence; // what the user reads
};

// The engine's result codes: SQLITE_BUSY 5, LOCKED 6, READONLY 8, IOERR 10, CORRUPT 11, FULL 13,
// CANTOPEN 14, NOTADB 26.
constexpr std::array<Known, 8> Sentences{{
    {26, "file is not a database", "Die Datei ist keine Datenbank oder ist beschädigt"},
    {8, "attempt to write a readonly database", "Die Datei ist schreibgeschützt"},
    {11, "database disk image is malformed", "Die Datei ist beschädigt"},
    {13, "database or disk is full", "Der Datenträger ist voll"},
    {5, "database is locked", "Die Datei wird gerade von einem anderen Programm benutzt"},
    {6, "database table is locked", "Die Datei wird gerade von einem anderen Programm benutzt"},
    {14, "unable to open database file", "Die Datei kann nicht geöffnet werden"},
    {10, "disk I/O error", "Die Datei kann nicht gelesen oder geschrieben werden"},
}};

} // namespace

QString german(int code, const QString &engineText)
{
    // Extended result codes keep the primary code in their low byte: 266 (a failed read) & 0xFF
    // gives 10, the I/O error.
    const int primary = code & 0xFF;
    for (const Known &known : Sentences) {
        // Each entry is tested by code and by phrase before the next one, so the table's order
        // decides when two would fit. Code 0 means unknown and leaves only the phrase to match.
        if ((primary != 0 && known.code == primary) ||
            engineText.contains(QLatin1String(known.phrase), Qt::CaseInsensitive))
            return engineText.isEmpty() ? QString::fromUtf8(known.sentence)
                                        : QStringLiteral("%1 (%2)").arg(
                                              QString::fromUtf8(known.sentence), engineText);
    }
    return engineText;
}

QString german(const QSqlError &error)
{
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // toInt gives 0 for an empty or non-numeric code, which leaves the search to the phrases.
    return german(error.nativeErrorCode().toInt(), text);
}

} // namespace EngineText
