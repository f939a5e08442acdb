#pragma once
// The handle of one piece of running cloud work: its requests end at their next check once
// it is cancelled or deleted, and deleting it drops the answer unseen. Models hold handles weakly
// (QPointer), so a handle whose owner is gone reads as none. Main thread.

#include "Cloud/CloudServices.h"

#include <QObject>
#include <memory>

namespace zavovoz {

class CloudTask : public QObject {
public:
    using QObject::QObject;
    // Work whose owner is gone stops too: a request left waiting on a service would otherwise
    // hold a pool thread, and the quit that waits for the pool, until it times out.
    ~CloudTask() override { m_cancellation->cancel(); }

    const std::shared_ptr<cloud::CloudCancellation>& cancellation() const { return m_cancellation; }
    // Ends the work: its requests stop and its answer is never looked at.
    void cancel()
    {
        m_cancellation->cancel();
        deleteLater();
    }

private:
    std::shared_ptr<cloud::CloudCancellation> m_cancellation = std::make_shared<cloud::CloudCancellation>();
};

} // namespace zavovoz
