/*
 * Takes the gate with an immediate try first, so that only threads that find it held by another
 * are counted as waiting.
 */
#include "Persistence/Connections/ProjectWriteGate.h"

#include <chrono>

namespace zavovoz {

namespace {

// Counts a thread as waiting for as long as it is in scope.
class Waiting {
public:
    explicit Waiting(std::atomic<int>& waiters)
        : m_waiters(waiters)
    {
        ++m_waiters;
    }
    ~Waiting() { --m_waiters; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    std::atomic<int>& m_waiters;
};

} // namespace

void ProjectWriteGate::lock()
{
    if (m_mutex.try_lock())
        return;
    const Waiting waiting(m_waiters);
    m_mutex.lock();
}

bool ProjectWriteGate::lockUnlessCancelled(const std::function<bool()>& isCancelled)
{
    if (isCancelled && isCancelled())
        return false;
    if (m_mutex.try_lock())
        return true;
    const Waiting waiting(m_waiters);
    // Cancellation is asked about between slices, so a cancelled waiter gives up after about 10
    // ms; a gate obtained within a slice is kept even if cancellation came meanwhile.
    for (;;) {
        if (m_mutex.try_lock_for(std::chrono::milliseconds(10)))
            return true;
        if (isCancelled && isCancelled())
            return false;
    }
}

void ProjectWriteGate::unlock() { m_mutex.unlock(); }

} // namespace zavovoz
