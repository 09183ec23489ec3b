#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <memory>

class TournamentFile;

// Everything the live ranking reads, on a thread of its own through a connection of its own: it
// looks at SQLite's data version a few times a second (or when asked), and after every change
// ranks the tournament anew. The pages' server thus never waits for the file, neither for a
// tournament of thousands of archers to be ranked nor for a lock another writer holds.
class RankingBuilder : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;
    // At most one ranking per this many milliseconds: a change soon after one waits for it (the
    // pages hear of changes no more often anyway).
    static constexpr int kMinBuildGapMs = 250;

    RankingBuilder();
    ~RankingBuilder() override;

    // These run on the builder's thread. open() ranks at once; "" or a German sentence.
    QString open(const QString &path);
    void check();
    void close();

signals:
    // The ranking after a change: the document, its compact JSON, that compressed for HTTP's
    // "deflate", and the time the change was seen.
    void built(const QJsonObject &document, const QByteArray &json, const QByteArray &deflated,
               const QDateTime &stand);

private:
    void build();

    std::unique_ptr<TournamentFile> m_file;
    QTimer *m_poll = nullptr;
    QTimer *m_soon = nullptr; // a change that came too soon after the last ranking
    QElapsedTimer m_lastBuild;
    qint64 m_version = -1;
};
