#include "Store/Services/AutomationRunHistoryWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/Logging.h"

#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace zavovoz {

namespace {

constexpr qint64 keptRunCount = 1000;
constexpr qint64 pruneSlack = 200;

QList<AutomationRunStore::Run> runsOf(const QList<AutomationRunHistorySnapshot>& snapshots)
{
    QList<AutomationRunStore::Run> runs;
    for (const AutomationRunHistorySnapshot& snapshot : snapshots) {
        if (snapshot.summary.results.isEmpty())
            continue;
        runs.append({ snapshot.summary.results, snapshot.beforeWorkbook, snapshot.afterWorkbook,
            { snapshot.startedAt, snapshot.finishedAt,
                AutomationRunHistoryWriter::durationMilliseconds(snapshot.startedAt, snapshot.finishedAt) },
            snapshot.continuesPrevious });
    }
    return runs;
}

} // namespace

struct AutomationRunHistoryWriter::Queue {
    struct Waiting {
        QList<AutomationRunHistorySnapshot> snapshots;
        std::shared_ptr<QPromise<void>> promise;
        std::chrono::steady_clock::time_point queuedAt;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Waiting> waiting;
    int holds = 0;
    bool stopping = false;
};

AutomationRunHistoryWriter::AutomationRunHistoryWriter(QString storePath)
    : m_storePath(std::move(storePath))
    , m_queue(std::make_shared<Queue>())
{
    m_executor.setMaxThreadCount(1);
}

AutomationRunHistoryWriter::~AutomationRunHistoryWriter()
{
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
    }
    m_queue->wake.notify_all();
    m_executor.waitForDone();
}

QFuture<void> AutomationRunHistoryWriter::write(const AutomationRunHistorySnapshot& snapshot)
{
    return write(QList<AutomationRunHistorySnapshot> { snapshot });
}

QFuture<void> AutomationRunHistoryWriter::write(const QList<AutomationRunHistorySnapshot>& snapshots)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    ++m_pendingWrites;
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->waiting.push_back({ snapshots, promise, std::chrono::steady_clock::now() });
    }
    m_queue->wake.notify_all();
    // One task per write; a task that finds the queue emptied by an earlier one has nothing to do.
    m_executor.start([this] { drain(); });
    return future;
}

std::shared_ptr<void> AutomationRunHistoryWriter::holdWrites()
{
    const std::shared_ptr<Queue> queue = m_queue;
    {
        const std::lock_guard lock(queue->mutex);
        ++queue->holds;
    }
    return std::shared_ptr<void>(queue.get(), [queue](void*) {
        {
            const std::lock_guard lock(queue->mutex);
            --queue->holds;
        }
        queue->wake.notify_all();
    });
}

void AutomationRunHistoryWriter::drain()
{
    std::deque<Queue::Waiting> taken;
    {
        std::unique_lock lock(m_queue->mutex);
        while (!m_queue->waiting.empty() && m_queue->holds > 0 && !m_queue->stopping) {
            const auto until = m_queue->waiting.front().queuedAt + longestHold;
            if (m_queue->wake.wait_until(lock, until) == std::cv_status::timeout)
                break;
        }
        taken.swap(m_queue->waiting);
    }
    // Consecutive writes of one project go together, in order.
    for (size_t first = 0; first < taken.size();) {
        size_t end = first;
        std::optional<QUuid> projectID;
        for (; end < taken.size(); ++end) {
            const QList<AutomationRunHistorySnapshot>& snapshots = taken[end].snapshots;
            if (snapshots.isEmpty())
                continue; // nothing to record
            if (!projectID)
                projectID = snapshots.constFirst().projectID;
            else if (snapshots.constFirst().projectID != *projectID)
                break;
        }
        std::exception_ptr failure;
        try {
            QList<QList<AutomationRunHistorySnapshot>> writes;
            for (size_t i = first; i < end; ++i) {
                if (!taken[i].snapshots.isEmpty())
                    writes.append(taken[i].snapshots);
            }
            if (!writes.isEmpty()) {
                // Kept from one recording to the next: opening the library file and checking
                // its schema is not repeated for every chunk of a pass.
                if (!m_repository)
                    m_repository
                        = std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, m_storePath);
                record(*m_repository, writes);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        for (size_t i = first; i < end; ++i) {
            // Let go before the write is answered: a caller that keeps its list until then
            // frees the snapshots where they were made, not here.
            taken[i].snapshots = {};
            if (failure)
                taken[i].promise->setException(failure);
            // Counted down however the recording ends: a failed write is not pending for ever.
            --m_pendingWrites;
            taken[i].promise->finish();
        }
        first = end;
    }
}

void AutomationRunHistoryWriter::record(const QString& storePath, const AutomationRunHistorySnapshot& snapshot)
{
    record(storePath, QList<AutomationRunHistorySnapshot> { snapshot });
}

void AutomationRunHistoryWriter::record(const QString& storePath, const QList<AutomationRunHistorySnapshot>& snapshots)
{
    // A repository per write, released afterwards, like the other background writers.
    const ProjectRepository repository(ProjectRepository::Location::libraryFile, storePath);
    record(repository, snapshots);
}

void AutomationRunHistoryWriter::record(
    const ProjectRepository& repository, const QList<AutomationRunHistorySnapshot>& snapshots)
{
    if (snapshots.isEmpty())
        return;
    record(repository, QList<QList<AutomationRunHistorySnapshot>> { snapshots });
}

void AutomationRunHistoryWriter::record(
    const ProjectRepository& repository, const QList<QList<AutomationRunHistorySnapshot>>& writes)
{
    if (writes.isEmpty())
        return;
    const QUuid projectID = writes.constFirst().constFirst().projectID;
    QList<QList<AutomationRunStore::Run>> runs;
    for (const QList<AutomationRunHistorySnapshot>& snapshots : writes)
        runs.append(runsOf(snapshots));
    // Cut back also after runs without results: runs recorded elsewhere are not cut there. The
    // runs are stored whatever the cut does, so its failure is not the write's.
    if (const std::optional<QString> failure
        = repository.automationRuns().recordAutomationRunsAndPrune(runs, projectID, keptRunCount, pruneSlack))
        Logging::error("AutomationRunHistory", QStringLiteral("run history could not be cut back: ") + *failure);
}

qint64 AutomationRunHistoryWriter::durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt)
{
    return std::max<qint64>(0, finishedAt.toMSecsSinceEpoch() - startedAt.toMSecsSinceEpoch());
}

} // namespace zavovoz
