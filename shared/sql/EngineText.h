#pragma once

#include <QString>

class QSqlError;

// German sentences for the errors of the database engine, whose own texts are English. The
// engine's text follows in parentheses for whoever has to look deeper.
namespace EngineText {

// `code` is the engine's result code (0 when unknown), `engineText` its message. Errors without
// a sentence of their own keep the engine's text alone.
QString german(int code, const QString &engineText);
// The same for an error of Qt's SQLite driver: the engine's own message (the driver's words left
// out), in one line.
QString german(const QSqlError &error);

} // namespace EngineText
