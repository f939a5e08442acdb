#pragma once
// A second connection on a thread of its own that holds BEGIN IMMEDIATE on a database file
// until release() or until its hold time runs out.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zavovoz::testing {

class LockHolder {
public:
    LockHolder(const QString& path, std::chrono::milliseconds holdFor);
    ~LockHolder();
    void release();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_locked = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace zavovoz::testing
