#pragma once

#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// The HTTP client settings every transfer of the online update uses: the two request headers
// the update server expects, no cookies, no proxy, and time-outs for making the connection and
// for silence while reading.
namespace UpdateHttp {

struct Timeouts {
    int connectMs;
    int readMs;      // longest silence while waiting for or reading the answer
    int totalMs = 0; // longest a whole answer may take (0: no bound)
};
// The start-up check must not hang on for long, not even on a server that drips its answer a
// byte at a time; the menu check and the download may take their time on a slow line.
inline constexpr Timeouts kStartupCheck{2000, 30000, 30000};
inline constexpr Timeouts kMenu{2000, 600000};

inline constexpr char kUserAgent[] = "Mozilla/3.0 (compatible;)";
inline constexpr char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

enum class Method { Get, Head };

// No proxy, whatever the system says.
void configure(QNetworkAccessManager &manager);

// Sends one request. The reply is aborted when its connection is not made within the connect
// time-out, when nothing arrives for the read time-out or when the whole answer takes longer
// than the total time-out; failure() then names the time-out.
QNetworkReply *send(QNetworkAccessManager &manager, Method method, const QUrl &url,
                    Timeouts timeouts);

// For a finished reply: "" when it succeeded with a 2xx status, otherwise the reason as a German
// sentence.
QString failure(QNetworkReply *reply);

} // namespace UpdateHttp
