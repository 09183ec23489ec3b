/*
 * Keeps a bucket per token and works out its refill from the time passed whenever it is read, so
 * no timer is needed.
 */
#include "manager/core/phone/WriteLimit.h"

#include <cmath>

namespace {
// Buckets kept before the full ones are forgotten.
constexpr qsizetype kForgetAbove = 1024;
} // namespace

WriteLimit::WriteLimit(int burst, double perSecond) : m_burst(burst), m_perSecond(perSecond) {}

double WriteLimit::levelAt(const Bucket &b, qint64 nowMs) const
{
    // With the defaults, a level of 0.5 reaches 1.0 after 250 ms (0.25 × 2).
    return std::min(double(m_burst), b.level + (nowMs - b.at) / 1000.0 * m_perSecond);
}

bool WriteLimit::take(const QString &token, qint64 nowMs)
{
    auto it = m_buckets.find(token);
    // Only full buckets are dropped, so the map can still grow beyond the threshold while many are
    // partly used.
    if (it == m_buckets.end() && m_buckets.size() >= kForgetAbove)
        forgetFull(nowMs);
    if (it == m_buckets.end())
        it = m_buckets.insert(token, Bucket{double(m_burst), nowMs});
    const double level = levelAt(*it, nowMs);
    if (level < 1.0) {
        *it = Bucket{level, nowMs};
        return false;
    }
    *it = Bucket{level - 1.0, nowMs};
    return true;
}

void WriteLimit::forgetFull(qint64 nowMs)
{
    m_buckets.removeIf(
        [&](QHash<QString, Bucket>::iterator it) { return levelAt(it.value(), nowMs) >= m_burst; });
}

int WriteLimit::retryAfter(const QString &token, qint64 nowMs) const
{
    const auto it = m_buckets.constFind(token);
    if (it == m_buckets.cend())
        return 0;
    const double missing = 1.0 - levelAt(*it, nowMs);
    // At level 0.4 and 2 per second, 0.6 / 2 = 0.3 s is rounded up to 1.
    return missing <= 0 ? 0 : int(std::ceil(missing / m_perSecond));
}
