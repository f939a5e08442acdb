#pragma once
// The three cloud status banners, plain views of the values they are given: another editor's
// edit lock ("zavovoz-cloud-edit-lock-banner"), a pending conflict
// ("zavovoz-cloud-conflict-banner") and cloud saving paused for a sign-in
// ("zavovoz-cloud-auth-paused-banner"). Their buttons call the actions; the running states
// (taking over, resolving) come in with the values. Owned by their Qt parent; main thread.

#include "Workspace/Banners/CloudStatusBanner.h"
#include "Workspace/Banners/CloudStatusBannerRules.h"

namespace zavovoz {

class ZavovozCloudEditLockBanner : public CloudStatusBanner {
    Q_OBJECT
public:
    static constexpr const char* identifier = "zavovoz-cloud-edit-lock-banner";

    ZavovozCloudEditLockBanner(const CloudEditLockBannerValues& values, std::function<void()> refreshAction,
        std::function<void()> takeOverAction, QWidget* parent = nullptr);

    SheetButton* refreshButton() const { return m_refresh; }
    // Present only when the lock may be taken over.
    SheetButton* takeOverButton() const { return m_takeOver; }

private:
    SheetButton* m_refresh = nullptr;
    SheetButton* m_takeOver = nullptr;
};

class ZavovozCloudConflictBanner : public CloudStatusBanner {
    Q_OBJECT
public:
    static constexpr const char* identifier = "zavovoz-cloud-conflict-banner";

    ZavovozCloudConflictBanner(const ZavovozCloudConflictState& conflict, std::function<void()> refreshAction,
        std::function<void()> keepLocalCopyAction, QWidget* parent = nullptr);

    SheetButton* keepLocalCopyButton() const { return m_keepLocalCopy; }
    SheetButton* refreshButton() const { return m_refresh; }

private:
    SheetButton* m_keepLocalCopy = nullptr;
    SheetButton* m_refresh = nullptr;
};

class ZavovozCloudAuthenticationPausedBanner : public CloudStatusBanner {
    Q_OBJECT
public:
    static constexpr const char* identifier = "zavovoz-cloud-auth-paused-banner";
    static QString recoveryCopyLabel(); // "Save Recovery Copy On This Computer"

    ZavovozCloudAuthenticationPausedBanner(bool hasUnsavedChanges, std::function<void()> signInAction,
        std::function<void()> recoveryCopyAction, QWidget* parent = nullptr);

    // Present only with unsaved changes.
    SheetButton* recoveryCopyButton() const { return m_recoveryCopy; }
    SheetButton* signInButton() const { return m_signIn; }

private:
    SheetButton* m_recoveryCopy = nullptr;
    SheetButton* m_signIn = nullptr;
};

} // namespace zavovoz
