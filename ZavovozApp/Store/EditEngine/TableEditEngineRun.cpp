/*
 * Queues commands on a single-thread pool and carries them out through an application object over
 * a freshly opened repository. run moves the command and its callbacks into a pooled task that
 * calls apply, and the result or the exception comes back through the future.
 */
#include "Store/EditEngine/TableEditEngine.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/EditEngine/TableEditApplication.h"
#include "Support/PoolTask.h"

#include <utility>

namespace zavovoz {

TableEditEngine::TableEditEngine(QString storePath)
    : m_storePath(std::move(storePath))
{
    // One thread keeps queued work in submission order; with two, a later command could write the
    // library file while an earlier one was still at it.
    m_executor.setMaxThreadCount(1);
}

// Pooled tasks capture this, so m_storePath has to stay readable until the last of them has ended.
TableEditEngine::~TableEditEngine() { m_executor.waitForDone(); }

QFuture<TableEditResult> TableEditEngine::run(
    TableEditCommand command, CancellationCheck isCancelled, StoredNote noteStored)
{
    return PoolTask::run(m_executor,
        [this, command = std::move(command), isCancelled = std::move(isCancelled), noteStored = std::move(noteStored)] {
            return apply(command, isCancelled, noteStored);
        });
}

TableEditResult TableEditEngine::apply(
    const TableEditCommand& command, const CancellationCheck& isCancelled, const StoredNote& noteStored) const
{
    // Catches a cancel that came while the command waited for its thread, before the file is
    // opened.
    if (isCancelled && isCancelled())
        throw CancellationError();
    // A repository of its own for every command: nothing of one run reaches the next.
    const ProjectRepository repository(ProjectRepository::Location::libraryFile, m_storePath);
    TableEditApplication application(command, repository, isCancelled, noteStored);
    return application.run();
}

LinkedRecordDerivedRefresh::Result TableEditEngine::refreshDerivedValues(
    Workbook& workbook, const QList<TableEditRelationshipChange>& changes, const LinkedRecordTargetGraph& linkGraph)
{
    return LinkedRecordDerivedRefresh::refresh(workbook, changes, linkGraph);
}

} // namespace zavovoz
