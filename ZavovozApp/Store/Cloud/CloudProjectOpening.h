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

struct MaterializedCloudProject {
    Workbook workbook;
    int patchSaves = 0; // batches replayed since the snapshot
};

// Ascending by version; equal versions keep their order.
void sortChangeBatchesByVersion(QList<cloud::ZavovozCloudChangeBatch>& batches);
// The envelope's snapshot (or, for mode "delta", `baseWorkbook` at `baseVersion`) with every
// batch replayed onto a copy. Throws ZavovozCloudChangeReplayError (incompatibleBatch for a
// newer change format or schema, nonContiguousBatches for a gap), cloud::CloudDecodingError
// for a malformed operation, cloud::ZavovozCloudClientError missingSnapshot.
MaterializedCloudProject materializeCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope,
    const std::optional<Workbook>& baseWorkbook, std::optional<qint64> baseVersion, int patchSaves);
// The alert of an open whose envelope could not be made into a workbook: a newer format asks
// for an update, a broken chain or a malformed change says the project's saved changes do not
// fit, anything else is the plain failure.
QString cloudOpenFailureMessage(const std::exception_ptr& failure);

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
    // A cloud project picked on the start screen.
    void openCloudProject(const QUuid& id);
    void refreshActiveCloudProject(bool userInitiated);
    bool canRefreshActiveCloudProject() const;

    static constexpr qint64 automaticRefreshSpacingMilliseconds = 15'000;
    static inline const QString newerVersionAlert
        = QStringLiteral("This cloud project needs a newer version of Zavovoz.");
    static inline const QString openFailedAlert = QStringLiteral("The cloud project could not be opened.");

private:
    void openMaterialized(const cloud::ZavovozCloudProjectSummary& project,
        const MaterializedCloudProject& materialized, const QString& statusMessage, std::function<void(bool)> done);
    void installMaterializedCloudProject(const cloud::ZavovozCloudProjectSummary& project,
        const MaterializedCloudProject& materialized, const QString& statusMessage);
    void failOpening(const std::exception_ptr& failure);
    void reopenFromScratch(const QUuid& id);
    void fetchCloudProject(const QUuid& id);
    QDateTime now() const;

    StoreContext& m_store;
    CloudEditLock& m_lock;
    CloudProjectSaving& m_saving;
    Services m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavovoz
