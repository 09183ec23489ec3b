/*
 * Keeps the scoring store on a worker thread and brings results back to the thread that owns the
 * queue. open starts the worker and close ends it, both waiting for it; in between, work travels
 * to m_context and its result returns as an event for this object, so the owner's event loop must
 * run. Entries collect in m_queue while a batch is written, and the end of that batch starts the
 * next.
 */
#include "manager/web/GroupScoringQueue.h"

#include <utility>

namespace {
PhoneEntry::Outcome notServed()
{
    return {PhoneEntry::Outcome::Kind::NotStored,
            QStringLiteral("nicht gespeichert: der Turnierrechner liest gerade keine Datei."), 503};
}
} // namespace

GroupScoringQueue::GroupScoringQueue(QObject *parent)
    : QObject(parent), m_store(std::make_unique<GroupScoringStore>())
{
}

GroupScoringQueue::~GroupScoringQueue()
{
    // The thread must have ended before the members go: destroying a running QThread aborts the
    // program.
    close();
}

QString GroupScoringQueue::open(const QString &path)
{
    close();
    ++m_opened;
    // It has no parent, because an object with one cannot be moved to another thread; the thread's
    // end deletes it.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    QString error;
    QMetaObject::invokeMethod(
        m_context,
        [this, store = m_store.get(), path] {
            const QString problem = store->open(path);
            m_writeProblem = store->writeProblem(); // read while this thread waits
            return problem;
        },
        Qt::BlockingQueuedConnection, &error);
    if (!error.isEmpty())
        close();
    return error;
}

void GroupScoringQueue::close()
{
    if (!m_context)
        return;
    // After everything handed over before.
    QMetaObject::invokeMethod(
        m_context, [store = m_store.get()] { store->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_context = nullptr;
    m_writeProblem.clear();
    m_writing = false;
    // The list is emptied before the answers run and m_context is already null, so a write made
    // from within an answer is refused at once.
    for (const Pending &p : std::exchange(m_queue, {}))
        p.answer(notServed());
}

// Needs an open file, so callers check m_context first. Both hops are queued, which keeps results
// in the order the work was handed over.
template <typename Result, typename Work>
void GroupScoringQueue::onThread(Work work, std::function<void(const Result &)> answer)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, store = m_store.get(), work = std::move(work), answer = std::move(answer)] {
            const Result result = work(*store);
            QMetaObject::invokeMethod(
                this, [answer, result] { answer(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void GroupScoringQueue::knows(const QString &token, std::function<void(bool)> answer)
{
    if (!m_context)
        return answer(false);
    onThread<bool>([token](GroupScoringStore &store) { return store.knows(token); },
                   std::move(answer));
}

void GroupScoringQueue::page(const QString &token,
                             std::function<void(const GroupScoringStore::Page &)> answer)
{
    if (!m_context)
        return answer({503, {{QStringLiteral("message"), notServed().message}}});
    onThread<GroupScoringStore::Page>(
        [token](GroupScoringStore &store) { return store.page(token); }, std::move(answer));
}

void GroupScoringQueue::write(const GroupScoringStore::Write &write,
                              std::function<void(const PhoneEntry::Outcome &)> answer)
{
    if (!m_context)
        return answer(notServed());
    m_queue << Pending{write, std::move(answer)};
    // Otherwise the running batch picks the entry up when it ends: three entries arriving
    // meanwhile become one batch of three.
    if (!m_writing)
        nextBatch();
}

void GroupScoringQueue::nextBatch()
{
    if (m_queue.isEmpty())
        return;
    m_writing = true;
    const QList<Pending> batch = std::exchange(m_queue, {});
    QList<GroupScoringStore::Write> writes;
    for (const Pending &p : batch)
        writes << p.write;
    onThread<GroupScoringStore::Written>(
        [writes](GroupScoringStore &store) { return store.store(writes); },
        [this, batch, opened = m_opened](const GroupScoringStore::Written &written) {
            if (!written.groups.isEmpty())
                emit stored(written.groups, written.archers, written.othersWrote);
            // m_writing is still true here, so an entry written from within an answer waits for
            // the next batch. A missing outcome counts as not stored.
            for (qsizetype i = 0; i < batch.size(); ++i)
                batch.at(i).answer(written.outcomes.value(i, notServed()));
            // After a close and a new open, m_writing belongs to the new opening: a batch from
            // opening 1 must not clear it once m_opened is 2.
            if (opened != m_opened)
                return;
            m_writing = false;
            nextBatch();
        });
}
