#pragma once
// A store whose cloud bridge is the real one, on a client that talks to a stateful fake of the
// service on 127.0.0.1, signed in; the clock (which the lock's renewal counts on) and the
// application's activity are the test's. Helpers open a project of the fake and wait for the store.

#include "StoreFixture.h"

#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/CloudProjectSync.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "TestSupport/FakeCloudProjectService.h"

#include <atomic>

namespace zavovoz::testing {

class CloudSyncFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", service.baseURL().toString().toUtf8());
        service.now = [this] { return clock.toMSecsSinceEpoch(); };
        signIn->signedIn = true;
        repository = StoreBuilder::library(folder);
        store = makeCloudStore();
    }
    void TearDown() override { qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL"); }

    std::unique_ptr<SpreadsheetStore> makeCloudStore()
    {
        return builder()
            .autosave(StoreBuilder::Autosave::longWaits)
            .cloudBridge([this](StoreContext& context) -> std::unique_ptr<CloudBridge> {
                cloud::ZavovozCloudClient::Services client { tokens, {}, clientClock, QStringLiteral("2.5.0"), 10'000 };
                CloudProjectSync::Services sync;
                sync.now = [this] { return clock; };
                sync.isApplicationActive = [this] {
                    ++activityChecks;
                    return applicationActive.load();
                };
                // The renewal's minute passes when a test moves the clock; the check only sees it soon.
                sync.clockCheckIntervalMilliseconds = 10;
                sync.cache = cache;
                sync.keptFlushFolder = keptFlushFolder();
                return std::make_unique<ZavovozCloudBridge>(context, client, sync);
            })
            .build();
    }
    ZavovozCloudBridge& bridge(SpreadsheetStore& which)
    {
        return dynamic_cast<ZavovozCloudBridge&>(which.cloudBridge());
    }

    QString keptFlushFolder() const { return folder.filePath(QStringLiteral("AppData/Cloud/PendingFlushes")); }

    // A table "Tasks" with a header row and the fields Name and Notes, as a decoded document
    // has it.
    static Workbook tasksWorkbook()
    {
        Workbook workbook;
        SpreadsheetSheet table = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Notes"), SheetColumnType::text } });
        table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Plan")));
        table.normalizeViews();
        workbook.setSheets({ table });
        return Workbook::fromJson(workbook.toJson());
    }

    // Opens the fake's project in `which` and waits until it is the open one.
    void openInStore(SpreadsheetStore& which, const QUuid& id)
    {
        which.cloudBridge().openCloudProject(id);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto& open = which.cloudSession().activeZavovozCloudProject();
                return open && open->id == id && !which.projectLibrary().isProjectOpening();
            },
            10'000))
            << which.statusText().toStdString() << " / " << which.alertMessage().value_or(QString()).toStdString();
    }
    // An edit of `which`'s open project, once the edit lock it asks for has been answered.
    static void editTakingTheLock(SpreadsheetStore& which, const QString& text, const ViewCell& cell)
    {
        which.editing().setCellValue(text, cell);
        ASSERT_TRUE(waitUntil([&] { return !which.cloudSession().isCloudEditLockAcquiring(); }, 10'000));
    }
    // Saves as the autosave would (a patch when one may do) and waits for the loop to end.
    void saveNow(SpreadsheetStore& which)
    {
        bool done = false;
        which.cloudBridge().saveActiveZavovozCloudProject(
            SaveCompletion::awaited, CloudSaveForm::asNeeded, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 10'000));
    }
    // Lets the event loop run, so that a request that should not go could.
    static void pump(int milliseconds)
    {
        waitUntil([] { return false; }, milliseconds);
    }
    void refreshNow(SpreadsheetStore& which)
    {
        which.cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
        ASSERT_TRUE(waitUntil([&] { return !which.cloudSession().isZavovozCloudRefreshing(); }, 10'000));
    }
    // The project as the fake service holds it now: its snapshot with the batches after it.
    Workbook storedProject(const QUuid& id)
    {
        const FakeCloudProjectService::Project& project = service.project(id);
        cloud::ZavovozCloudProjectEnvelope envelope;
        envelope.project.latestVersion = project.summary.latestVersion;
        cloud::ZavovozCloudVersionSnapshot snapshot;
        snapshot.version = project.snapshotVersion;
        snapshot.payload.workbook = project.snapshot;
        envelope.snapshot = snapshot;
        envelope.changes = project.batches;
        return materializeCloudProject(envelope, std::nullopt, std::nullopt, 0).workbook;
    }
    static QString cell(const SpreadsheetStore& which, qint64 row, qint64 column)
    {
        return which.workbook().activeSheet().rawValue(row, column);
    }
    qsizetype lockRequests(const QUuid& id) const
    {
        qsizetype count = 0;
        for (const auto& request :
            service.requestsTo(FakeCloudProjectService::projectPath(id) + QStringLiteral("/lock"))) {
            if (request.method == "POST")
                ++count;
        }
        return count;
    }

    FakeCloudProjectService service;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    // The clock of the client's request deadlines in the stores made from now on; none: the system's.
    std::shared_ptr<cloud::CloudWaitClock> clientClock;
    // The one wall clock of the stores and the fake service; moved on by the tests.
    QDateTime clock = QDateTime::currentDateTimeUtc();
    std::atomic<bool> applicationActive { true };
    std::atomic<int> activityChecks { 0 }; // how often the renewal asked whether the application is in front
    std::shared_ptr<const cloud::ZavovozCloudProjectCache> cache
        = std::make_shared<const cloud::ZavovozCloudProjectCache>(folder.filePath(QStringLiteral("AppData")));
};

} // namespace zavovoz::testing
