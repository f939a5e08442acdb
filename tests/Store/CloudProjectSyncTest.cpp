// Opening, refreshing and saving cloud projects through the store against the fake service:
// replay of the batches after the snapshot, what an open that cannot replay says, patches and
// snapshots, conflicts, a refresh answered after an edit, a failed final save on quitting, and two
// windows on one project.

#include "CloudSyncFixture.h"

#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"

namespace zavovoz::testing {
namespace {

using CloudProjectSyncTest = CloudSyncFixture;

cloud::ZavovozCloudChangeBatch batchOf(qint64 version, const ZavovozCloudChangeOps& ops)
{
    cloud::ZavovozCloudChangeBatch batch;
    batch.version = version;
    batch.baseVersion = version - 1;
    batch.changeFormatVersion = 1;
    batch.projectSchemaVersion = 5;
    batch.payload = changeOpsToJsonObjects(ops);
    return batch;
}

ZavovozCloudChangeOps writeOf(const SpreadsheetSheet& table, int record, int field, const QString& text)
{
    return { ZavovozCloudCellBatchWrite {
        table.id(), { { table.recordIDs()[record], table.fieldIDs()[field], Cell::fromRawValue(text) } } } };
}

TEST_F(CloudProjectSyncTest, OpeningReplaysTheBatchesAfterTheSnapshotInVersionOrder)
{
    const Workbook workbook = tasksWorkbook();
    const SpreadsheetSheet& table = workbook.sheets()[0];
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), workbook);
    auto& project = service.project(id);
    // Sent out of order: 4 overwrites 3's cell, 2 fills another.
    project.batches = { batchOf(4, writeOf(table, 0, 0, "fourth")), batchOf(2, writeOf(table, 1, 1, "second")),
        batchOf(3, writeOf(table, 0, 0, "third")) };
    project.summary.latestVersion = 4;

    openInStore(*store, id);
    EXPECT_EQ(store->statusText(), "Opened cloud project");
    EXPECT_EQ(cell(*store, 2, 1), "fourth");
    EXPECT_EQ(cell(*store, 3, 2), "second");
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->latestVersion, 4);
    EXPECT_EQ(bridge(*store).projectSync().saving().cloudPatchSavesSinceSnapshot(), 3);
    EXPECT_EQ(store->cloudSession().activeCloudBadge(), "Cloud · Viewing");
}

// An open from the library says what the cloud client said, or the plain failure; an open of an
// envelope in hand asks for a newer version when its batches cannot be replayed.
TEST_F(CloudProjectSyncTest, AnOpenThatCannotReplaySaysWhy)
{
    const Workbook workbook = tasksWorkbook();
    const SpreadsheetSheet& table = workbook.sheets()[0];
    const QString newer = QStringLiteral("This cloud project needs a newer version of Zavovoz.");
    const QString plain = QStringLiteral("The cloud project could not be opened.");
    const struct {
        const char* name;
        std::function<void(FakeCloudProjectService::Project&)> chain;
        QString libraryAlert;
        std::optional<QString> envelopeAlert; // none: the service's refusal has no envelope
    } cases[] = {
        { "newer change format",
            [&](auto& p) {
                p.batches = { batchOf(2, writeOf(table, 0, 0, "x")) };
                p.batches[0].changeFormatVersion = 2;
            },
            plain, newer },
        { "newer project schema",
            [&](auto& p) {
                p.batches = { batchOf(2, writeOf(table, 0, 0, "x")) };
                p.batches[0].projectSchemaVersion = 7;
            },
            plain, newer },
        { "an operation of a later kind",
            [&](auto& p) {
                p.batches = { batchOf(2, {}) };
                p.batches[0].payload = { QJsonObject { { "op", "mergeTables" }, { "payload", QJsonObject {} } } };
            },
            plain, newer },
        { "a gap in the versions", [&](auto& p) { p.batches = { batchOf(3, writeOf(table, 0, 0, "x")) }; }, plain,
            newer },
        { "a record the table lacks",
            [&](auto& p) {
                p.batches = { batchOf(2,
                    { ZavovozCloudCellBatchWrite {
                        table.id(), { { QUuid::createUuid(), table.fieldIDs()[0], Cell() } } } }) };
            },
            plain, newer },
        { "an operation the client cannot read",
            [&](auto& p) {
                p.batches = { batchOf(2, {}) };
                p.batches[0].payload = { QJsonObject { { "op", "setCells" }, { "payload", "cells" } } };
            },
            QStringLiteral("Zavovoz Cloud returned an invalid response."), plain },
        { "the service refuses it",
            [&](auto& p) {
                service.refuseNext(p.summary.id, "GET", QString(), { 503, "unavailable", "Cloud is resting." });
            },
            QStringLiteral("Cloud is resting."), std::nullopt },
        { "the service asks for a newer client",
            [&](auto& p) {
                service.refuseNext(p.summary.id, "GET", QString(),
                    { 426, "client_upgrade_required", "Install the latest Zavovoz to open this project." });
            },
            QStringLiteral("Install the latest Zavovoz to open this project."), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Broken"), workbook);
        auto& project = service.project(id);
        c.chain(project);
        project.summary.latestVersion = project.batches.isEmpty() ? 1 : project.batches.last().version;
        store->setAlertMessage(std::nullopt);
        store->cloudBridge().openCloudProject(id);
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 10'000));
        EXPECT_EQ(store->alertMessage(), c.libraryAlert);
        EXPECT_EQ(store->statusText(), c.libraryAlert);
        EXPECT_FALSE(store->projectLibrary().isProjectOpening());
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
        if (!c.envelopeAlert)
            continue;

        cloud::ZavovozCloudProjectEnvelope envelope;
        envelope.project.id = id;
        envelope.project.name = project.summary.name;
        envelope.project.latestVersion = project.summary.latestVersion;
        cloud::ZavovozCloudVersionSnapshot snapshot;
        snapshot.version = project.snapshotVersion;
        snapshot.payload.workbook = project.snapshot;
        envelope.snapshot = snapshot;
        envelope.changes = project.batches;
        store->setAlertMessage(std::nullopt);
        bool answered = false;
        bool opened = true;
        bridge(*store).openCloudProject(envelope, QStringLiteral("Opened cloud project"), [&](bool wasOpened) {
            answered = true;
            opened = wasOpened;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }, 10'000));
        EXPECT_FALSE(opened);
        EXPECT_EQ(store->alertMessage(), c.envelopeAlert);
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
    }
}

TEST_F(CloudProjectSyncTest, AnEditGoesOutAsAPatchAndTheTwentyFirstSaveAsASnapshot)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    for (int save = 1; save <= 21; ++save) {
        SCOPED_TRACE(save);
        store->editing().setCellValue(QStringLiteral("v%1").arg(save), ViewCell(2, 2));
        ASSERT_TRUE(store->isDirty());
        saveNow(*store);
        EXPECT_FALSE(store->isDirty());
        EXPECT_TRUE(store->projectDirtySet().isEmpty());
        EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->latestVersion, save + 1);
    }
    const QList<QJsonArray> patches = service.acceptedPatches(id);
    ASSERT_EQ(patches.size(), 20);
    EXPECT_EQ(service.acceptedSnapshots(id), 1);
    // Only the edited cell travels in a patch.
    const QJsonObject op = patches.first().first().toObject();
    EXPECT_EQ(op.value("op").toString(), "setCells");
    EXPECT_EQ(op.value("payload").toObject().value("cells").toArray().size(), 1);
    EXPECT_EQ(bridge(*store).projectSync().saving().cloudPatchSavesSinceSnapshot(), 0);
    EXPECT_EQ(service.project(id).snapshot.sheets()[0].rawValue(2, 2), "v21");
    EXPECT_EQ(store->cloudSession().activeCloudBadge(), "Cloud · Editing");
}

TEST_F(CloudProjectSyncTest, TheServiceAskingForASnapshotMakesTheNextSaveOne)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    service.project(id).patchesBeforeSnapshotRequest = 1;
    openInStore(*store, id);
    store->editing().setCellValue(QStringLiteral("one"), ViewCell(2, 2));
    saveNow(*store);
    store->editing().setCellValue(QStringLiteral("two"), ViewCell(3, 2));
    saveNow(*store);
    EXPECT_EQ(service.acceptedPatches(id).size(), 1);
    EXPECT_EQ(service.acceptedSnapshots(id), 1);
}

TEST_F(CloudProjectSyncTest, AVersionConflictKeepsTheEditsAndMakesTheProjectReadOnly)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    store->editing().setCellValue(QStringLiteral("mine"), ViewCell(2, 2));
    // The lock the edit asked for has arrived, so its answer cannot land on the outcome below.
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10'000));
    service.refuseNext(id, "POST", "/changes", { 409, "version_conflict", "The project changed." });
    saveNow(*store);
    const auto& conflict = store->cloudSession().zavovozCloudConflictState();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->projectID, id);
    EXPECT_EQ(conflict->localOpenedVersion, 1);
    EXPECT_EQ(store->statusText(), "Cloud project changed");
    EXPECT_TRUE(store->cloudSession().isCloudSheetReadOnly());
    EXPECT_EQ(store->cloudSession().activeCloudBadge(), "Cloud · Conflict");
    EXPECT_EQ(cell(*store, 2, 2), "mine");
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().changedCells.contains(CellAddress(2, 2)));
    EXPECT_FALSE(store->ensureCanEdit());
    // A further save is refused before anything is sent.
    const qsizetype sent = service.requests().size();
    saveNow(*store);
    EXPECT_EQ(service.requests().size(), sent);
    EXPECT_EQ(store->statusText(), "Resolve the Cloud conflict before saving");
}

TEST_F(CloudProjectSyncTest, AQuitWhoseFinalCloudSaveFailsKeepsTheWindowAndSaysSo)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    store->editing().setCellValue(QStringLiteral("unsaved"), ViewCell(2, 2));
    // The lock the edit asked for has arrived, so its answer cannot land on the outcome below.
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10'000));
    service.refuseNext(id, "PUT", "/snapshot", { 503, "unavailable", "Zavovoz Cloud is down for maintenance." });
    std::optional<bool> mayQuit;
    store->prepareForTermination([&](bool answer) { mayQuit = answer; });
    ASSERT_TRUE(waitUntil([&] { return mayQuit.has_value(); }, 10'000));
    EXPECT_FALSE(*mayQuit);
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->alertMessage(), CloudProjectSaving::saveFailedAlert);
    EXPECT_EQ(store->statusText(), "Zavovoz Cloud is down for maintenance.");
    EXPECT_EQ(cell(*store, 2, 2), "unsaved");
    EXPECT_TRUE(store->isDirty());

    // Once the service answers again the quit goes through with the edit saved.
    mayQuit.reset();
    store->prepareForTermination([&](bool answer) { mayQuit = answer; });
    ASSERT_TRUE(waitUntil([&] { return mayQuit.has_value(); }, 10'000));
    EXPECT_TRUE(*mayQuit);
    EXPECT_EQ(service.project(id).snapshot.sheets()[0].rawValue(2, 2), "unsaved");
}

TEST_F(CloudProjectSyncTest, TwoWindowsOnOneProjectSeeEachOthersEditsAfterARefresh)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    std::unique_ptr<SpreadsheetStore> other = makeCloudStore();
    openInStore(*store, id);
    openInStore(*other, id);

    store->editing().setCellValue(QStringLiteral("from the first"), ViewCell(2, 2));
    saveNow(*store);
    refreshNow(*other);
    EXPECT_EQ(other->statusText(), "Refreshed cloud project");
    EXPECT_EQ(cell(*other, 2, 2), "from the first");

    other->editing().setCellValue(QStringLiteral("from the second"), ViewCell(3, 1));
    saveNow(*other);
    refreshNow(*store);
    EXPECT_EQ(cell(*store, 2, 2), "from the first");
    EXPECT_EQ(cell(*store, 3, 1), "from the second");
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->latestVersion, 3);
    refreshNow(*store);
    EXPECT_EQ(store->statusText(), "Cloud project is up to date");

    // A window that did not refresh meets the newer version as a conflict, its edit kept.
    other->editing().setCellValue(QStringLiteral("stale"), ViewCell(4, 1));
    store->editing().setCellValue(QStringLiteral("newest"), ViewCell(4, 2));
    saveNow(*store);
    saveNow(*other);
    EXPECT_TRUE(other->cloudSession().zavovozCloudConflictState());
    EXPECT_EQ(cell(*other, 4, 1), "stale");
    EXPECT_EQ(service.project(id).summary.latestVersion, 4);
}

TEST_F(CloudProjectSyncTest, ARefreshAnsweredAfterAnEditIsDroppedAndTheEditIsKept)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    std::unique_ptr<SpreadsheetStore> other = makeCloudStore();
    openInStore(*store, id);
    openInStore(*other, id);
    other->editing().setCellValue(QStringLiteral("theirs"), ViewCell(2, 2));
    saveNow(*other);

    service.delayNext(id, "GET", QString(), 400);
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
    store->editing().setCellValue(QStringLiteral("mine"), ViewCell(3, 1));
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isZavovozCloudRefreshing(); }, 10'000));
    EXPECT_EQ(cell(*store, 3, 1), "mine");
    EXPECT_NE(cell(*store, 2, 2), "theirs");
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->latestVersion, 1);

    // Saved over the newer version, the edit meets a conflict and stays in the window.
    saveNow(*store);
    EXPECT_TRUE(store->cloudSession().zavovozCloudConflictState());
    EXPECT_EQ(cell(*store, 3, 1), "mine");
    EXPECT_EQ(storedProject(id).sheets().at(0).cells().value({ 2, 2 }).rawValue, "theirs");
}

TEST_F(CloudProjectSyncTest, RefreshesWaitForUnsavedWorkAndAutomaticOnesAreSpacedOut)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    store->editing().setCellValue(QStringLiteral("pending"), ViewCell(2, 2));
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
    EXPECT_EQ(store->statusText(), "Save local changes before refreshing from Cloud");
    saveNow(*store);

    const auto projectGets = [&] {
        qsizetype count = 0;
        for (const auto& request : service.requestsTo(FakeCloudProjectService::projectPath(id)))
            count += request.method == "GET" ? 1 : 0;
        return count;
    };
    const qsizetype before = projectGets();
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::automatic);
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isZavovozCloudRefreshing(); }));
    clock = clock.addMSecs(14'900);
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::automatic);
    EXPECT_FALSE(store->cloudSession().isZavovozCloudRefreshing());
    clock = clock.addMSecs(100);
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::automatic);
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isZavovozCloudRefreshing(); }));
    EXPECT_EQ(projectGets(), before + 2);
    EXPECT_EQ(
        service.requestsTo(FakeCloudProjectService::projectPath(id)).last().query, QStringLiteral("sinceVersion=2"));
}

TEST_F(CloudProjectSyncTest, RequestsDuringAPassFoldIntoOneMorePassWithTheirFlagsCombined)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    store->editing().setCellValue(QStringLiteral("first"), ViewCell(2, 2));
    service.delayNext(id, "POST", "/changes", 300);
    bool starterDone = false;
    store->cloudBridge().saveActiveZavovozCloudProject(
        SaveCompletion::inBackground, CloudSaveForm::asNeeded, [&] { starterDone = true; });
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().isZavovozCloudSyncing(); }, 10'000));

    store->editing().setCellValue(QStringLiteral("second"), ViewCell(3, 2));
    int autosavesDone = 0;
    for (int i = 0; i < 3; ++i)
        store->cloudBridge().saveActiveZavovozCloudProject(
            SaveCompletion::inBackground, CloudSaveForm::asNeeded, [&] { ++autosavesDone; });
    EXPECT_EQ(autosavesDone, 3); // they return at once; the pass they owe still runs
    bool explicitDone = false;
    store->cloudBridge().saveActiveZavovozCloudProject(
        SaveCompletion::awaited, CloudSaveForm::fullSnapshot, [&] { explicitDone = true; });
    ASSERT_TRUE(waitUntil([&] { return explicitDone; }, 10'000));
    EXPECT_TRUE(starterDone);
    EXPECT_FALSE(store->cloudSession().isCloudSaveInFlight);
    EXPECT_EQ(service.acceptedPatches(id).size(), 1);
    EXPECT_EQ(service.acceptedSnapshots(id), 1);
    EXPECT_EQ(service.project(id).snapshot.sheets()[0].rawValue(3, 2), "second");
    EXPECT_FALSE(store->isDirty());
}

TEST_F(CloudProjectSyncTest, AClosedProjectsFlushReportsItsOutcomeAndAFailedOneCanBeRetried)
{
    using Kind = CloudProjectSaveStatus::Kind;
    const struct {
        const char* name;
        QList<FakeCloudProjectService::Refusal> refusals;
        CloudProjectSaveStatus status;
    } cases[] = {
        { "saved", {}, CloudProjectSaveStatus::saved() },
        { "lock renewed once", { { 423, "edit_lock_expired", "Expired." } }, CloudProjectSaveStatus::saved() },
        { "changed elsewhere", { { 409, "version_conflict", "Changed." } },
            CloudProjectSaveStatus::needsReopen(
                QStringLiteral("“Roadmap” changed on another device. Reopen to merge your edits.")) },
        { "lock held by someone else", { { 423, "edit_lock_held", "Held." }, { 423, "edit_lock_held", "Held." } },
            CloudProjectSaveStatus::needsReopen(
                QStringLiteral("Someone else is editing “Roadmap”. Reopen to merge your edits.")) },
        { "service down", { { 503, "unavailable", "Down." } },
            CloudProjectSaveStatus::failed(
                QStringLiteral("“Roadmap” couldn’t be saved. Check your connection, then retry.")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        store->editing().setCellValue(QStringLiteral("left behind"), ViewCell(2, 2));
        for (const auto& refusal : c.refusals)
            service.refuseNext(id, "POST", "/changes", refusal);
        bool closed = false;
        store->closeActiveDocument([&](bool answer) { closed = answer; });
        EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id), CloudProjectSaveStatus::saving());
        ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
        EXPECT_FALSE(store->hasActiveDocument());
        bool flushed = false;
        store->cloudBridge().waitForBackgroundCloudFlushes([&] { flushed = true; });
        ASSERT_TRUE(waitUntil([&] { return flushed; }, 10'000));
        EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id), c.status);
        if (c.status.kind() == Kind::saved) {
            EXPECT_EQ(service.project(id).batches.size(), 1);
            if (c.refusals.isEmpty()) {
                // "Saved" is shown for its three seconds and then goes.
                ASSERT_TRUE(
                    waitUntil([&] { return !store->cloudSession().cloudProjectSaveStatuses().contains(id); }, 10'000));
            } else {
                // An outcome written meanwhile stays when they are up.
                const auto failed = CloudProjectSaveStatus::failed(QStringLiteral("Later."));
                auto statuses = store->cloudSession().cloudProjectSaveStatuses();
                statuses.insert(id, failed);
                store->cloudSession().setCloudProjectSaveStatuses(statuses);
                pump(3'500);
                EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id), failed);
            }
            continue;
        }
        EXPECT_TRUE(service.project(id).batches.isEmpty());
        if (c.status.kind() == Kind::needsReopen) {
            // The edit is in a recovery copy, which ends the kept save: a retry sends nothing.
            const qsizetype sent = service.requests().size();
            store->cloudBridge().retryFailedCloudSave(id);
            EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id), c.status);
            pump(100);
            EXPECT_EQ(service.requests().size(), sent);
            continue;
        }
        store->cloudBridge().retryFailedCloudSave(id);
        EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id), CloudProjectSaveStatus::saving());
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->cloudSession().cloudProjectSaveStatuses().value(id) == CloudProjectSaveStatus::saved();
            },
            10'000));
        EXPECT_EQ(service.project(id).batches.size(), 1);
        // Nothing is left to retry.
        const qsizetype sent = service.requests().size();
        store->cloudBridge().retryFailedCloudSave(id);
        EXPECT_EQ(service.requests().size(), sent);
    }
}

TEST_F(CloudProjectSyncTest, DeletingFromTheStartScreenDropsTheProjectFromTheLists)
{
    const QUuid id = service.addProject(QStringLiteral("Old"), tasksWorkbook());
    const QUuid stale = QUuid::createUuid();
    ZavovozCloudProjectSummary listed;
    listed.id = id;
    ZavovozCloudProjectSummary gone;
    gone.id = stale;
    identity.setCloudProjects({ listed, gone });
    identity.setCachedCloudProjects({ listed, gone });

    store->cloudBridge().deleteCloudProject(id);
    EXPECT_EQ(store->statusText(), "Deleting cloud project");
    EXPECT_EQ(store->cloudSession().cloudToast()->message, "Deleting cloud project…");
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == "Deleted cloud project"; }, 10'000));
    EXPECT_EQ(store->cloudSession().cloudToast()->tone, ZavovozCloudToast::Tone::success);
    EXPECT_EQ(identity.cachedCloudProjects(), (QList<ZavovozCloudProjectSummary> { gone }));

    service.refuse("DELETE", FakeCloudProjectService::projectPath(stale), 404, "project_not_found", "No such project.");
    store->cloudBridge().deleteCloudProject(stale);
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == "Removed stale cloud project"; }, 10'000));
    EXPECT_TRUE(identity.cachedCloudProjects().isEmpty());

    service.refuse("DELETE", FakeCloudProjectService::projectPath(stale), 403, "forbidden", "Only owners may delete.");
    store->cloudBridge().deleteCloudProject(stale);
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 10'000));
    EXPECT_EQ(store->alertMessage(), "Only owners may delete.");
    EXPECT_FALSE(store->cloudSession().cloudToast());
}

TEST_F(CloudProjectSyncTest, DeletingTheProjectOpenHereClosesItKeepsItsUnsentEditsAndHidesIt)
{
    const struct {
        const char* name;
        std::optional<FakeCloudProjectService::Refusal> refusal;
        bool edited;
        QString status;
    } cases[] = {
        { "Deleted", std::nullopt, true, QStringLiteral("Deleted cloud project") },
        { "Gone", FakeCloudProjectService::Refusal { 404, "not_found", "Nothing here." }, false,
            QStringLiteral("Removed stale cloud project") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QUuid id = service.addProject(name, tasksWorkbook());
        openInStore(*store, id);
        ASSERT_TRUE(waitUntil([&] { return cache->loadCachedCloudProject(id).has_value(); }, 5'000));
        if (c.edited) {
            editTakingTheLock(*store, QStringLiteral("unsent"), ViewCell(2, 2));
        }
        if (c.refusal)
            service.refuseNext(id, "DELETE", QString(), *c.refusal);
        store->setAlertMessage(std::nullopt);
        store->cloudBridge().deleteCloudProject(id);
        ASSERT_TRUE(waitUntil([&] { return store->statusText() == c.status; }, 10'000))
            << store->statusText().toStdString();
        EXPECT_EQ(store->cloudSession().cloudToast()->message, c.status);
        EXPECT_FALSE(store->alertMessage());
        EXPECT_FALSE(store->hasActiveDocument());
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
        EXPECT_TRUE(identity.locallyDeletedCloudProjectIDs().contains(id));
        EXPECT_TRUE(waitUntil([&] { return !cache->loadCachedCloudProject(id).has_value(); }, 5'000));
        QStringList copies;
        for (const ProjectSummary& project : repository->listProjects()) {
            if (project.name.startsWith(name + QStringLiteral(" Recovery Copy ")))
                copies.append(repository->loadWorkbook(project.id).activeSheet().rawValue(2, 2));
        }
        EXPECT_EQ(copies, c.edited ? QStringList { QStringLiteral("unsent") } : QStringList {});
        // No save goes to the project that is gone.
        store->cloudBridge().autosaveActiveCloudProject();
        pump(200);
        const QString path = FakeCloudProjectService::projectPath(id);
        EXPECT_TRUE(service.requestsTo(path + QStringLiteral("/changes")).isEmpty());
        EXPECT_TRUE(service.requestsTo(path + QStringLiteral("/snapshot")).isEmpty());
    }
}

TEST_F(CloudProjectSyncTest, AWindowWithNothingOpenTakesNoEdit)
{
    const struct {
        const char* name;
        bool deleted; // the window's cloud project was just deleted, else it never had one
    } cases[] = {
        { "after the delete", true },
        { "nothing ever open", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeCloudStore();
        if (c.deleted) {
            const QUuid id = service.addProject(QStringLiteral("Deleted"), tasksWorkbook());
            openInStore(*store, id);
            store->cloudBridge().deleteCloudProject(id);
            ASSERT_TRUE(waitUntil([&] { return store->statusText() == "Deleted cloud project"; }, 10'000));
        }
        ASSERT_FALSE(store->hasActiveDocument());
        const Workbook before = store->workbook();
        const QString status = store->statusText();
        const auto refused = [&] {
            EXPECT_FALSE(store->isDirty());
            EXPECT_TRUE(store->projectDirtySet().isEmpty());
            EXPECT_EQ(store->workbook(), before);
            EXPECT_EQ(store->statusText(), status);
        };
        store->editing().setCellValue(QStringLiteral("typed"), ViewCell(2, 2));
        refused();
        store->editing().paste({ { QStringLiteral("pasted"), QStringLiteral("too") } }, ViewCell(2, 1));
        refused();
        // The window's clean-up puts the empty document in; it takes no edit either.
        pump(50);
        const Workbook empty = store->workbook();
        store->editing().setCellValue(QStringLiteral("typed"), ViewCell(2, 2));
        EXPECT_FALSE(store->isDirty());
        EXPECT_EQ(store->workbook(), empty);
    }
}

TEST_F(CloudProjectSyncTest, AnOpenStartsFromTheCachedStateAndFetchesOnlyTheBatchesAfterIt)
{
    const Workbook workbook = tasksWorkbook();
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), workbook);
    openInStore(*store, id);
    ASSERT_TRUE(waitUntil([&] { return cache->loadCachedCloudProject(id).has_value(); }, 5'000));
    bool closed = false;
    store->closeActiveDocument([&](bool answer) { closed = answer; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));

    auto& project = service.project(id);
    project.batches = { batchOf(2, writeOf(workbook.sheets()[0], 0, 1, "while away")) };
    project.summary.latestVersion = 2;
    openInStore(*store, id);
    const QString projectPath = FakeCloudProjectService::projectPath(id);
    EXPECT_EQ(service.requestsTo(projectPath).last().query, QStringLiteral("sinceVersion=1"));
    EXPECT_EQ(cell(*store, 2, 2), "while away");
    EXPECT_EQ(store->statusText(), "Opened cloud project");
    ASSERT_TRUE(waitUntil([&] { return cache->loadCachedCloudProject(id)->version == 2; }, 5'000));

    // An entry the service's batches do not continue is dropped and the project opens whole.
    store->closeActiveDocument([&](bool answer) { closed = answer; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
    cache->saveCachedCloudProject(id, 7, workbook);
    openInStore(*store, id);
    EXPECT_EQ(service.requestsTo(projectPath).last().query, QString());
    EXPECT_EQ(cell(*store, 2, 2), "while away");
    EXPECT_EQ(store->alertMessage(), std::nullopt);
}

TEST_F(CloudProjectSyncTest, AnOpenWhileOneRunsIsIgnoredAndOneWhileSignedOutAsksForTheSignIn)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    store->cloudBridge().openCloudProject(id);
    EXPECT_EQ(store->statusText(), "Opening cloud project");
    EXPECT_EQ(store->projectLibrary().openingProjectID(), id);
    const QUuid other = service.addProject(QStringLiteral("Other"), tasksWorkbook());
    store->cloudBridge().openCloudProject(other);
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().activeZavovozCloudProject().has_value(); }, 10'000));
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->id, id);
    EXPECT_EQ(service.requestsTo(FakeCloudProjectService::projectPath(id)).size(), 1);
    EXPECT_TRUE(service.requestsTo(FakeCloudProjectService::projectPath(other)).isEmpty());

    bool closed = false;
    store->closeActiveDocument([&](bool answer) { closed = answer; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
    signIn->signedIn = false;
    store->cloudBridge().openCloudProject(id);
    EXPECT_EQ(store->statusText(), "Sign in to open this Cloud project");
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_FALSE(store->projectLibrary().isProjectOpening());
}

} // namespace
} // namespace zavovoz::testing
