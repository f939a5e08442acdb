#pragma once
// The cloud side of the open project that the window's cloud bridge carries: its edit lock,
// saving and opening, made together on one client. Owned by the bridge; main thread only.

#include "Store/Cloud/CloudEditLock.h"
#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/CloudProjectSaving.h"

#include <memory>

namespace zavovoz {

class StoreContext;

class CloudProjectSync {
public:
    struct Services {
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
        // Tests replace the clock, the application's activity and how often the lock's
        // renewal looks at the clock.
        std::function<QDateTime()> now;
        std::function<bool()> isApplicationActive;
        int clockCheckIntervalMilliseconds = 1'000;
        std::function<void(const QString& operation, const std::exception_ptr& failure)> reportFailure;
        std::shared_ptr<const cloud::ZavovozCloudProjectCache> cache; // none: nothing is cached
        QString keptFlushFolder; // empty: kept flushes live in memory only
    };

    CloudProjectSync(StoreContext& store, Services services)
        : m_lock(store,
            { services.client, services.isApplicationActive ? services.isApplicationActive : applicationActivity(),
                services.now, services.clockCheckIntervalMilliseconds })
        , m_saving(store, m_lock, { services.client, services.reportFailure, services.cache, services.keptFlushFolder })
        , m_opening(store, m_lock, m_saving, { services.client, services.now, services.cache })
        , m_cache(services.cache)
    {
    }

    CloudEditLock& lock() { return m_lock; }
    CloudProjectSaving& saving() { return m_saving; }
    CloudProjectOpening& opening() { return m_opening; }
    // The disk cache of the projects' last known states; none: nothing is cached.
    const std::shared_ptr<const cloud::ZavovozCloudProjectCache>& cache() const { return m_cache; }

    // Whether the application is the frontmost one, for every window's lock renewal; the
    // application sets it once (the store itself knows no windows). Unset: always.
    static void setApplicationActivity(std::function<bool()> probe) { activityProbe() = std::move(probe); }

private:
    static std::function<bool()>& activityProbe()
    {
        static std::function<bool()> probe;
        return probe;
    }
    static std::function<bool()> applicationActivity()
    {
        return [] { return !activityProbe() || activityProbe()(); };
    }

    CloudEditLock m_lock;
    CloudProjectSaving m_saving;
    CloudProjectOpening m_opening;
    std::shared_ptr<const cloud::ZavovozCloudProjectCache> m_cache;
};

} // namespace zavovoz
