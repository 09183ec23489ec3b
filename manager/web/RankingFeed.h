#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <QTimer>

class RankingBuilder;

// The live ranking of one tournament file for the pages' server. A builder on a thread of its
// own notices every committed write, whoever made it (this program's desks or another program
// on the same file), and ranks anew; the pages are served the last ranking meanwhile, and
// `changed` says when a new one is there, at a bounded rate: a burst of saves is one `changed`.
class RankingFeed : public QObject {
    Q_OBJECT
public:
    // At most one `changed` per this many milliseconds.
    static constexpr int kMinGapMs = 250;

    explicit RankingFeed(QObject *parent = nullptr);
    ~RankingFeed() override;

    // Opens `path` read-only and ranks it once; false with a German sentence.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_builder != nullptr; }

    // The ranking as JSON, only the lists of `klasse` and `bogen` when given, and the whole of
    // it also compressed (HTTP's "deflate"; empty for a part).
    struct Body {
        QByteArray json;
        QByteArray deflated;
    };
    Body json(const QString &klasse = {}, const QString &bogen = {});
    // What the pages are told on a change (and at connecting): {"stand": ISO time}.
    QByteArray notice() const;
    // Looks for a change now (this program has just written).
    void poke();

signals:
    void changed();

private:
    void built(const QJsonObject &document, const QByteArray &json, const QByteArray &deflated,
               const QDateTime &stand);
    void announce();

    QThread m_thread;
    RankingBuilder *m_builder = nullptr;
    bool m_first = true;
    QDateTime m_stand;
    QJsonObject m_document;
    QHash<QString, Body> m_bodies; // by filter; "" = all lists
    QTimer m_announce;
    QElapsedTimer m_lastAnnounce;
};
