#pragma once

#include <QString>

// Settings the programs keep beyond their databases (addresses, the update server). Each one has
// a key in the user's settings file and an environment variable that overrides it, for tests and
// trial runs.
namespace Setting {
QString value(const QString &key, const char *environmentVariable, const QString &fallback);

// The update server's base URL, scheme and host (`UpdateUrl`, KORVANE_UPDATE_URL); "" when none
// is set, and then no update check sends anything.
QString updateUrl();
// The publisher's public key, base64 (`UpdatePublicKey`, KORVANE_UPDATE_KEY); a downloaded
// update runs only with a signature by it.
QString updatePublicKey();
// The port of the live results on the club's network (`LivePort`, KORVANE_LIVE_PORT); "" when
// none is set, and then they stay off until the user switches them on.
QString livePort();
// The address the live results listen on (`LiveAddress`, KORVANE_LIVE_ADDRESS); "" = every IPv4
// address of this computer.
QString liveAddress();
} // namespace Setting
