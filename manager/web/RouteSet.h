#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <functional>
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

    // What a route set returns when it answers later, through the `later` it was given.
    static HttpReply later() { return HttpReply(0); }
    bool isLater() const { return status == 0; }
};

// A set of paths the server answers, registered on a LiveServer. A set says nothing for a path
// that is not its own; the next set is asked, and a path no set knows gets the 404 page.
class RouteSet {
public:
    // Gives the answer to a request later, once, on the server's thread; the answer is dropped
    // when the client has gone meanwhile. The request itself is gone by then: a set keeps what
    // it needs of it.
    using Later = std::function<void(const HttpReply &)>;

    virtual ~RouteSet() = default;
    // The answer to `request`, or HttpReply::later() when the set has kept `later` to answer
    // with (a set that must wait for something, e.g. the file, never waits in here).
    virtual std::optional<HttpReply> reply(const QHttpServerRequest &request,
                                           const Later &later) = 0;
};
