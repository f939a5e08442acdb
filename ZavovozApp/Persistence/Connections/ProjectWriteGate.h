#pragma once
// The write lock of one database file: recursive, so a holder may take it again, and able to
// wait in slices that the caller can cut short. It counts the threads waiting for it, so a
// caller can see that a write is held up by it. Any thread.

#include <atomic>
#include <functional>
#include <mutex>

namespace zavovoz {

class ProjectWriteGate {
public:
    ProjectWriteGate() = default;
    ProjectWriteGate(const ProjectWriteGate&) = delete;
    ProjectWriteGate& operator=(const ProjectWriteGate&) = delete;

    // Waits as long as it takes.
    void lock();
    // Waits in 0.01 s slices; false, without the gate, once `isCancelled` answers true.
    bool lockUnlessCancelled(const std::function<bool()>& isCancelled);
    void unlock();
    // The threads waiting for the gate at this moment.
    int waiters() const { return m_waiters.load(); }

private:
    std::recursive_timed_mutex m_mutex;
    std::atomic<int> m_waiters { 0 };
};

} // namespace zavovoz
