#pragma once
// The sign-in sheet's host for a window: the identity facts from the process's sign-in, the
// access policy and cloud actions from the window's store, and the team and onboarding work
// through the identity client and the cloud client. Owned by its Qt parent; main thread.

#include "CloudSignIn/ZavovozCloudAuthSheetHost.h"

namespace zavovoz {

class ClerkCloudSignIn;
class SpreadsheetStore;

class StoreCloudAuthSheetHost final : public ZavovozCloudAuthSheetHost {
    Q_OBJECT
public:
    StoreCloudAuthSheetHost(SpreadsheetStore& store, ClerkCloudSignIn& signIn, QObject* parent = nullptr);

    bool isIdentityConfigured() const override;
    bool isIdentityLoaded() const override;
    std::optional<QString> signedInUserID() const override;
    std::optional<QString> signedInUserEmail() const override;
    ZavovozCloudAccessPolicy cloudAccessPolicy() const override;
    bool hasPendingInvitationTicket() const override;
    void refreshCloudAccount() override;
    void signOutOfCloud() override;
    void continueAfterCloudAuth(const std::optional<QString>& nextIntent) override;
    void acceptProjectInvitation() override;
    void declineProjectInvitation() override;
    void startBrowserSignIn() override;
    bool finishOrganizationSetup() override;
    void finishAccountSetup(const QString& heardAboutUs) override;

private:
    SpreadsheetStore& m_store;
    ClerkCloudSignIn& m_signIn;
};

} // namespace zavovoz
