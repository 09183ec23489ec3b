#pragma once

#include <QByteArray>
#include <optional>

class QHttpServerRequest;

// One answer of the server: status, type and body. The server adds the headers every answer
// carries (length, security, caching).
struct HttpReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    bool cacheable = false; // a file compiled into the program: browsers may keep it a while
};

// A set of paths the server answers, registered on a LiveServer. A set says nothing for a path
// that is not its own; the next set is asked, and a path no set knows gets the 404 page.
class RouteSet {
public:
    virtual ~RouteSet() = default;
    virtual std::optional<HttpReply> reply(const QHttpServerRequest &request) = 0;
};
