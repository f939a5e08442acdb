/*
 * Ties holding a write gate to the lifetime of an object.
 */
#include "Persistence/Connections/WriteGateLock.h"

#include "Persistence/Sqlite/CancellationError.h"

namespace zavovoz {

WriteGateLock::WriteGateLock(ProjectWriteGate& gate)
    : m_gate(gate)
{
    m_gate.lock();
}

WriteGateLock::WriteGateLock(ProjectWriteGate& gate, const std::function<bool()>& isCancelled)
    : m_gate(gate)
{
    // Throwing from the constructor means the destructor never runs, so a gate not obtained is not
    // unlocked.
    if (!m_gate.lockUnlessCancelled(isCancelled))
        throw CancellationError();
}

WriteGateLock::~WriteGateLock() { m_gate.unlock(); }

} // namespace zavovoz
