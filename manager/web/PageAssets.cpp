/*
 * Looks a path up in a caller's asset table and answers with the embedded file.
 */
#include "manager/web/PageAssets.h"

#include <QFile>

namespace PageAssets {

QByteArray resource(const char *name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<HttpReply> reply(const QString &path, std::span<const Asset> assets)
{
    // The path must match exactly, case included; the first entry wins when two share one.
    for (const Asset &asset : assets)
        if (path == QLatin1String(asset.path))
            return HttpReply{200, asset.type, resource(asset.resource), asset.cacheable};
    return std::nullopt;
}

} // namespace PageAssets
