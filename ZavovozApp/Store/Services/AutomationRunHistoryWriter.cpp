#include "Store/Services/AutomationRunHistoryWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/PoolTask.h"

namespace zavovoz {

namespace {

constexpr qint64 keptRunCount = 1000;
constexpr qint64 pruneSlack = 200;

} // namespace

AutomationRunHistoryWriter::AutomationRunHistoryWriter(QString storePath)
    : m_storePath(std::move(storePath))
{
    m_executor.setMaxThreadCount(1);
}

AutomationRunHistoryWriter::~AutomationRunHistoryWriter() { m_executor.waitForDone(); }

QFuture<void> AutomationRunHistoryWriter::write(const AutomationRunHistorySnapshot& snapshot)
{
    return PoolTask::run(m_executor, [snapshot, url = m_storePath] { record(url, snapshot); });
}

void AutomationRunHistoryWriter::record(const QString& storePath, const AutomationRunHistorySnapshot& snapshot)
{
    // A repository per run, released afterwards, like the other background writers.
    ProjectRepository repository(ProjectRepository::Location::libraryFile, storePath);
    const AutomationRunStore& history = repository.automationRuns();
    if (!snapshot.summary.results.isEmpty()) {
        history.recordAutomationRun(snapshot.summary.results, snapshot.projectID, snapshot.beforeWorkbook,
            snapshot.afterWorkbook,
            { snapshot.startedAt, snapshot.finishedAt, durationMilliseconds(snapshot.startedAt, snapshot.finishedAt) });
    }
    // Also after a run without results: runs recorded elsewhere are not pruned there.
    history.pruneAutomationRuns(snapshot.projectID, keptRunCount, pruneSlack);
}

qint64 AutomationRunHistoryWriter::durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt)
{
    return std::max<qint64>(0, finishedAt.toMSecsSinceEpoch() - startedAt.toMSecsSinceEpoch());
}

} // namespace zavovoz
