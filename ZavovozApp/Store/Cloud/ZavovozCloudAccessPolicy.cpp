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

QString ZavovozCloudAccessPolicy::localShareMessage() const
{
    if (isAccountReady())
        return QStringLiteral(
            "To invite coworkers, Zavovoz will move this project to Cloud. Your local copy is kept as a backup.");
    if (isAccountStatePending())
        return QStringLiteral("Zavovoz is checking your Cloud account. Once it finishes, you can move this project "
                              "to Cloud and invite coworkers.");
    if (accountLoadFailedWithMessage())
        return *accountLoadErrorMessage;
    if (accountLoadFailedWithoutMessage())
        return QStringLiteral("Zavovoz Cloud is temporarily unavailable. Try sharing again after Cloud reconnects.");
    if (account || hasAuthenticatedSession)
        return QStringLiteral("Finish Cloud setup to invite coworkers. After setup, Zavovoz will move this project "
                              "to Cloud and keep your local copy as a backup.");
    return QStringLiteral("Sign in to invite coworkers. After setup, Zavovoz will move this project to Cloud and "
                          "keep your local copy as a backup.");
}

QString ZavovozCloudAccessPolicy::shareStatusHint() const
{
    if (isAccountStatePending())
        return QStringLiteral("Checking your Cloud status.");
    if (accountLoadFailedWithoutMessage())
        return QStringLiteral("Cloud account status is unavailable.");
    if (accountLoadFailedWithMessage())
        return QStringLiteral("Zavovoz Cloud is unreachable.");
    if (isAccountReady())
        return QStringLiteral("Connected to ") + *account->organizationName + QStringLiteral(".");
    return QStringLiteral("Free local projects do not need an account.");
}

} // namespace zavovoz
