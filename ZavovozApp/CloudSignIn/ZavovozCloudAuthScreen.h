#pragma once
// Which screen the configured sign-in sheet shows, from the facts it observes; the first rule
// that holds decides. A pure function; any thread.

#include "CloudSignIn/ZavovozCloudStatusStages.h"
#include "Store/Cloud/ZavovozCloudAccessPolicy.h"

#include <QString>
#include <optional>

namespace zavovoz {

enum class ZavovozCloudAuthScreen {
    loading,
    signIn,
    confirmInvitation, // the person has not yet agreed to the invitation link
    joiningTeam,
    teamNotChosen,
    settingUp,
    allSet,
    cantReach,
    couldntLoad,
    oneLastStep,
};

struct ZavovozCloudAuthSheetFacts {
    bool loaded = false;
    bool userSignedIn = false;
    std::optional<QString> nextIntent;
    bool invitationConfirmed = false;
    bool invitationTicketPending = false;
    std::optional<QString> organizationSelectionErrorMessage;
    ZavovozCloudAccessPolicy policy;
};

inline const QString acceptInvitationIntent = QStringLiteral("accept-invitation");

ZavovozCloudAuthScreen cloudAuthScreen(const ZavovozCloudAuthSheetFacts& facts);
// The step track's stage of a screen; none for a screen without a track.
std::optional<ZavovozCloudConnectStage> cloudAuthTrack(ZavovozCloudAuthScreen screen);
// Signed in, no account, the state not loaded yet.
bool isLoadingCloudAccount(const ZavovozCloudAccessPolicy& policy);
// No account, and neither loading, a load error nor offline.
bool needsCloudAccountRefresh(const ZavovozCloudAccessPolicy& policy);
// The error's own description, else "Zavovoz Cloud setup could not finish.".
QString cloudSetupErrorMessage(const std::exception_ptr& error);

} // namespace zavovoz
