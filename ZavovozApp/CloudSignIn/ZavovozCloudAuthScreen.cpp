/*
 * Turns a snapshot of sign-in facts into the screen to show, that screen into a stage of the step
 * track, and a set-up failure into text. The functions keep no state, so the same facts give the
 * same screen. The order of the tests carries the meaning: identity first, then the invitation,
 * the team, and last the account.
 */
#include "CloudSignIn/ZavovozCloudAuthScreen.h"

#include "Support/ZavovozError.h"

#include <exception>

namespace zavovoz {

bool isLoadingCloudAccount(const ZavovozCloudAccessPolicy& policy)
{
    return policy.hasAuthenticatedSession && !policy.account && !policy.hasLoadedAccountState;
}

bool needsCloudAccountRefresh(const ZavovozCloudAccessPolicy& policy)
{
    // Each test rules out a refresh that is already running or has just failed, so the sheet
    // doesn't ask again and again.
    return !policy.account && !isLoadingCloudAccount(policy) && !policy.accountLoadFailedWithMessage()
        && !policy.isConnectivityUnavailable();
}

ZavovozCloudAuthScreen cloudAuthScreen(const ZavovozCloudAuthSheetFacts& facts)
{
    using Screen = ZavovozCloudAuthScreen;
    if (!facts.loaded)
        return Screen::loading;
    // Without an intent the comparison is false. An unconfirmed link asks for consent once someone
    // is signed in or a ticket waits; with neither, sign-in comes first. A confirmed link with a
    // user stops at joiningTeam and never reaches the account tests.
    const bool invitation = facts.nextIntent == acceptInvitationIntent;
    // A link from outside never signs in or joins a team by itself: the person agrees first.
    if (invitation && !facts.invitationConfirmed && (facts.userSignedIn || facts.invitationTicketPending))
        return Screen::confirmInvitation;
    if (!facts.userSignedIn)
        return Screen::signIn;
    if (invitation)
        return Screen::joiningTeam;
    // A failed team choice outranks the account, even one that is ready.
    if (facts.organizationSelectionErrorMessage)
        return Screen::teamNotChosen;
    const ZavovozCloudAccessPolicy& policy = facts.policy;
    if (isLoadingCloudAccount(policy))
        return Screen::settingUp;
    if (policy.isAccountReady())
        return Screen::allSet;
    if (policy.accountLoadFailedWithMessage())
        return Screen::cantReach;
    if (policy.isAccountUnavailable())
        return Screen::couldntLoad;
    // No account and no reported problem counts as still setting up. Past this line an account
    // exists but isn't ready, which leaves only the last question.
    if (!policy.account)
        return Screen::settingUp;
    return Screen::oneLastStep;
}

std::optional<ZavovozCloudConnectStage> cloudAuthTrack(ZavovozCloudAuthScreen screen)
{
    // There is no default, so a compiler can warn when a new screen has no stage here.
    switch (screen) {
    case ZavovozCloudAuthScreen::joiningTeam:
    case ZavovozCloudAuthScreen::settingUp:
    case ZavovozCloudAuthScreen::confirmInvitation:
        return ZavovozCloudConnectStage::connecting;
    case ZavovozCloudAuthScreen::teamNotChosen:
    case ZavovozCloudAuthScreen::cantReach:
    case ZavovozCloudAuthScreen::couldntLoad:
        return ZavovozCloudConnectStage::snag;
    case ZavovozCloudAuthScreen::allSet:
        return ZavovozCloudConnectStage::ready;
    case ZavovozCloudAuthScreen::loading:
    case ZavovozCloudAuthScreen::signIn:
    case ZavovozCloudAuthScreen::oneLastStep:
        return std::nullopt;
    }
    return std::nullopt;
}

QString cloudSetupErrorMessage(const std::exception_ptr& error)
{
    QString text;
    try {
        // Rethrowing a null pointer is undefined, so a null error skips to the fallback text, as
        // do an unknown exception type and an empty description.
        if (error)
            std::rethrow_exception(error);
    } catch (const ZavovozError& failure) {
        text = failure.description();
    } catch (const std::exception& failure) {
        text = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return text.isEmpty() ? QStringLiteral("Zavovoz Cloud setup could not finish.") : text;
}

} // namespace zavovoz
