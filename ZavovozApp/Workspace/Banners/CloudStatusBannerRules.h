#pragma once
// Which cloud status banners a window shows and with what: the edit lock of another editor
// (never while a conflict is pending), the pending conflict, and cloud saving paused for a
// sign-in; and the banners' texts and symbols. Pure; any thread (read() reads the store:
// main thread).

#include "Store/Models/ZavovozCloudConflictState.h"
#include "Store/Models/ZavovozCloudEditLockMetadata.h"

#include <QString>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

struct CloudEditLockBannerValues {
    ZavovozCloudEditLockMetadata lock;
    bool canTakeOver = false;
    bool isTakingOver = false;
    friend bool operator==(const CloudEditLockBannerValues&, const CloudEditLockBannerValues&) = default;
};

struct CloudAuthenticationPausedBannerValues {
    bool hasUnsavedChanges = false;
    friend bool operator==(const CloudAuthenticationPausedBannerValues&, const CloudAuthenticationPausedBannerValues&)
        = default;
};

// The banners to show, top to bottom; each present only while its condition holds.
struct CloudStatusBannerValues {
    std::optional<CloudEditLockBannerValues> editLock;
    std::optional<ZavovozCloudConflictState> conflict;
    std::optional<CloudAuthenticationPausedBannerValues> authenticationPaused;

    bool isEmpty() const { return !editLock && !conflict && !authenticationPaused; }
    static CloudStatusBannerValues read(SpreadsheetStore& store);
    friend bool operator==(const CloudStatusBannerValues&, const CloudStatusBannerValues&) = default;
};

class CloudStatusBannerRules {
public:
    // "lock.open" for an expired lock, else "lock".
    static QString editLockSymbol(bool expired);
    // The holder's label, then what the lock means for this window.
    static QString editLockMessage(const ZavovozCloudEditLockMetadata& lock, bool expired);
    static QString conflictTitle();
    static QString conflictDetail();
    static QString authenticationPausedTitle();
    static QString authenticationPausedDetail(bool hasUnsavedChanges);
};

} // namespace zavovoz
