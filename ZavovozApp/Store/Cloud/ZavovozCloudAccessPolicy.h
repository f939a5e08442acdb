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

    // No account and the account state not loaded yet.
    bool isCheckingAccount() const { return !account && !hasLoadedAccountState; }
    // Signed in, no account, the state loaded, and a load error to show.
    bool isCloudUnreachable() const
    {
        return hasAuthenticatedSession && !account && hasLoadedAccountState && accountLoadErrorMessage.has_value();
    }
    // Signed in, no account, the state loaded, and no load error.
    bool isAccountUnavailable() const
    {
        return hasAuthenticatedSession && !account && hasLoadedAccountState && !accountLoadErrorMessage.has_value();
    }

    // The one-line account status of the sharing and start-screen texts.
    QString accountStatusLine() const;

    friend bool operator==(const ZavovozCloudAccessPolicy&, const ZavovozCloudAccessPolicy&) = default;
};

} // namespace zavovoz
