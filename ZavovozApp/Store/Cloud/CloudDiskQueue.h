#pragma once
// The one queue of the cloud's files on this computer: the cache entries of cloud projects and
// the background saves kept until the service has taken them. Every write and removal runs off
// the main thread, one at a time, in the order it was asked for, so a removal asked for after
// a write is never overtaken by it. What is enqueued before the application object goes has
// run by the time it has gone. One per process; enqueue from any thread.

#include <QFuture>
#include <QThreadPool>
#include <functional>

namespace zavovoz {

class CloudDiskQueue {
public:
    static CloudDiskQueue& shared();

    // `work` runs after everything enqueued before it; what it throws is dropped. The future
    // ends when it has run.
    QFuture<void> enqueue(std::function<void()> work);
    // Returns once everything enqueued so far has run (tests and shutdown).
    void waitForIdle();

private:
    CloudDiskQueue();

    QThreadPool m_pool;
};

} // namespace zavovoz
