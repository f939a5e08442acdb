#pragma once
// The edit lock of the cloud project open in a window: asked for in the background when the
// user starts editing, renewed every minute while the application is in front and the user
// worked in the project within ten minutes, taken over once another editor's lock ran out,
// made sure of before every save, and given back on close. The project shows read-only
// while another editor holds a live lock; losing the lock with unsaved work records a
// conflict. The renewal counts on the lock's clock: each wait keeps a deadline that a short
// timer re-checks, so a computer that slept past it renews as it wakes. Owned by the window's
// cloud bridge; main thread only.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Store/Models/ZavovozCloudEditLockMetadata.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class StoreContext;

class CloudEditLock {
public:
    struct Services {
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
        // Whether the application is the frontmost one; none: always.
        std::function<bool()> isApplicationActive;
        // The wall clock; none: the system's.
        std::function<QDateTime()> now;
        // How often a renewal's wait looks at the clock.
        int clockCheckIntervalMilliseconds = 1'000;
    };

    static constexpr qint64 renewalIntervalMilliseconds = 60'000;
    static constexpr qint64 idleLimitMilliseconds = 600'000;

    CloudEditLock(StoreContext& store, Services services);
    ~CloudEditLock();

    void noteCloudProjectInteraction();
    // Asks for the lock unless it is held, another editor holds a live one, or a request runs.
    void acquireCloudEditLock();
    // Only for a lock (anyone's) that has run out.
    void takeOverCloudEditLock();
    // Gives back the open project's lock and forgets it.
    void releaseCloudEditLock();
    // The badge and read-only flag from the project and its lock; the renewal runs exactly
    // while a usable lock is held.
    void syncCloudEditState();
    // What a save may do about the lock: go ahead with it, or not, the service having refused
    // it (or it being plain here that it would), or not, the request having got no answer.
    enum class SaveLock { held, refused, unanswered };
    // `done(held)` when the open project `projectID` may be saved with a usable lock, taking
    // one first when it has none.
    void ensureCloudEditLockForSave(const QUuid& projectID, std::function<void(SaveLock)> done);
    // A fresh token for the background save of `projectID`, which need not be open; changes
    // nothing in the store. `done` with none on any failure.
    void acquireCloudEditLockToken(const QUuid& projectID, std::function<void(std::optional<QString>)> done);
    // Tells the service, when signed in, without waiting; the call outlives the window. Stops
    // the renewal only when `projectID` is the project open now: the background flush of a
    // project the window left must not end the lock of the one it shows.
    void startCloudEditLockRelease(const QUuid& projectID, const QString& lockToken);
    void enterCloudConflictState(const QUuid& projectID);
    void applyCloudEditLockResponse(const cloud::ZavovozCloudEditLockResponse& response, const QUuid& projectID);

    bool isRenewing() const { return m_renewal != nullptr; }
    // The renewal stops; used by the store's reset to no document.
    void stopRenewal();

    static inline const QString editingStatus = QStringLiteral("Editing cloud project");
    static inline const QString conflictStatus = QStringLiteral("Cloud project changed");

private:
    // A first request for the lock, or one that takes it over from another editor.
    enum class LockRequest { first, takeover };
    void requestLock(LockRequest request);
    void startCloudEditLockRenewal();
    // The next renewal is due one interval from now.
    void armRenewal();
    void checkRenewalClock();
    void renewalTick();
    bool hasUnsavedWork() const;
    bool isEditLockedByAnotherEditor() const;
    void setEditLock(const std::optional<ZavovozCloudEditLockMetadata>& lock);
    QDateTime now() const;

    StoreContext& m_store;
    Services m_services;
    QTimer* m_renewal = nullptr; // child of the store's object while the renewal runs
    qint64 m_renewalDue = 0; // on the clock, milliseconds since 1970
};

} // namespace zavovoz
