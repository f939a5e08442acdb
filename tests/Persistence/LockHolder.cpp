/*
 * Takes the write lock on a thread of its own, and the constructor returns only once BEGIN
 * IMMEDIATE has succeeded there.
 */
#include "LockHolder.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"

namespace zavovoz::testing {

LockHolder::LockHolder(const QString& path, std::chrono::milliseconds holdFor)
{
    m_thread = std::thread([this, path, holdFor] {
        SqliteConnection connection = SqliteConnection::open(path);
        ProjectRepository::applyConnectionPragmas(connection);
        connection.executeScript("BEGIN IMMEDIATE");
        std::unique_lock<std::mutex> lock(m_mutex);
        m_locked = true;
        m_changed.notify_all();
        // Waiting gives up m_mutex, so the constructor can wake and release() can set its flag;
        // the predicate also catches a release() that came first.
        m_changed.wait_for(lock, holdFor, [this] { return m_released; });
        connection.executeScript("ROLLBACK");
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_locked; });
}

void LockHolder::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

LockHolder::~LockHolder()
{
    release();
    m_thread.join();
}

} // namespace zavovoz::testing
