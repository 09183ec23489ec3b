#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <memory>

class TournamentFile;

// Builds the live ranking's JSON on a thread of its own, through a connection of its own, so that
// the pages' server never waits for a tournament of thousands of archers to be ranked.
class RankingBuilder : public QObject {
    Q_OBJECT
public:
    RankingBuilder();
    ~RankingBuilder() override;

    // Both run on the builder's thread.
    void open(const QString &path);
    void build(const QDateTime &stand);
    void close();

    // The whole document, also for the caller's own thread when it cannot wait. Throws
    // StoreError.
    static QJsonObject document(TournamentFile &file, const QDateTime &stand);

signals:
    // The ranking as it stands: the document and its compact JSON; empty when reading failed.
    void built(const QJsonObject &document, const QByteArray &json);

private:
    std::unique_ptr<TournamentFile> m_file;
};
