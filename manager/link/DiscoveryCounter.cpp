#include "manager/link/DiscoveryCounter.h"

#include "shared/WireConstants.h"

#include <limits>

DiscoveryCounter::Tick DiscoveryCounter::tick(bool connected)
{
    Tick t;
    // The light shows the count before this tick: yellow on the first attempt, then by turns.
    t.light = m_attempts % 2 ? Light::Red : Light::Yellow;
    if (connected) {
        t.light = Light::Green;
    } else {
        // Held at its top instead of wrapping, so a long run of timer starts never turns a
        // given-up search into a fresh one.
        if (m_attempts < std::numeric_limits<quint16>::max())
            ++m_attempts;
        t.connect = true;
    }
    // Checked whether or not the connection is open: once the count is used up, any start of
    // the timer ends after one tick.
    if (m_attempts > Wire::AttemptLimit) {
        t.light = Light::Grey;
        t.giveUp = true;
    }
    return t;
}
