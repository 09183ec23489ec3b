#pragma once

#include "manager/web/GroupScoringStore.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

// The file of the groups' scoring pages on a thread of its own, so that the server never waits
// for SQLite: neither for the lock a desk's transaction holds nor for the disk making a write
// durable. Every read and write is handed over and answered later on the caller's thread.
// Entries that arrive while a write is under way are stored together, in one transaction, when
// it is done; when the file refuses that transaction, every entry of it is "nicht gespeichert".
class GroupScoringQueue : public QObject {
    Q_OBJECT
public:
    explicit GroupScoringQueue(QObject *parent = nullptr);
    ~GroupScoringQueue() override;

    // Opens the file (waits for it once, at switching on); "" or a German sentence.
    QString open(const QString &path);
    // Why the open file takes no entries (it is write-protected), or "".
    QString writeProblem() const { return m_writeProblem; }
    // Waits for what was handed over; entries still waiting are answered "nicht gespeichert".
    void close();

    // Whether `token` opens a group's page.
    void knows(const QString &token, std::function<void(bool)> answer);
    void page(const QString &token, std::function<void(const GroupScoringStore::Page &)> answer);
    void write(const GroupScoringStore::Write &write,
               std::function<void(const PhoneEntry::Outcome &)> answer);

signals:
    // Entries were stored: the groups whose values changed, the archers whose points changed,
    // and whether another connection wrote the file meanwhile (then anything may have changed).
    void stored(const QSet<int> &groups, const QList<ArcherId> &archers, bool othersWrote);

private:
    struct Pending {
        GroupScoringStore::Write write;
        std::function<void(const PhoneEntry::Outcome &)> answer;
    };
    // Runs `work` on the store's thread and gives its result to `answer` on this one.
    template <typename Result, typename Work>
    void onThread(Work work, std::function<void(const Result &)> answer);
    void nextBatch();

    QThread m_thread;
    QObject *m_context = nullptr;               // lives on m_thread while open
    std::unique_ptr<GroupScoringStore> m_store; // used on m_thread only
    QList<Pending> m_queue;
    bool m_writing = false;
    int m_opened = 0; // counts openings: a batch of an earlier one no longer starts the next
    QString m_writeProblem;
};
