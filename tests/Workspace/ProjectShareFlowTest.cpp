#include "CloudFakes.h"

#include "Store/Models/StoreToasts.h"
#include "Workspace/Share/ProjectShareFlow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace zavovoz {
namespace {

using testing::CloudTestStore;
using Kind = ProjectShareFlowState::Kind;
using Mode = ZavovozCloudAuthPresentationMode;

const QString shareIntent = QStringLiteral("share-active-project");

class ProjectShareFlowTest : public ::testing::Test {
protected:
    void SetUp() override { cloud.store->setHasActiveDocument(true); }
    // Lets the flow's one-yield steps run.
    static void yield() { QCoreApplication::processEvents(); }
    SpreadsheetStore& store() { return *cloud.store; }
    testing::RecordingCloudBridge& bridge() { return *cloud.bridge; }
    // The sign-in sheet closes as its panel closes it.
    void closeSignInSheet() { flow->setCloudAuthPresentation(std::nullopt); }

    CloudTestStore cloud;
    std::unique_ptr<ProjectShareFlow> flow = std::make_unique<ProjectShareFlow>(*cloud.store);
};

TEST_F(ProjectShareFlowTest, TheShareButtonStartsByTheKindOfProject)
{
    enum class Project { none, local, managedCloud, unmanagedCloud };
    struct Case {
        Project project;
        Kind expected;
        int sharingLoads;
        bool toast;
    };
    const Case cases[] = {
        { Project::none, Kind::idle, 0, true },
        { Project::local, Kind::confirmingMove, 0, false },
        { Project::managedCloud, Kind::readyToInvite, 1, false },
        { Project::unmanagedCloud, Kind::idle, 0, false },
    };
    for (const Case& c : cases) {
        CloudTestStore local;
        local.store->setHasActiveDocument(c.project != Project::none);
        if (c.project == Project::managedCloud || c.project == Project::unmanagedCloud)
            local.openCloudProject(c.project == Project::managedCloud);
        ProjectShareFlow subject(*local.store);
        subject.shareActiveProject();
        EXPECT_EQ(subject.state().kind, c.expected) << int(c.project);
        EXPECT_EQ(local.bridge->sharingLoads, c.sharingLoads) << int(c.project);
        const auto& toast = local.store->cloudSession().cloudToast();
        EXPECT_EQ(toast.has_value(), c.toast) << int(c.project);
        if (c.toast) {
            EXPECT_EQ(toast->message, QStringLiteral("Open a project to share it."));
        }
    }
}

TEST_F(ProjectShareFlowTest, ConfirmingTheMoveFollowsTheAccount)
{
    enum class Account { pending, signedOut, failedWithMessage, failedWithoutMessage, ready, needsSetup };
    struct Case {
        Account account;
        ProjectShareFlowState expected;
        std::optional<PendingShareCloudAuthRequest::Kind> request;
        bool retryFlag;
        int accountRefreshes;
        int moves;
    };
    using Request = PendingShareCloudAuthRequest::Kind;
    const Case cases[] = {
        { Account::pending, ProjectShareFlowState::of(Kind::confirmingMove), std::nullopt, true, 1, 0 },
        { Account::signedOut, ProjectShareFlowState::idle(), Request::signUp, false, 0, 0 },
        { Account::failedWithMessage, ProjectShareFlowState::failed(QStringLiteral("Service down.")), std::nullopt,
            false, 0, 0 },
        { Account::failedWithoutMessage, ProjectShareFlowState::failed(ProjectShareFlow::accountLoadFailedMessage()),
            std::nullopt, false, 0, 0 },
        { Account::ready, ProjectShareFlowState::of(Kind::uploading), std::nullopt, false, 0, 1 },
        { Account::needsSetup, ProjectShareFlowState::idle(), Request::onboarding, false, 0, 0 },
    };
    for (const Case& c : cases) {
        CloudTestStore local;
        local.store->setHasActiveDocument(true);
        local.signIn->signedIn = c.account != Account::signedOut && c.account != Account::pending;
        local.identity.setHasLoadedInitialCloudData(c.account != Account::pending);
        if (c.account == Account::failedWithMessage)
            local.identity.setCloudAccountLoadErrorMessage(QStringLiteral("Service down."));
        if (c.account == Account::ready)
            local.identity.setCloudAccount(CloudTestStore::readyAccount());
        if (c.account == Account::needsSetup) {
            ZavovozCloudAccount account = CloudTestStore::readyAccount();
            account.onboardingComplete = false;
            local.identity.setCloudAccount(account);
        }
        ProjectShareFlow subject(*local.store);
        const int refreshesBefore = local.bridge->accountRefreshes;
        subject.shareActiveProject();
        subject.confirmMoveToCloud();
        EXPECT_EQ(subject.state(), c.expected) << int(c.account);
        const auto& request = subject.pendingShareCloudAuthRequest();
        EXPECT_EQ(request ? std::optional(request->kind) : std::nullopt, c.request) << int(c.account);
        if (request) {
            EXPECT_EQ(request->nextIntent, shareIntent);
        }
        EXPECT_EQ(subject.pendingShareRetryAfterCloudRefresh(), c.retryFlag) << int(c.account);
        EXPECT_EQ(local.bridge->accountRefreshes - refreshesBefore, c.accountRefreshes) << int(c.account);
        EXPECT_EQ(local.bridge->moves, c.moves) << int(c.account);
    }
}

TEST_F(ProjectShareFlowTest, ASignedOutShareSignsInThenMovesAndOpensTheInviteView)
{
    cloud.identity.setHasLoadedInitialCloudData(true);
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    ASSERT_FALSE(flow->isProjectShareSheetPresented());
    EXPECT_TRUE(bridge().authRequests.isEmpty()) << "the share sheet closes before the sign-in sheet is asked for";

    flow->shareSheetDismissed();
    EXPECT_FALSE(flow->pendingShareCloudAuthRequest());
    yield();
    ASSERT_EQ(bridge().authRequests.size(), 1);
    EXPECT_EQ(bridge().authRequests[0].first, Mode::signIn);
    EXPECT_EQ(bridge().authRequests[0].second, shareIntent);
    EXPECT_TRUE(store().cloudSession().isShareResumePending());

    // Sign-in completes: the resume arrives while the sheet is still up, and waits for it.
    cloud.signIn->signedIn = true;
    flow->handleResumeNotification(cloud.store.get());
    EXPECT_EQ(flow->state().kind, Kind::idle);
    closeSignInSheet();
    yield();
    EXPECT_EQ(flow->state().kind, Kind::signingIn);

    cloud.identity.setCloudAccount(CloudTestStore::readyAccount());
    yield();
    EXPECT_EQ(flow->state().kind, Kind::uploading);
    ASSERT_EQ(bridge().moves, 1);
    bridge().moveCompletion(std::nullopt);
    EXPECT_EQ(flow->state().kind, Kind::readyToInvite);
    EXPECT_EQ(bridge().sharingLoads, 1);
}

TEST_F(ProjectShareFlowTest, APendingAccountStateRetriesTheConfirmationOnceItLoads)
{
    cloud.signIn->signedIn = true;
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    EXPECT_EQ(flow->state().kind, Kind::confirmingMove);

    // The refresh marks the state loaded before its account lands; the retry waits for both.
    cloud.identity.setHasLoadedInitialCloudData(true);
    cloud.identity.setCloudAccount(CloudTestStore::readyAccount());
    yield();
    EXPECT_EQ(flow->state().kind, Kind::uploading);
    EXPECT_FALSE(flow->pendingShareRetryAfterCloudRefresh());
    EXPECT_EQ(bridge().moves, 1);
}

TEST_F(ProjectShareFlowTest, AConfirmationClosedWhileTheAccountLoadsStartsNoMoveOnceItHasLoaded)
{
    cloud.signIn->signedIn = true;
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    ASSERT_TRUE(flow->pendingShareRetryAfterCloudRefresh());
    flow->setProjectShareSheetPresented(false);

    cloud.identity.setCloudAccount(CloudTestStore::readyAccount());
    cloud.identity.setHasLoadedInitialCloudData(true);
    yield();
    EXPECT_EQ(flow->state().kind, Kind::idle);
    EXPECT_EQ(bridge().moves, 0);
    EXPECT_FALSE(flow->pendingShareRetryAfterCloudRefresh());
}

TEST_F(ProjectShareFlowTest, AResumeThisWindowDidNotAskForConfirmsBeforeMoving)
{
    cloud.signInReady();
    flow->handleResumeNotification(cloud.store.get());
    EXPECT_EQ(flow->state().kind, Kind::confirmingMove);
    EXPECT_EQ(bridge().moves, 0);

    // Also when the window left a share waiting for another project.
    flow->dismiss();
    flow->presentPendingShareCloudAuth({ PendingShareCloudAuthRequest::Kind::signUp, shareIntent });
    yield();
    closeSignInSheet();
    ASSERT_TRUE(flow->isShareLeftPending());
    store().setActiveProjectID(QUuid::createUuid());
    EXPECT_FALSE(flow->isShareLeftPending());
    flow->resumeActiveProjectShare();
    EXPECT_EQ(flow->state().kind, Kind::confirmingMove);
    EXPECT_EQ(bridge().moves, 0);
}

TEST_F(ProjectShareFlowTest, ResumeNotificationsOfAnotherStoreAreIgnored)
{
    cloud.signInReady();
    CloudTestStore other;
    flow->handleResumeNotification(other.store.get());
    EXPECT_EQ(flow->state().kind, Kind::idle);
    QObject notAStore;
    flow->handleResumeNotification(&notAStore);
    EXPECT_EQ(flow->state().kind, Kind::confirmingMove);
}

TEST_F(ProjectShareFlowTest, AMoveThatNeverReportsEndsInAFailureThatCanBeClosed)
{
    cloud.signInReady();
    ProjectShareFlow quick(store(), std::chrono::milliseconds(20));
    quick.shareActiveProject();
    quick.confirmMoveToCloud();
    ASSERT_EQ(quick.state().kind, Kind::uploading);
    QTRY_COMPARE_WITH_TIMEOUT(quick.state().kind, Kind::failed, 10000);
    EXPECT_EQ(quick.state().message, ProjectShareFlow::moveNotReportedMessage());

    // The late report finds the flow elsewhere and changes nothing.
    bridge().moveCompletion(std::nullopt);
    EXPECT_EQ(quick.state().kind, Kind::failed);
    quick.dismiss();
    EXPECT_FALSE(quick.isProjectShareSheetPresented());
}

TEST_F(ProjectShareFlowTest, TheMoveEndsInAFailureWhenItFailsOrItsProjectCloses)
{
    cloud.signInReady();
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    bridge().moveCompletion(QStringLiteral("This project is already in Zavovoz Cloud."));
    EXPECT_EQ(
        flow->state(), ProjectShareFlowState::failed(QStringLiteral("This project is already in Zavovoz Cloud.")));

    flow->dismiss();
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    ASSERT_EQ(flow->state().kind, Kind::uploading);
    store().setHasActiveDocument(false);
    EXPECT_EQ(flow->state(), ProjectShareFlowState::failed(ProjectShareFlow::projectClosedDuringMoveMessage()));
}

TEST_F(ProjectShareFlowTest, StartingAMoveWhileOneRunsChangesNothing)
{
    cloud.signInReady();
    flow->startMoveToCloud();
    flow->startMoveToCloud();
    EXPECT_EQ(bridge().moves, 1);
    EXPECT_EQ(flow->state().kind, Kind::uploading);
}

TEST_F(ProjectShareFlowTest, CancellingTheSetupWaitStopsTheShare)
{
    cloud.signIn->signedIn = true;
    cloud.identity.setHasLoadedInitialCloudData(true);
    flow->presentPendingShareCloudAuth({ PendingShareCloudAuthRequest::Kind::onboarding, shareIntent });
    yield();
    ASSERT_EQ(bridge().authRequests.value(0).first, Mode::setup);
    closeSignInSheet();
    flow->resumeActiveProjectShare();
    ASSERT_EQ(flow->state().kind, Kind::signingIn);
    flow->dismiss();
    cloud.identity.setCloudAccount(CloudTestStore::readyAccount());
    yield();
    EXPECT_EQ(flow->state().kind, Kind::idle);
    EXPECT_EQ(bridge().moves, 0);
}

TEST_F(ProjectShareFlowTest, ASignInRequestIsDroppedWhenTheFlowOrASheetIsBusy)
{
    flow->shareActiveProject();
    flow->presentPendingShareCloudAuth({ PendingShareCloudAuthRequest::Kind::signUp, shareIntent });
    yield();
    EXPECT_TRUE(bridge().authRequests.isEmpty()) << "the flow is not idle";

    flow->dismiss();
    store().cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), Mode::signIn, std::nullopt });
    flow->presentPendingShareCloudAuth({ PendingShareCloudAuthRequest::Kind::signUp, shareIntent });
    yield();
    EXPECT_TRUE(bridge().authRequests.isEmpty()) << "a sign-in sheet is up";
}

TEST_F(ProjectShareFlowTest, TheSettingsPageWinsOverAShareResumeAfterSignIn)
{
    int settingsRequests = 0;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(flow.get(), &ProjectShareFlow::showSettingsPageRequested, &context, [&] { ++settingsRequests; });
    store().cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), Mode::signIn, std::nullopt });
    flow->handleResumeNotification(cloud.store.get());
    flow->setPendingShowSettingsAfterCloudAuth(true);
    closeSignInSheet();
    EXPECT_FALSE(flow->pendingShareResumeAfterCloudAuth());
    EXPECT_FALSE(flow->pendingShowSettingsAfterCloudAuth());
    yield();
    EXPECT_EQ(settingsRequests, 1);
    EXPECT_EQ(flow->state().kind, Kind::idle);
}

TEST_F(ProjectShareFlowTest, ClosingTheSheetOrAFreshStartReturnsToIdle)
{
    flow->shareActiveProject();
    flow->setProjectShareSheetPresented(true);
    EXPECT_EQ(flow->state().kind, Kind::confirmingMove);
    flow->setProjectShareSheetPresented(false);
    EXPECT_EQ(flow->state().kind, Kind::idle);

    cloud.identity.setHasLoadedInitialCloudData(true);
    flow->shareActiveProject();
    flow->confirmMoveToCloud();
    flow->setPendingShowSettingsAfterCloudAuth(true);
    flow->resetForFreshStart();
    EXPECT_EQ(flow->state().kind, Kind::idle);
    EXPECT_FALSE(flow->pendingShareCloudAuthRequest());
    EXPECT_FALSE(flow->pendingShowSettingsAfterCloudAuth());
    EXPECT_FALSE(flow->isShareLeftPending());
}

} // namespace
} // namespace zavovoz
