/*
 * Queues commands on the engine's own pool and hands back a future for each.
 */
#include "Store/Editing/Engine/TableEditEngine.h"

#include "Support/PoolTask.h"

#include <stdexcept>
#include <utility>

namespace zavovoz {

TableEditEngine::TableEditEngine(QString storePath)
    : m_storePath(std::move(storePath))
{
    // With one thread the commands run one after another, never side by side.
    m_executor.setMaxThreadCount(1);
}

// Queued tasks hold this, so they must finish before the members are destroyed.
TableEditEngine::~TableEditEngine() { m_executor.waitForDone(); }

QFuture<TableEditResult> TableEditEngine::run(TableEditCommand command, CancellationCheck isCancelled)
{
    return PoolTask::run(m_executor, [this, command = std::move(command), isCancelled = std::move(isCancelled)] {
        return apply(command, isCancelled);
    });
}

TableEditResult TableEditEngine::apply(const TableEditCommand&, const CancellationCheck&) const
{
    throw std::logic_error("the table edit engine cannot apply commands yet");
}

} // namespace zavovoz
