#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>
#include <utility>

class QHttpServerRequest;

// One answer of the server: status, type and body. The server adds the headers every answer
// carries (length, security, caching).
struct HttpReply {
    HttpReply(int status = 200, QByteArray contentType = {}, QByteArray body = {},
              bool cacheable = false, QByteArray deflated = {})
        : status(status), contentType(std::move(contentType)), body(std::move(body)),
          cacheable(cacheable), deflated(std::move(deflated))
    {
    }

    int status;
    QByteArray contentType;
    QByteArray body;
    bool cacheable; // a file compiled into the program: browsers may keep it a while
    // The body compressed for "Content-Encoding: deflate", sent to a client that accepts it;
    // empty: always the plain body.
    QByteArray deflated;
    QList<QPair<QByteArray, QByteArray>> headers; // beyond the ones every answer carries
};

// A set of paths the server answers, registered on a LiveServer. A set says nothing for a path
// that is not its own; the next set is asked, and a path no set knows gets the 404 page.
class RouteSet {
public:
    virtual ~RouteSet() = default;
    virtual std::optional<HttpReply> reply(const QHttpServerRequest &request) = 0;
};
