#pragma once

#include "manager/web/RouteSet.h"

#include <QString>
#include <span>

// The files compiled into the program that route sets serve as they are: pages, scripts,
// styles and icons.
namespace PageAssets {

struct Asset {
    const char *path;     // where it is served
    const char *resource; // the file in the program's resources
    const char *type;
    bool cacheable;
};

// The contents of a file in the program's resources.
QByteArray resource(const char *name);
// The asset of `assets` served at `path`, if any.
std::optional<HttpReply> reply(const QString &path, std::span<const Asset> assets);

} // namespace PageAssets
