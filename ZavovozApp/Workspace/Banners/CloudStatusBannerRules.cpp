#include "Workspace/Banners/CloudStatusBannerRules.h"

#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

CloudStatusBannerValues CloudStatusBannerValues::read(SpreadsheetStore& store)
{
    const CloudSessionModel& session = store.cloudSession();
    const StoreEditGate& gate = store.editGate();
    CloudStatusBannerValues values;
    if (const std::optional<ZavovozCloudEditLockMetadata> lock = gate.otherEditorCloudEditLock())
        values.editLock
            = CloudEditLockBannerValues { *lock, gate.cloudEditingStatus(), session.isCloudEditLockAcquiring() };
    values.conflict = session.zavovozCloudConflictState();
    if (gate.isCloudSignInRequired())
        values.authenticationPaused
            = CloudAuthenticationPausedBannerValues { store.isDirty() || !store.projectDirtySet().isEmpty() };
    return values;
}

QString CloudStatusBannerRules::editLockSymbol(bool expired)
{
    return expired ? QStringLiteral("lock.open") : QStringLiteral("lock");
}

QString CloudStatusBannerRules::editLockMessage(const ZavovozCloudEditLockMetadata& lock, bool expired)
{
    return lock.holderLabel()
        + (expired ? QStringLiteral(" stopped editing. You can take over editing.")
                   : QStringLiteral(" is editing this project. You can view the latest saved version."));
}

QString CloudStatusBannerRules::conflictTitle() { return QStringLiteral("This project changed in Cloud."); }

QString CloudStatusBannerRules::conflictDetail()
{
    return QStringLiteral(
        "Refresh to see the latest version. Zavovoz will keep a local copy of your unsaved version first.");
}

QString CloudStatusBannerRules::authenticationPausedTitle()
{
    return QStringLiteral("Sign in again to keep saving this Cloud project.");
}

QString CloudStatusBannerRules::authenticationPausedDetail(bool hasUnsavedChanges)
{
    return hasUnsavedChanges ? QStringLiteral("Your changes are still open here. Sign in to resume Cloud saving, or "
                                              "save a separate local recovery copy.")
                             : QStringLiteral("Cloud saving is paused until you sign in again.");
}

} // namespace zavovoz
