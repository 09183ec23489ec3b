/*
 * Packs a list of strings into one text and splits it again. An empty entry survives the round
 * trip: "a", "", "b" becomes a, two breaks, b and a break.
 */
#include "manager/store/ListMemo.h"

namespace ListMemo {

QString encode(const QStringList &entries)
{
    QString out;
    for (const QString &e : entries)
        out += e + QStringLiteral("\r\n");
    return out;
}

QStringList decode(const QString &memo)
{
    QStringList entries;
    QString current;
    bool pending = false; // characters seen since the last break
    for (qsizetype i = 0; i < memo.size(); ++i) {
        const QChar c = memo.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            entries << current;
            current.clear();
            pending = false;
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break and
            // add an empty entry.
            if (c == QLatin1Char('\r') && i + 1 < memo.size() &&
                memo.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        entries << current;
    return entries;
}

} // namespace ListMemo
