#include "Persistence/Connections/WriteGateLock.h"

#include "Persistence/Sqlite/CancellationError.h"

#include <chrono>

namespace zavovoz {

WriteGateLock::WriteGateLock(ProjectWriteGate& gate)
    : m_gate(gate)
{
    m_gate.lock();
}

WriteGateLock::WriteGateLock(ProjectWriteGate& gate, const std::function<bool()>& isCancelled)
    : m_gate(gate)
{
    for (;;) {
        if (isCancelled && isCancelled())
            throw CancellationError();
        if (m_gate.try_lock_for(std::chrono::milliseconds(10)))
            return;
    }
}

WriteGateLock::~WriteGateLock() { m_gate.unlock(); }

} // namespace zavovoz
