#pragma once

#include "manager/store/PhoneScoringTables.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

class TournamentFile;
struct Archer;
struct TournamentSettings;

// The accesses of the groups to their scoring pages: one random token per group and day.
namespace GroupAccesses {

// A fresh token: 128 random bits from the system's generator, as 26 characters of base 32
// (capital letters and digits, which a QR code holds compactly).
QString makeToken();

// The link a group's token opens: http://<address>:<port>/g/<token>.
QString link(const QString &address, int port, const QString &token);

// The address and port the scoring pages are served on: the port as set (`LivePort`,
// KORVANE_LIVE_PORT), the address the server names (ServedAddress). Nothing when no port is set
// (live results are off) or this computer has no address on the network: cards carry no link.
struct Served {
    QString address;
    int port = 0;
};
std::optional<Served> served();
// Why cards printed now carry no link (German, to follow "ohne QR-Code, weil"); "" when they do.
QString whyNoLinks();
// This program serves the pages itself now (its live results are switched on): cards printed
// here carry its own address and port, set or not. Nothing: back to the settings.
void setServedHere(const std::optional<Served> &here);

// Makes a token for every group and day of the tournament (groups 1 to AnzZiele, days 1 to
// Dauer) that has none yet, in one transaction; returns them all.
QList<GroupAccess> ensureAll(TournamentFile &file, const TournamentSettings &tournament);
// Replaces every token by a new one ("Zugänge erneuern"): old links stop working at once.
QList<GroupAccess> renewAll(TournamentFile &file, const TournamentSettings &tournament);

// The day a score card's link is for: the archer's one day of attendance, else the day the
// cards are printed for (the first day when they are printed for both).
int cardDay(int dauer, int printDay, int anwTage);
// The group and day whose link a card of `archer` carries when printed for `printDay`.
QPair<int, int> cardAccess(const Archer &archer, int dauer, int printDay);

// The tokens of the score cards: the file's, and those made for cards whose group and day have
// none yet. A token a card needs and the file does not hold yet is made at once but written only
// with the card's print mark (write()), in the same transaction: a run that fails leaves no
// token behind that no card carries. The printing desk keeps one for its preview and its runs,
// so that a card prints with the link its preview showed.
class CardTokens {
public:
    CardTokens(const Served &served, TournamentFile &file);
    // Where the links point from now on.
    void setServed(const Served &served) { m_served = served; }
    // The link for a group and day; empty for a card without a group.
    QString linkFor(int gruppe, int tag);
    // Reads the file's tokens again (renewed meanwhile, or a run's write rolled back): a token
    // made here stays only for a group and day that the file still has none for, and is written
    // again with its next card. Throws StoreError.
    void reload();
    // Writes the tokens made here and not written yet (inside the caller's transaction); with
    // `used`, only those of these groups and days.
    void write();
    void write(const QSet<QPair<int, int>> &used);

private:
    using Key = QPair<int, int>; // group, day
    Served m_served;
    TournamentFile &m_file;
    QHash<Key, QString> m_known; // the file's tokens and those made here
    QHash<Key, QString> m_made;  // made here, as long as the file has none of its own
    QSet<Key> m_written;         // of m_made: written by a run since the last reload
};

} // namespace GroupAccesses
