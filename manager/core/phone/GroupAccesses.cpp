/*
 * Manages the tokens that open the scoring pages and builds the links printed on cards. ensureAll
 * fills the gaps in the file and renewAll replaces the whole set, each in one transaction.
 * CardTokens works ahead of the file: linkFor makes missing tokens in memory, write stores them,
 * and reload brings memory back in line with the file. The address and port come from served,
 * where a value given to setServedHere goes before the settings.
 */
#include "manager/core/phone/GroupAccesses.h"

#include "manager/core/phone/ServedAddress.h"
#include "manager/store/TournamentFile.h"

#include <sodium.h>

namespace GroupAccesses {
namespace {

// Returns only the newly made accesses, not the existing ones; with an empty `existing` that is a
// full set. The days are held to 1 or 2, so 3 targets over 2 days give six accesses.
QList<GroupAccess> withTokens(const TournamentSettings &tournament,
                              const QList<GroupAccess> &existing)
{
    QList<GroupAccess> all;
    for (int gruppe = 1; gruppe <= tournament.anzZiele; ++gruppe)
        for (int tag = 1; tag <= qBound(1, tournament.dauer, 2); ++tag) {
            bool have = false;
            for (const GroupAccess &a : existing)
                if (a.gruppe == gruppe && a.tag == tag)
                    have = true;
            if (!have)
                all << GroupAccess{gruppe, tag, makeToken()};
        }
    return all;
}

} // namespace

QString makeToken()
{
    // The static makes sodium_init run once, before the first bytes are drawn.
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    // Each character takes 5 bits. The 128 bits fill 25 characters, and the 3 bits left over are
    // padded with two zeros for the 26th. At most 12 bits wait in the buffer at a time, so older
    // bits shifted out of its top are already used.
    for (unsigned char b : bytes) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 31]);
    // A plain memset just before the return could be optimised away; sodium_memzero is not.
    sodium_memzero(bytes, sizeof bytes);
    return out;
}

QString link(const QString &address, int port, const QString &token)
{
    return QStringLiteral("http://%1:%2/g/%3").arg(address).arg(port).arg(token);
}

namespace {
std::optional<Served> &servedHere()
{
    static std::optional<Served> here;
    return here;
}
} // namespace

void setServedHere(const std::optional<Served> &here)
{
    servedHere() = here;
}

std::optional<Served> served()
{
    if (servedHere())
        return servedHere();
    const std::optional<quint16> port = ServedAddress::configuredPort();
    if (!port)
        return std::nullopt;
    // The address the server will name: a card is read by phones that reach it there.
    const QString host = ServedAddress::host(ServedAddress::listening());
    if (host.isEmpty())
        return std::nullopt;
    return Served{host, *port};
}

QString whyNoLinks()
{
    // Asks served first, so that pages served by this program count even without a configured
    // port. After that only two causes remain: no port, or no address.
    if (served())
        return {};
    if (!ServedAddress::configuredPort())
        return QStringLiteral("die Live-Ergebnisse aus sind (Netzwerk → „Live-Ergebnisse im "
                              "Netz…“) und Handys ohne sie nichts eintragen können");
    return QStringLiteral("dieser Computer keine Adresse im Netz hat, über die Handys ihn "
                          "erreichen");
}

QList<GroupAccess> ensureAll(TournamentFile &file, const TournamentSettings &tournament)
{
    QList<GroupAccess> all;
    file.db().transaction([&] {
        all = PhoneScoringTables::accesses(file.db());
        // Only the missing accesses are made and stored; the second read then returns them
        // together with those the file already had.
        const QList<GroupAccess> made = withTokens(tournament, all);
        PhoneScoringTables::storeAccesses(file.db(), made);
        all = PhoneScoringTables::accesses(file.db());
    });
    return all;
}

QList<GroupAccess> renewAll(TournamentFile &file, const TournamentSettings &tournament)
{
    QList<GroupAccess> all;
    file.db().transaction([&] {
        // Groups beyond the course keep an access too, so their old links stop as well.
        QList<GroupAccess> fresh = withTokens(tournament, {});
        for (const GroupAccess &old : PhoneScoringTables::accesses(file.db()))
            if (old.gruppe > tournament.anzZiele || old.tag > tournament.dauer)
                fresh << GroupAccess{old.gruppe, old.tag, makeToken()};
        PhoneScoringTables::replaceAccesses(file.db(), fresh);
        all = PhoneScoringTables::accesses(file.db());
    });
    return all;
}

int cardDay(int dauer, int printDay, int anwTage)
{
    if (dauer < 2)
        return 1;
    // An archer who does not shoot on the day printed for gets his own day's link.
    if (anwTage == 1 || anwTage == 2)
        return anwTage;
    // Reached by archers who are not bound to a single day: printDay 2 gives day 2, and any other
    // value gives day 1.
    return printDay == 2 ? 2 : 1;
}

QPair<int, int> cardAccess(const Archer &archer, int dauer, int printDay)
{
    return {archer.gruppeOrZero(), cardDay(dauer, printDay, archer.anwTage)};
}

CardTokens::CardTokens(const Served &served, TournamentFile &file) : m_served(served), m_file(file)
{
    reload();
}

QString CardTokens::linkFor(int gruppe, int tag)
{
    if (gruppe <= 0)
        return {};
    auto it = m_known.find({gruppe, tag});
    if (it == m_known.end()) {
        // Kept in both maps: m_known lets the next call for this group and day return the same
        // link, and m_made tells write what the file still lacks.
        it = m_known.insert({gruppe, tag}, makeToken());
        m_made.insert({gruppe, tag}, *it);
    }
    return link(m_served.address, m_served.port, *it);
}

void CardTokens::reload()
{
    m_known.clear();
    for (const GroupAccess &a : PhoneScoringTables::accesses(m_file.db()))
        m_known.insert({a.gruppe, a.tag}, a.token);
    // The file's token wins over one made here. Tokens the file lacks go back into m_known, so a
    // link already shown in a preview stays the same.
    for (auto it = m_made.begin(); it != m_made.end();) {
        const auto stored = m_known.constFind(it.key());
        if (stored != m_known.cend()) {
            // In the file now: the file's own (renewed) or ours, written.
            it = m_made.erase(it);
            continue;
        }
        m_known.insert(it.key(), it.value());
        ++it;
    }
    // With the marks gone, every token still in m_made counts as unwritten, so one lost in a
    // rollback is stored again by the next write that covers it.
    m_written.clear();
}

void CardTokens::write()
{
    write(QSet<Key>(m_made.keyBegin(), m_made.keyEnd()));
}

void CardTokens::write(const QSet<QPair<int, int>> &used)
{
    QList<GroupAccess> now;
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it)
        if (used.contains(it.key()) && !m_written.contains(it.key())) {
            now << GroupAccess{it.key().first, it.key().second, it.value()};
            // Marked before the caller's transaction is committed, so a second write does not
            // store the token twice. After a rollback the caller must call reload, or the token is
            // taken for written and never reaches the file.
            m_written.insert(it.key());
        }
    PhoneScoringTables::storeAccesses(m_file.db(), now);
}

} // namespace GroupAccesses
