#pragma once

#include <QHash>
#include <QString>

// How many writes each group's token may make: a bucket per token that holds `burst` writes and
// fills again at `perSecond`. A phone that sends its queue after a dead spot in the forest fits
// into the bucket; a client that writes without pause is refused until the bucket fills.
class WriteLimit {
public:
    explicit WriteLimit(int burst = 60, double perSecond = 2.0);

    // True when `token` may write now (and counts the write); `nowMs` is a monotonic clock.
    bool take(const QString &token, qint64 nowMs);
    // How long a refused client waits before the next write is allowed, in whole seconds.
    int retryAfter(const QString &token, qint64 nowMs) const;
    // Tokens with a bucket that is not full; a full one is the same as none and is forgotten
    // once many are kept, so that writes to ever new tokens cost no memory beyond a while.
    qsizetype tracked() const { return m_buckets.size(); }
    static QString refusal()
    {
        return QStringLiteral("Zu viele Einträge auf einmal. Bitte kurz warten.");
    }

private:
    struct Bucket {
        double level = 0;
        qint64 at = 0;
    };
    double levelAt(const Bucket &b, qint64 nowMs) const;
    void forgetFull(qint64 nowMs);

    int m_burst;
    double m_perSecond;
    QHash<QString, Bucket> m_buckets;
};
