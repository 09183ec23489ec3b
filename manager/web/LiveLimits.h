#pragma once

#include <QtGlobal>

// How much a client of the pages on the club's network may cost the program. A hostile or broken
// client is closed when it passes one of these; the defaults suit a tournament ground, tests set
// small ones.
struct LiveLimits {
    int maxConnections = 300;    // beyond: closed at once
    qint64 maxHead = 8 * 1024;   // request line and headers together
    int headTimeoutMs = 10'000;  // a begun request must be complete within this
    int idleTimeoutMs = 60'000;  // a kept-alive connection without a request
    int writeTimeoutMs = 20'000; // unsent data that the client does not take
    qint64 maxUnsent = 8 << 20;  // unsent data of one connection
    int pingIntervalMs = 20'000; // push connections are asked for a sign of life this often
    int pongTimeoutMs = 60'000;  // and closed when none came for this long
    int sweepIntervalMs = 1'000; // how often the bounds are checked

    // Entries a group's phones may send at once (a queue after a dead spot in the forest), and
    // how many a second after that.
    int phoneWriteBurst = 60;
    double phoneWritesPerSecond = 2.0;
};
