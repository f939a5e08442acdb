#pragma once
// What the cloud side of a window may offer, built from the shared identity model: the
// account, whether a session exists, whether the account state has loaded, the load error and
// whether the cloud could not be set up. A value; copy freely, any thread. A default value
// reads as a signed-out user whose account state has finished loading.

#include "Store/Models/ZavovozCloudAccount.h"

#include <QString>
#include <optional>

namespace zavovoz {

struct ZavovozCloudAccessPolicy {
    std::optional<ZavovozCloudAccount> account;
    bool hasAuthenticatedSession = false;
    bool hasLoadedAccountState = true;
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

    // No account and the account state has not loaded yet.
    bool isAccountStatePending() const { return !account && !hasLoadedAccountState; }
    bool isConnectivityUnavailable() const { return cloudConnectivityUnavailable && !account; }
    // Signed in, the state loaded, yet no account: with or without the load's message.
    bool accountLoadFailedWithMessage() const
    {
        return hasAuthenticatedSession && !account && hasLoadedAccountState && accountLoadErrorMessage.has_value();
    }
    bool accountLoadFailedWithoutMessage() const
    {
        return hasAuthenticatedSession && !account && hasLoadedAccountState && !accountLoadErrorMessage.has_value();
    }
    // An account whose onboarding is complete, not required again, and that has a team.
    bool isAccountReady() const
    {
        return account && account->onboardingComplete && !account->onboardingRequired
            && account->organizationName.has_value();
    }
    // The sentence of the share confirmation: what sharing a local project will take.
    QString localShareMessage() const;
    // The one-line hint under that sentence: what is missing while the account is not ready for
    // sharing (a local project needs none), the team once it is.
    QString shareStatusHint() const;

    friend bool operator==(const ZavovozCloudAccessPolicy&, const ZavovozCloudAccessPolicy&) = default;
};

} // namespace zavovoz
