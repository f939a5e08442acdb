#pragma once
// Bringing a cloud project into a window, or the open one up to date: a project is its
// snapshot followed by the change batches after it, replayed in version order; a refresh asks
// only for the batches after the version the window holds, at most every 15 seconds unless
// the user asks. Results are dropped when another project has become active meanwhile.
// Owned by the window's cloud bridge; main thread only.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Model/Workbook.h"
#include "Store/Cloud/CloudBridge.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class CloudEditLock;
class CloudProjectSaving;
class StoreContext;

struct ZavovozCloudMaterializedProject {
    Workbook workbook;
    qint64 patchSavesSinceSnapshot = 0;
};

// Ascending by version; equal versions keep their order.
void sortChangeBatchesByVersion(QList<cloud::ZavovozCloudChangeBatch>& batches);
// The envelope's snapshot with every batch after it replayed onto a copy; for mode "delta",
// `baseWorkbook` at `baseVersion` instead, whose patch count the batches add to. The batches
// must follow on one by one up to the summary's latest version. Throws
// ZavovozCloudChangeReplayError (nonContiguousBatches for a gap or a short list,
// incompatibleBatch for a newer change format or schema, and what applying a batch throws),
// cloud::CloudDecodingError for a malformed operation, cloud::ZavovozCloudClientError
// missingSnapshot (also for a delta without a base). Pure; any thread.
ZavovozCloudMaterializedProject materializeCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope,
    const std::optional<Workbook>& baseWorkbook, std::optional<qint64> baseVersion, qint64 basePatchSaves);
// A received project made ready for editing: links repaired and pruned, empty trailing
// columns trimmed, the active table recalculated. Pure; any thread.
Workbook prepareCloudWorkbook(Workbook workbook);
// The alert of an open of a project envelope that failed: a batch that cannot be replayed asks
// for a newer version, anything else is the plain failure.
QString cloudEnvelopeOpenFailureMessage(const std::exception_ptr& failure);
// The alert of an open from the cloud library that failed: the cloud client's own sentence for
// its errors (a required update included), the plain failure for everything else.
QString cloudLibraryOpenFailureMessage(const std::exception_ptr& failure);

class CloudProjectOpening {
public:
    struct Services {
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
        // The wall clock of the refresh spacing; none: the system's.
        std::function<QDateTime()> now;
        // Opens start from a project's cached state when there is one; none: never.
        std::shared_ptr<const cloud::ZavovozCloudProjectCache> cache;
    };

    CloudProjectOpening(StoreContext& store, CloudEditLock& lock, CloudProjectSaving& saving, Services services);
    ~CloudProjectOpening();

    // Closes the document open now first (a refused close leaves it); `done` hears whether
    // the project became the open one.
    void openCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope, const QString& statusMessage,
        std::function<void(bool opened)> done = {});
    // The same, for an envelope the caller has already turned into a workbook.
    void openMaterialized(const cloud::ZavovozCloudProjectSummary& project,
        const ZavovozCloudMaterializedProject& materialized, const QString& statusMessage,
        std::function<void(bool)> done);
    // A cloud project picked on the start screen.
    void openCloudProject(const QUuid& id);
    void refreshActiveCloudProject(CloudProjectRefresh asker);
    bool canRefreshActiveCloudProject() const;

    static constexpr qint64 automaticRefreshSpacingMilliseconds = 15'000;
    static inline const QString newerVersionAlert
        = QStringLiteral("This cloud project needs a newer version of Zavovoz.");
    static inline const QString openFailedAlert = QStringLiteral("The cloud project could not be opened.");

    // The refresh's answer is dropped unless the window still shows that project at that
    // revision with nothing of its own unsaved, saving or opening, and no conflict open.
    bool canApplyCloudRefresh(const QUuid& projectID, qint64 workbookRevision) const;
    // The open project's name, rights and lock from a summary of the same project, also
    // recorded in the account's lists.
    void applyCloudProjectSummary(const cloud::ZavovozCloudProjectSummary& summary);

private:
    struct RefreshRequest {
        QUuid projectID;
        qint64 localVersion = 0;
        bool userInitiated = false;
        Workbook baseWorkbook;
        qint64 workbookRevision = 0;
    };
    struct FetchedCloudProject {
        cloud::ZavovozCloudProjectEnvelope envelope;
        ZavovozCloudMaterializedProject materialized;
    };

    void installAfterClosing(const cloud::ZavovozCloudProjectSummary& project, const Workbook& workbook,
        qint64 patchSaves, const QString& statusMessage, std::function<void(bool)> done);
    // Makes a prepared workbook the open document at the summary's version with nothing to save.
    void installCloudProject(const Workbook& workbook, const cloud::ZavovozCloudProjectSummary& summary,
        qint64 patchSaves, const QString& statusText);
    void applyCloudRefresh(const cloud::ZavovozCloudProjectEnvelope& envelope, const RefreshRequest& request);
    void handleCloudRefreshFailure(const std::exception_ptr& failure, const RefreshRequest& request);
    void failOpening(const QString& message);
    void fetchCloudProject(const QUuid& id);
    QDateTime now() const;

    StoreContext& m_store;
    CloudEditLock& m_lock;
    CloudProjectSaving& m_saving;
    Services m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavovoz
