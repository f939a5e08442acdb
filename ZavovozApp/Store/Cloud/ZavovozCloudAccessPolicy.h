#pragma once
// What the cloud side of a window may offer, built from the shared identity model: the
// account, whether a session exists, whether the account state has loaded, the load error and
// whether the cloud could not be set up. A value; copy freely, any thread.

#include "Store/Cloud/ZavovozCloudAccount.h"

#include <QString>
#include <optional>

namespace zavovoz {

struct ZavovozCloudAccessPolicy {
    std::optional<ZavovozCloudAccount> account;
    bool hasAuthenticatedSession = false;
    bool hasLoadedAccountState = false;
    std::optional<QString> accountLoadErrorMessage;
    bool cloudConnectivityUnavailable = false;

    // The one-line account status of the sharing and start-screen texts.
    QString accountStatusLine() const;

    friend bool operator==(const ZavovozCloudAccessPolicy&, const ZavovozCloudAccessPolicy&) = default;
};

} // namespace zavovoz
