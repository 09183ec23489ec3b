#pragma once

#include "manager/core/phone/PhoneEntry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class TournamentFile;

// Every file access of the groups' scoring pages, through a writable connection of its own to
// the served file: a group's page as JSON, and the entries the phones send, stored as the
// points calculator stores them.
class GroupScoringStore {
public:
    // What a page hears for a token that is unknown or was renewed.
    static inline const QString kUnknownToken =
        QStringLiteral("Dieser Zugang gilt nicht (mehr). Bitte den QR-Code der aktuellen Karte "
                       "verwenden.");

    GroupScoringStore();
    ~GroupScoringStore();

    // "" or a German sentence (the file cannot be opened). A write-protected file opens for
    // reading: its pages show, and every entry is "nicht gespeichert" (writeProblem() says why).
    QString open(const QString &path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // Why the open file takes no entries (German), or "" when it does.
    QString writeProblem() const;

    // Whether `token` opens a group's page now (not for a renewed one). False when the file
    // cannot be read.
    bool knows(const QString &token);

    // The page of `token` as the scoring page reads it, with "stand" (the time it was read).
    struct Page {
        int status = 200; // 404: no such token; 503: the file could not be read
        QJsonObject json; // the page, or {"message"}
    };
    Page page(const QString &token);

    // One entry a phone sent for the group of its token.
    struct Write {
        QString token;
        PhoneEntry::Request request;
    };
    struct Written {
        QList<PhoneEntry::Outcome> outcomes; // one per write, in their order
        QSet<int> groups;                    // whose stored values changed
        QList<ArcherId> archers;             // whose points changed
        // Another connection wrote the file since the last writes here: anything may have
        // changed, not only these groups.
        bool othersWrote = false;
    };
    // Stores `writes` in one transaction. Refusals write nothing of their own; when the file
    // refuses the transaction, every write of it is "nicht gespeichert" and nothing changed.
    Written store(const QList<Write> &writes,
                  const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    qint64 dataVersion();

    std::unique_ptr<TournamentFile> m_file;
    qint64 m_version = -1; // SQLite's data version after the last writes here
};
