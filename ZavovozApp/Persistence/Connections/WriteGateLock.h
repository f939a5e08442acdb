#pragma once
// Holds a write gate for a scope (RAII). The blocking form waits as long as it takes; the
// cancellable form polls in 0.01 s slices and throws CancellationError once `isCancelled`
// answers true. Unlocks on destruction, on every path. Stack of the locking thread.

#include "Persistence/Connections/ProjectWriteGateRegistry.h"

#include <functional>

namespace zavovoz {

class WriteGateLock {
public:
    explicit WriteGateLock(ProjectWriteGate& gate);
    WriteGateLock(ProjectWriteGate& gate, const std::function<bool()>& isCancelled);
    ~WriteGateLock();
    WriteGateLock(const WriteGateLock&) = delete;
    WriteGateLock& operator=(const WriteGateLock&) = delete;

private:
    ProjectWriteGate& m_gate;
};

} // namespace zavovoz
