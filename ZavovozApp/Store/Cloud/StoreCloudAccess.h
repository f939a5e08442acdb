#pragma once
// How the store's own state meets the cloud sub-models: the one way the open cloud project is
// set (switching projects drops the old one's conflict and webhooks), and the first account
// refresh deferred until the identity client has loaded. The access policy itself is the edit
// gate's cloudAccessPolicy(). Owned by its store; main thread only.

#include "Store/Models/ZavovozCloudActiveProject.h"

#include <QObject>
#include <memory>
#include <optional>

namespace zavovoz {

class CloudSignIn;
class CloudState;

class StoreCloudAccess {
public:
    // How long the deferred refresh waits for the identity client.
    static constexpr int identityLoadWaitMilliseconds = 9'000;

    StoreCloudAccess(CloudState& cloud, CloudSignIn& signIn);
    ~StoreCloudAccess();

    // None when no cloud project is open. Another project (or none) clears the conflict and
    // empties the webhooks and their operations; the same project only takes the new value.
    void setActiveCloudProject(const std::optional<ZavovozCloudActiveProject>& project);
    // With a configured identity service and no refresh pending: waits for the identity client,
    // then refreshes the account, or marks the cloud unavailable when it did not load and
    // refreshes it once the client has loaded after all.
    void scheduleDeferredInitialCloudAccountRefresh();
    bool isDeferredInitialCloudAccountRefreshPending() const { return m_deferredRefreshTask != nullptr; }
    // The store's teardown: a pending refresh never runs.
    void cancelDeferredInitialCloudAccountRefresh();
    // No account and no load error; the cloud unavailable and the account state loaded.
    void markCloudInitializationUnavailable();

private:
    void refreshOnceLoaded();

    CloudState& m_cloud;
    CloudSignIn& m_signIn;
    // Present while the deferred refresh waits; its end drops the wait's answer.
    std::unique_ptr<QObject> m_deferredRefreshTask;
};

} // namespace zavovoz
