#include "Store/Services/AutomationRunHistoryWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"

namespace zavovoz {

namespace {

constexpr qint64 keptRunCount = 1000;
constexpr qint64 pruneSlack = 200;

struct PendingWrite {
    std::atomic<int>& count;
    ~PendingWrite() { --count; }
};

} // namespace

AutomationRunHistoryWriter::AutomationRunHistoryWriter(QString storePath)
    : m_storePath(std::move(storePath))
{
    m_executor.setMaxThreadCount(1);
}

AutomationRunHistoryWriter::~AutomationRunHistoryWriter() { m_executor.waitForDone(); }

QFuture<void> AutomationRunHistoryWriter::write(const AutomationRunHistorySnapshot& snapshot)
{
    return write(QList<AutomationRunHistorySnapshot> { snapshot });
}

QFuture<void> AutomationRunHistoryWriter::write(const QList<AutomationRunHistorySnapshot>& snapshots)
{
    ++m_pendingWrites;
    return PoolTask::run(m_executor, [this, snapshots, url = m_storePath] {
        // Counted down however the recording ends: a failed write is not pending for ever.
        const PendingWrite pending { m_pendingWrites };
        record(url, snapshots);
    });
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
    const QUuid projectID = snapshots.constFirst().projectID;
    const AutomationRunStore& history = repository.automationRuns();
    QList<AutomationRunStore::Run> runs;
    for (const AutomationRunHistorySnapshot& snapshot : snapshots) {
        if (snapshot.summary.results.isEmpty())
            continue;
        runs.append({ snapshot.summary.results, snapshot.beforeWorkbook, snapshot.afterWorkbook,
            { snapshot.startedAt, snapshot.finishedAt,
                durationMilliseconds(snapshot.startedAt, snapshot.finishedAt) } });
    }
    // Cut back also after runs without results: runs recorded elsewhere are not cut there. The
    // runs are stored whatever the cut does, so its failure is not the write's.
    if (const std::optional<QString> failure
        = history.recordAutomationRunsAndPrune(runs, projectID, keptRunCount, pruneSlack))
        Logging::error("AutomationRunHistory", QStringLiteral("run history could not be cut back: ") + *failure);
}

qint64 AutomationRunHistoryWriter::durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt)
{
    return std::max<qint64>(0, finishedAt.toMSecsSinceEpoch() - startedAt.toMSecsSinceEpoch());
}

} // namespace zavovoz
