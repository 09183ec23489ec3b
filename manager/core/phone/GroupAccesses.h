#pragma once

#include "manager/store/PhoneScoringTables.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TournamentFile;
struct TournamentSettings;

// The accesses of the groups to their scoring pages: one random token per group and day.
namespace GroupAccesses {

// A fresh token: 128 random bits from the system's generator, as 26 characters of base 32
// (capital letters and digits, which a QR code holds compactly).
QString makeToken();

// The link a group's token opens: http://<address>:<port>/g/<token>.
QString link(const QString &address, int port, const QString &token);

// The address and port the scoring pages are served on, as set (`LiveAddress`,
// KORVANE_LIVE_ADDRESS; `LivePort`, KORVANE_LIVE_PORT); no port: live results are off and cards
// carry no link.
struct Served {
    QString address;
    int port = 0;
};
std::optional<Served> served();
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

// The tokens of a print run of cards. A token a card needs and the file does not hold yet is
// made at once but written only with the card's print mark (write()), in the same transaction:
// a run that fails leaves no token behind that no card carries.
class CardTokens {
public:
    CardTokens(const Served &served, TournamentFile &file);
    // The link for a group and day; empty for a card without a group.
    QString linkFor(int gruppe, int tag);
    // Writes the tokens made since the last call (inside the caller's transaction).
    void write();

private:
    Served m_served;
    TournamentFile &m_file;
    QHash<QPair<int, int>, QString> m_known;
    QList<GroupAccess> m_pending;
};

} // namespace GroupAccesses
