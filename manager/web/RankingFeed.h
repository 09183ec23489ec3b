#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class TournamentFile;

// The live ranking of one tournament file, read through a connection of its own. It notices
// every committed write, whoever made it (this program's desks or another program on the same
// file), by SQLite's data version a few times a second or at once when poked, and says so at a
// bounded rate: a burst of saves becomes one `changed`. The JSON is built once per change and
// kept for every page that asks.
class RankingFeed : public QObject {
    Q_OBJECT
public:
    // At most one `changed` per this many milliseconds.
    static constexpr int kMinGapMs = 250;
    static constexpr int kPollMs = 250;

    explicit RankingFeed(QObject *parent = nullptr);
    ~RankingFeed() override;

    // Opens `path` read-only; false with a German sentence.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // The ranking as JSON, only the lists of `klasse` and `bogen` when given. Throws StoreError.
    QByteArray json(const QString &klasse = {}, const QString &bogen = {});
    // What the pages are told on a change (and at connecting): {"stand": ISO time}.
    QByteArray notice() const;
    // Looks for a change now (this program has just written).
    void poke();

signals:
    void changed();

private:
    void check();
    void announce();

    std::unique_ptr<TournamentFile> m_file;
    qint64 m_version = -1;
    QDateTime m_stand;
    std::optional<QJsonObject> m_document;
    QHash<QString, QByteArray> m_bodies; // by filter
    QTimer m_poll, m_announce;
    QElapsedTimer m_lastAnnounce;
};
