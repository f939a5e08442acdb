#include "Store/Cloud/CloudDiskQueue.h"

#include "Support/PoolTask.h"

#include <QCoreApplication>

namespace zavovoz {

CloudDiskQueue::CloudDiskQueue()
{
    // One thread keeps the order: the pool starts its tasks first in, first out.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    // The queue is a static, so without this its last writes would run while the exit tears
    // down the application and the statics they use (the claims of kept flushes among them):
    // the writes land before the application object goes.
    qAddPostRoutine([] { shared().waitForIdle(); });
}

CloudDiskQueue& CloudDiskQueue::shared()
{
    static CloudDiskQueue queue;
    return queue;
}

QFuture<void> CloudDiskQueue::enqueue(std::function<void()> work)
{
    return PoolTask::run(m_pool, [work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    });
}

void CloudDiskQueue::waitForIdle() { m_pool.waitForDone(); }

} // namespace zavovoz
