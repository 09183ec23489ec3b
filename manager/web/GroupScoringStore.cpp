/*
 * Reads group pages from a tournament file and writes batches of phone entries into it, over the
 * one connection held in m_file. Between open() and close() each batch runs in a single
 * transaction, and its result tells which groups and archers changed. m_version keeps SQLite's
 * data version from open() or the last committed batch, so that the next batch can tell whether
 * another connection has written meanwhile.
 */
#include "manager/web/GroupScoringStore.h"

#include "manager/store/PhoneScoringTables.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QSqlQuery>

namespace {
// A whole batch rolled back because one of its writes failed in the file.
struct BatchFailed {
    PhoneEntry::Outcome outcome;
};

QJsonObject message(const QString &text)
{
    return QJsonObject{{QStringLiteral("message"), text}};
}
} // namespace

GroupScoringStore::GroupScoringStore() = default;
GroupScoringStore::~GroupScoringStore() = default;

QString GroupScoringStore::open(const QString &path)
{
    close();
    try {
        m_file = TournamentFile::open(path, TournamentFile::Use::WritableIfPermitted);
        m_version = dataVersion();
    } catch (const StoreError &e) {
        m_file.reset();
        return e.message();
    }
    return {};
}

void GroupScoringStore::close()
{
    m_file.reset();
    m_version = -1;
}

QString GroupScoringStore::writeProblem() const
{
    return m_file ? m_file->writeProblem() : QString();
}

// SQLite changes this number when another connection commits, not for commits on this one, so two
// readings from m_file show foreign writes. Needs an open file; -1 when the query gives no row.
qint64 GroupScoringStore::dataVersion()
{
    QSqlQuery q = m_file->db().exec(QStringLiteral("PRAGMA data_version"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

bool GroupScoringStore::knows(const QString &token)
{
    try {
        return m_file && PhoneScoringTables::accessByToken(m_file->db(), token).has_value();
    } catch (const StoreError &) {
        return false;
    }
}

GroupScoringStore::Page GroupScoringStore::page(const QString &token)
{
    if (!m_file)
        return {503, message(QStringLiteral("Der Turnierrechner liest gerade keine Datei."))};
    try {
        const std::optional<PhoneEntry::GroupPage> page = PhoneEntry::page(*m_file, token);
        if (!page)
            return {404, message(kUnknownToken)};
        QJsonObject json = PhoneEntry::toJson(*page);
        json.insert(QStringLiteral("stand"), QDateTime::currentDateTime().toString(Qt::ISODate));
        return {200, json};
    } catch (const StoreError &e) {
        return {503, message(QStringLiteral("Die Gruppe kann gerade nicht gelesen werden: %1")
                                 .arg(e.message()))};
    }
}

GroupScoringStore::Written GroupScoringStore::store(const QList<Write> &writes,
                                                    const QDateTime &now)
{
    Written w;
    // Replaces the whole result, so groups and archers collected before the failure are not
    // reported. With three writes of which the second fails, the caller gets three copies of that
    // failure.
    const auto allFailed = [&](const PhoneEntry::Outcome &failure) {
        w = Written{};
        for (qsizetype i = 0; i < writes.size(); ++i)
            w.outcomes << failure;
    };
    if (!m_file) {
        allFailed({PhoneEntry::Outcome::Kind::NotStored,
                   QStringLiteral("nicht gespeichert: der Turnierrechner liest gerade keine "
                                  "Datei."),
                   503});
        return w;
    }
    if (!m_file->writeProblem().isEmpty()) {
        allFailed(PhoneEntry::Outcome::scoringOff());
        return w;
    }
    try {
        m_file->db().writeTransaction([&] {
            w.othersWrote = dataVersion() != m_version;
            for (const Write &write : writes) {
                const PhoneEntry::Outcome o =
                    PhoneEntry::apply(*m_file, write.token, write.request, now);
                // The first NotStored ends the batch by exception; any other refusal just adds its
                // outcome and the loop goes on.
                if (o.kind == PhoneEntry::Outcome::Kind::NotStored)
                    throw BatchFailed{o};
                if (o.kind == PhoneEntry::Outcome::Kind::Stored) {
                    if (const auto access =
                            PhoneScoringTables::accessByToken(m_file->db(), write.token))
                        w.groups.insert(access->gruppe);
                    // Two stored entries for one archer give two outcomes but name the archer
                    // once.
                    if (!w.archers.contains(write.request.archer))
                        w.archers << write.request.archer;
                }
                w.outcomes << o;
            }
        });
        // Skipped when the batch fails: m_version then keeps its old value, so a foreign write
        // noticed in the failed batch is still reported by the next one that succeeds.
        m_version = dataVersion();
    } catch (const BatchFailed &failed) {
        allFailed(failed.outcome);
    } catch (const StoreError &e) {
        allFailed(PhoneEntry::Outcome::notStored(e.message()));
    }
    return w;
}
