#pragma once

#include <QMetaType>
#include <QtGlobal>

// The counting rules of the station search, one discovery tick at a time. No sockets: the link
// asks it what a tick means and carries the answer out.
//
// Every tick that finds no open connection is one attempt. The count survives lost connections
// (a link that keeps losing its station still gives up after the same number of attempts in
// all); only "Neu verbinden" starts it afresh.
class DiscoveryCounter {
public:
    enum class Light { Grey, Yellow, Red, Green };

    struct Tick {
        Light light = Light::Yellow;
        bool connect = false; // try a connection to the address the attempt found
        bool giveUp = false;  // stop the timer and offer "Neu verbinden"
    };

    // One tick; `connected` tells whether the connection to the station is open.
    Tick tick(bool connected);
    // "Neu verbinden": a fresh count.
    void restart() { m_attempts = 0; }
    quint16 attempts() const { return m_attempts; }

private:
    quint16 m_attempts = 0;
};

Q_DECLARE_METATYPE(DiscoveryCounter::Light)
