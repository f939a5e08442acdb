#include "Store/Cloud/ZavovozCloudAccessPolicy.h"

namespace zavovoz {

QString ZavovozCloudAccessPolicy::accountStatusLine() const
{
    if (!account) {
        if (!hasLoadedAccountState)
            return QStringLiteral("Zavovoz is checking your Cloud account.");
        if (hasAuthenticatedSession)
            return accountLoadErrorMessage ? *accountLoadErrorMessage
                                           : QStringLiteral("Zavovoz Cloud is temporarily unavailable.");
        return QStringLiteral("Sign in to share projects with your team.");
    }
    if (account->onboardingRequired || !account->onboardingComplete)
        return QStringLiteral("Finish Cloud setup to share projects with your team.");
    if (!account->organizationName)
        return QStringLiteral("Create or choose a team to share projects with coworkers.");
    // An onboarded account with a team has nothing left to set up; the callers show their
    // own connected line then, and this text only stands where no other fits.
    return QStringLiteral("Finish Cloud setup to share projects with your team.");
}

} // namespace zavovoz
