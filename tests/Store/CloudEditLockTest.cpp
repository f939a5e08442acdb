// The edit lock of the open cloud project against the fake service: taken in the background
// on the first edit, renewed while the user works and the application is in front, lost,
// found in another editor's hands, given back on close, and a background flush of a project
// the window left that never stops the renewal of the project it shows now.

#include "CloudSyncFixture.h"

#include "Store/Cloud/CloudEditLock.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

class CloudEditLockTest : public CloudSyncFixture {
protected:
    void SetUp() override
    {
        service.lockLifetimeMilliseconds = 3'600'000;
        CloudSyncFixture::SetUp();
        id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
    }
    CloudEditLock& lock(SpreadsheetStore& which) { return bridge(which).projectSync().lock(); }
    bool holdsLock(SpreadsheetStore& which) const
    {
        const auto& project = which.cloudSession().activeZavovozCloudProject();
        return project && project->hasUsableEditLock();
    }
    // Runs the event loop for `milliseconds`, whatever happens.
    static void idle(int milliseconds)
    {
        waitUntil([] { return false; }, milliseconds);
    }
    qint64 lockExpiry(SpreadsheetStore& which) const
    {
        return which.cloudSession().activeZavovozCloudProject()->editLock->expiresAt;
    }
    // Moves the clock on by the renewal's minute and waits until the one renewal of `project`
    // it lets go has been answered (its lock runs out later), so the next minute counts from it.
    void renewOnce(const QUuid& project)
    {
        const qsizetype before = lockRequests(project);
        const qint64 expiry = lockExpiry(*store);
        clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds);
        ASSERT_TRUE(waitUntil([&] { return lockRequests(project) > before && lockExpiry(*store) > expiry; }, 5'000));
        EXPECT_EQ(lockRequests(project), before + 1);
    }
    void editAndTakeLock()
    {
        ASSERT_TRUE(store->ensureCanEdit());
        store->editing().setCellValue(QStringLiteral("edited"), ViewCell(2, 2));
        ASSERT_TRUE(waitUntil([&] { return holdsLock(*store); }, 10'000));
    }

    QUuid id;
};

TEST_F(CloudEditLockTest, FirstEditGoesThroughAtOnceAndTakesTheLockInTheBackground)
{
    EXPECT_TRUE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "Taking editing lock");
    EXPECT_TRUE(store->cloudSession().isCloudEditLockAcquiring());
    EXPECT_TRUE(store->ensureCanEdit()); // a second edit meanwhile asks for nothing more
    ASSERT_TRUE(waitUntil([&] { return holdsLock(*store); }, 10'000));
    EXPECT_EQ(lockRequests(id), 1);
    EXPECT_EQ(store->statusText(), "Editing cloud project");
    EXPECT_EQ(store->cloudSession().activeCloudBadge(), "Cloud · Editing");
    EXPECT_FALSE(store->cloudSession().isCloudEditLockAcquiring());
    EXPECT_TRUE(lock(*store).isRenewing());
}

TEST_F(CloudEditLockTest, RenewalRunsWhileTheUserWorksInFrontAndStopsAfterTenIdleMinutes)
{
    editAndTakeLock();
    const qsizetype taken = lockRequests(id);
    const qint64 expiry = lockExpiry(*store);
    clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds - 1);
    idle(100);
    EXPECT_EQ(lockRequests(id), taken); // not before a minute has passed
    clock = clock.addMSecs(1);
    ASSERT_TRUE(waitUntil([&] { return lockRequests(id) > taken && lockExpiry(*store) > expiry; }, 5'000));
    EXPECT_EQ(lockRequests(id), taken + 1);
    renewOnce(id);

    // A minute in the background asks nothing and keeps the renewal waiting for the front.
    applicationActive = false;
    const qsizetype inBackground = lockRequests(id);
    const int checks = activityChecks;
    clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds);
    ASSERT_TRUE(waitUntil([&] { return activityChecks > checks; }, 5'000));
    idle(100);
    EXPECT_EQ(lockRequests(id), inBackground);
    EXPECT_TRUE(lock(*store).isRenewing());
    applicationActive = true;
    renewOnce(id);

    // Exactly 600 s after the last interaction a tick still renews; a millisecond later it stops.
    auto& interaction = store->cloudSession().lastCloudProjectInteractionAt;
    interaction = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds - 600'000);
    renewOnce(id);
    interaction = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds - 600'001);
    const qsizetype atLimit = lockRequests(id);
    clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds);
    ASSERT_TRUE(waitUntil([&] { return !lock(*store).isRenewing(); }, 5'000));
    EXPECT_EQ(lockRequests(id), atLimit);
    clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds);
    idle(100);
    EXPECT_EQ(lockRequests(id), atLimit);
    EXPECT_TRUE(holdsLock(*store)); // it runs out on the service
}

TEST_F(CloudEditLockTest, FailedRenewalLosesTheLockOrRecordsAConflictWithUnsavedWork)
{
    for (const bool unsaved : { false, true }) {
        SCOPED_TRACE(unsaved);
        editAndTakeLock();
        if (!unsaved)
            saveNow(*store);
        ASSERT_EQ(store->isDirty(), unsaved);
        ASSERT_TRUE(lock(*store).isRenewing());
        service.refuseNext(id, "POST", "/lock", { 503, "unavailable", "Down." });
        clock = clock.addMSecs(CloudEditLock::renewalIntervalMilliseconds);
        ASSERT_TRUE(waitUntil([&] { return !lock(*store).isRenewing(); }, 5'000));
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject()->editLock);
        if (unsaved) {
            EXPECT_EQ(store->statusText(), "Cloud project changed");
            EXPECT_TRUE(store->cloudSession().zavovozCloudConflictState());
        } else {
            EXPECT_EQ(store->statusText(), "Editing lock was lost");
            EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState());
        }
    }
}

TEST_F(CloudEditLockTest, AnotherEditorsLiveLockMakesTheProjectReadOnlyOrAConflict)
{
    for (const bool unsaved : { false, true }) {
        SCOPED_TRACE(unsaved);
        service.project(id).lock = FakeCloudProjectService::Lock { QStringLiteral("ana@example.com"),
            QStringLiteral("  "), false, QStringLiteral("theirs"), clock.toMSecsSinceEpoch() + 60'000 };
        storeContext(*store).setIsDirty(unsaved);
        store->cloudSession().setZavovozCloudConflictState(std::nullopt);
        ZavovozCloudActiveProject project = *store->cloudSession().activeZavovozCloudProject();
        project.editLock.reset();
        store->cloudSession().setActiveZavovozCloudProject(project);
        lock(*store).acquireCloudEditLock();
        ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10'000));
        EXPECT_TRUE(store->cloudSession().isCloudSheetReadOnly());
        EXPECT_FALSE(lock(*store).isRenewing());
        if (unsaved) {
            EXPECT_EQ(store->statusText(), "Cloud project changed");
        } else {
            EXPECT_EQ(store->statusText(), "ana@example.com is editing this project");
            EXPECT_FALSE(store->ensureCanEdit());
        }
    }
    // Before that lock has run out the take-over does nothing; afterwards it is accepted.
    store->cloudSession().setZavovozCloudConflictState(std::nullopt);
    storeContext(*store).setIsDirty(false);
    lock(*store).takeOverCloudEditLock();
    EXPECT_FALSE(store->cloudSession().isCloudEditLockAcquiring());
    service.project(id).lock->expiresAt = clock.toMSecsSinceEpoch() - 1;
    ZavovozCloudActiveProject project = *store->cloudSession().activeZavovozCloudProject();
    project.editLock->expiresAt = clock.toMSecsSinceEpoch() - 1;
    store->cloudSession().setActiveZavovozCloudProject(project);
    lock(*store).takeOverCloudEditLock();
    EXPECT_EQ(store->statusText(), "Taking over editing");
    ASSERT_TRUE(waitUntil([&] { return holdsLock(*store); }, 10'000));
}

TEST_F(CloudEditLockTest, ClosingGivesTheLockBackOnlyWhileSignedIn)
{
    editAndTakeLock();
    saveNow(*store);
    const QString token = *store->cloudSession().activeZavovozCloudProject()->editLock->lockToken;
    bool closed = false;
    store->closeActiveDocument([&](bool answer) { closed = answer; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
    const QString lockPath = FakeCloudProjectService::projectPath(id) + QStringLiteral("/lock");
    ASSERT_TRUE(waitUntil([&] { return !service.project(id).lock; }, 5'000));
    EXPECT_EQ(service.requestsTo(lockPath).last().method, "DELETE");
    EXPECT_EQ(
        FakeCloudServer::jsonBody(service.requestsTo(lockPath).last()).toObject().value("lockToken").toString(), token);
    EXPECT_FALSE(lock(*store).isRenewing());

    openInStore(*store, id);
    editAndTakeLock();
    saveNow(*store);
    signIn->signedIn = false;
    const qsizetype sent = service.requests().size();
    store->cloudBridge().releaseCloudEditLock();
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject()->editLock);
    idle(100);
    EXPECT_EQ(service.requests().size(), sent);
}

TEST_F(CloudEditLockTest, BackgroundFlushOfTheProjectLeftNeverStopsTheRenewalOfTheOneOpenNow)
{
    editAndTakeLock(); // unsaved: closing the project leaves a flush
    const QUuid next = service.addProject(QStringLiteral("Next"), tasksWorkbook());
    service.delayNext(id, "POST", "/changes", 400);
    openInStore(*store, next);
    EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(id).kind(), CloudProjectSaveStatus::Kind::saving);
    ASSERT_TRUE(store->ensureCanEdit());
    ASSERT_TRUE(waitUntil([&] { return holdsLock(*store); }, 10'000));
    ASSERT_TRUE(lock(*store).isRenewing());

    ASSERT_TRUE(waitUntil(
        [&] {
            return store->cloudSession().cloudProjectSaveStatuses().value(id).kind()
                == CloudProjectSaveStatus::Kind::saved;
        },
        10'000));
    EXPECT_EQ(service.project(id).batches.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !service.project(id).lock; }, 5'000)); // the left project's lock went back
    EXPECT_TRUE(lock(*store).isRenewing());
    renewOnce(next);
    EXPECT_TRUE(service.project(next).lock.has_value());
}

TEST_F(CloudEditLockTest, ALostSignInStopsSavingAndAsksForTheSignInWithTheEditsKept)
{
    tokens->setSignedIn(false); // the service's requests now fail as not connected
    store->editing().setCellValue(QStringLiteral("kept"), ViewCell(2, 2));
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10'000));
    EXPECT_EQ(store->statusText(), "Sign in again to keep saving this Cloud project");
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    const auto presented = store->cloudSession().cloudAuthPresentation();

    saveNow(*store);
    EXPECT_EQ(store->statusText(), "Sign in again to keep saving this Cloud project");
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation(), presented); // asked once
    EXPECT_FALSE(store->cloudSession().isZavovozCloudSyncing());
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(cell(*store, 2, 2), "kept");

    tokens->setSignedIn(true);
    saveNow(*store);
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(service.acceptedPatches(id).size(), 1);
}

TEST_F(CloudEditLockTest, UnsavedEditsThatMayNotBeSavedUnderTheLockBecomeAConflictUnlessTheLockRequestGotNoAnswer)
{
    enum class Setup { answeredWithoutAToken, anotherEditorKnown, lockRouteDown };
    struct Case {
        const char* name;
        Setup setup;
        bool conflict;
    };
    for (const Case& c : { Case { "answered without a token", Setup::answeredWithoutAToken, true },
             Case { "another editor's lock known", Setup::anotherEditorKnown, true },
             Case { "lock route down", Setup::lockRouteDown, false } }) {
        SCOPED_TRACE(c.name);
        store->cloudSession().setZavovozCloudConflictState(std::nullopt);
        ZavovozCloudActiveProject project = *store->cloudSession().activeZavovozCloudProject();
        project.editLock.reset();
        service.project(id).lock.reset();
        switch (c.setup) {
        case Setup::answeredWithoutAToken:
            service.project(id).lock = FakeCloudProjectService::Lock { service.userEmail, QStringLiteral("Me"), true,
                QString(), clock.toMSecsSinceEpoch() + 60'000 };
            break;
        case Setup::anotherEditorKnown:
            project.editLock = cloud::ZavovozCloudEditLockMetadata {};
            project.editLock->holderEmail = QStringLiteral("ana@example.com");
            project.editLock->heldByCurrentUser = false;
            project.editLock->lockToken = QStringLiteral("theirs");
            project.editLock->expiresAt = clock.toMSecsSinceEpoch() + 60'000;
            break;
        case Setup::lockRouteDown:
            service.refuseNext(id, "POST", QStringLiteral("/lock"),
                { 503, QStringLiteral("unavailable"), QStringLiteral("The service is down.") });
            break;
        }
        store->cloudSession().setActiveZavovozCloudProject(project);
        storeContext(*store).setIsDirty(true);
        const qsizetype patchesBefore = service.acceptedPatches(id).size();

        saveNow(*store);
        EXPECT_EQ(store->cloudSession().zavovozCloudConflictState().has_value(), c.conflict);
        if (c.conflict)
            EXPECT_EQ(store->statusText(), "Cloud project changed");
        else
            EXPECT_NE(store->statusText(), "Cloud project changed");
        EXPECT_TRUE(store->isDirty());
        EXPECT_FALSE(store->cloudSession().isZavovozCloudSyncing());
        EXPECT_EQ(service.acceptedPatches(id).size(), patchesBefore);
        EXPECT_EQ(service.acceptedSnapshots(id), 0);
    }
}

} // namespace
} // namespace zavovoz::testing
