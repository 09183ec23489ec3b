#include "manager/update/UpdateVersion.h"

namespace UpdateVersion {

std::optional<QString> parseBuildNumber(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    for (const char c : body)
        if (c < '0' || c > '9')
            return std::nullopt;
    qsizetype first = 0;
    while (first < body.size() - 1 && body.at(first) == '0')
        ++first;
    return QString::fromLatin1(body.mid(first));
}

bool isNewer(const QString &builtIn, const QString &fetched)
{
    // Without leading zeros the longer number is the larger one, and equal lengths compare
    // digit by digit, so no number is too long to compare.
    if (fetched.size() != builtIn.size())
        return fetched.size() > builtIn.size();
    return fetched > builtIn;
}

} // namespace UpdateVersion
