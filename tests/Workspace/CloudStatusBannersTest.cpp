#include "CloudFakes.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Banners/CloudStatusBannerRules.h"
#include "Workspace/Banners/CloudStatusBannerStack.h"
#include "Workspace/Banners/ZavovozCloudBanners.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>

namespace zavovoz {
namespace {

using testing::CloudTestStore;

ZavovozCloudEditLockMetadata foreignLock(
    qint64 expiresInMilliseconds, std::optional<QString> name = QStringLiteral("Grace"))
{
    ZavovozCloudEditLockMetadata lock;
    lock.holderDisplayName = std::move(name);
    lock.holderEmail = QStringLiteral("grace@example.com");
    lock.expiresAt = QDateTime::currentMSecsSinceEpoch() + expiresInMilliseconds;
    return lock;
}

ZavovozCloudConflictState conflictOf(SpreadsheetStore& store, bool resolving = false)
{
    ZavovozCloudConflictState conflict;
    conflict.id = QUuid::createUuid();
    conflict.projectID = store.cloudSession().activeZavovozCloudProject()->id;
    conflict.isResolving = resolving;
    return conflict;
}

class CloudStatusBannersTest : public ::testing::Test {
protected:
    void openCloudProject(std::optional<ZavovozCloudEditLockMetadata> lock, bool canEdit = true)
    {
        cloud.signIn->signedIn = true;
        cloud.openCloudProject(true, canEdit);
        ZavovozCloudActiveProject project = *store().cloudSession().activeZavovozCloudProject();
        project.editLock = std::move(lock);
        store().cloudSession().setActiveZavovozCloudProject(project);
    }
    SpreadsheetStore& store() { return *cloud.store; }
    template <class Banner> Banner* banner(const QWidget& stack)
    {
        return stack.findChild<Banner*>(QString::fromLatin1(Banner::identifier));
    }

    CloudTestStore cloud;
};

TEST_F(CloudStatusBannersTest, EachBannerShowsUnderItsOwnCondition)
{
    enum class Setup {
        local,
        lockRunning,
        lockExpired,
        lockExpiredReadOnly,
        ownLock,
        conflictAndLock,
        signedOut,
        signedOutDirty,
        signedOutWithConflict
    };
    struct Case {
        Setup setup;
        bool editLock;
        bool canTakeOver;
        bool conflict;
        std::optional<bool> pausedWithChanges;
    };
    const Case cases[] = {
        { Setup::local, false, false, false, std::nullopt },
        { Setup::lockRunning, true, false, false, std::nullopt },
        { Setup::lockExpired, true, true, false, std::nullopt },
        { Setup::lockExpiredReadOnly, true, false, false, std::nullopt },
        { Setup::ownLock, false, false, false, std::nullopt },
        { Setup::conflictAndLock, false, false, true, std::nullopt },
        { Setup::signedOut, false, false, false, false },
        { Setup::signedOutDirty, false, false, false, true },
        { Setup::signedOutWithConflict, false, false, true, false },
    };
    for (const Case& c : cases) {
        CloudTestStore local;
        SpreadsheetStore& s = *local.store;
        if (c.setup != Setup::local) {
            local.signIn->signedIn = true;
            local.openCloudProject(true, c.setup != Setup::lockExpiredReadOnly);
        }
        ZavovozCloudActiveProject project
            = s.cloudSession().activeZavovozCloudProject().value_or(ZavovozCloudActiveProject {});
        switch (c.setup) {
        case Setup::lockRunning:
        case Setup::conflictAndLock:
            project.editLock = foreignLock(60'000);
            break;
        case Setup::lockExpired:
        case Setup::lockExpiredReadOnly:
            project.editLock = foreignLock(-1'000);
            break;
        case Setup::ownLock:
            project.editLock = foreignLock(-1'000);
            project.editLock->heldByCurrentUser = true;
            break;
        default:
            break;
        }
        if (c.setup != Setup::local)
            s.cloudSession().setActiveZavovozCloudProject(project);
        if (c.setup == Setup::conflictAndLock || c.setup == Setup::signedOutWithConflict)
            s.cloudSession().setZavovozCloudConflictState(conflictOf(s));
        if (c.setup == Setup::signedOut || c.setup == Setup::signedOutDirty || c.setup == Setup::signedOutWithConflict)
            local.signIn->signedIn = false;
        if (c.setup == Setup::signedOutDirty)
            storeContext(s).setIsDirty(true);

        const CloudStatusBannerValues values = CloudStatusBannerValues::read(s);
        EXPECT_EQ(values.editLock.has_value(), c.editLock) << int(c.setup);
        EXPECT_EQ(values.editLock && values.editLock->canTakeOver, c.canTakeOver) << int(c.setup);
        EXPECT_EQ(values.conflict.has_value(), c.conflict) << int(c.setup);
        EXPECT_EQ(
            values.authenticationPaused ? std::optional(values.authenticationPaused->hasUnsavedChanges) : std::nullopt,
            c.pausedWithChanges)
            << int(c.setup);
    }
}

TEST_F(CloudStatusBannersTest, TheLockSentenceNamesTheHolderAndWhatTheLockAllows)
{
    EXPECT_EQ(CloudStatusBannerRules::editLockMessage(foreignLock(60'000), false),
        QStringLiteral("Grace is editing this project. You can view the latest saved version."));
    EXPECT_EQ(CloudStatusBannerRules::editLockMessage(foreignLock(-1, QStringLiteral(" \n ")), true),
        QStringLiteral("grace@example.com stopped editing. You can take over editing."));
    EXPECT_EQ(CloudStatusBannerRules::editLockMessage(foreignLock(-1, std::nullopt), true),
        QStringLiteral("grace@example.com stopped editing. You can take over editing."));
    EXPECT_EQ(CloudStatusBannerRules::editLockSymbol(true), QStringLiteral("lock.open"));
    EXPECT_EQ(CloudStatusBannerRules::editLockSymbol(false), QStringLiteral("lock"));
}

TEST_F(CloudStatusBannersTest, TakingOverAnExpiredLockShowsProgressAndBlocksASecondTakeOver)
{
    openCloudProject(foreignLock(-1'000));
    CloudStatusBannerStack stack(store());
    auto* lockBanner = banner<ZavovozCloudEditLockBanner>(stack);
    ASSERT_TRUE(lockBanner);
    EXPECT_EQ(lockBanner->symbolName(), QStringLiteral("lock.open"));
    ASSERT_TRUE(lockBanner->takeOverButton());
    QTest::mouseClick(lockBanner->takeOverButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.bridge->takeOvers, 1);

    store().cloudSession().setIsCloudEditLockAcquiring(true);
    lockBanner = banner<ZavovozCloudEditLockBanner>(stack);
    ASSERT_TRUE(lockBanner->takeOverButton());
    EXPECT_FALSE(lockBanner->takeOverButton()->isEnabled());
    EXPECT_TRUE(lockBanner->refreshButton()->isEnabled());
    QWidget* row = lockBanner->buttonRow();
    QWidget* spinner = row->findChild<QWidget*>(QStringLiteral("banner-progress"));
    ASSERT_TRUE(spinner);
    QTest::mouseClick(lockBanner->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.bridge->refreshes, QList<bool> { true });
}

TEST_F(CloudStatusBannersTest, ALockThatRunsOutWhileShownTurnsIntoTheTakeOverForm)
{
    openCloudProject(foreignLock(150));
    CloudStatusBannerStack stack(store());
    auto* lockBanner = banner<ZavovozCloudEditLockBanner>(stack);
    ASSERT_TRUE(lockBanner);
    if (lockBanner->symbolName() == QStringLiteral("lock")) {
        EXPECT_FALSE(lockBanner->takeOverButton());
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        banner<ZavovozCloudEditLockBanner>(stack) && banner<ZavovozCloudEditLockBanner>(stack)->takeOverButton(),
        10000);
    EXPECT_EQ(banner<ZavovozCloudEditLockBanner>(stack)->symbolName(), QStringLiteral("lock.open"));
}

TEST_F(CloudStatusBannersTest, AResolvingConflictDisablesBothButtons)
{
    openCloudProject(foreignLock(60'000));
    store().cloudSession().setZavovozCloudConflictState(conflictOf(store()));
    CloudStatusBannerStack stack(store());
    EXPECT_FALSE(banner<ZavovozCloudEditLockBanner>(stack));
    auto* conflictBanner = banner<ZavovozCloudConflictBanner>(stack);
    ASSERT_TRUE(conflictBanner);
    QTest::mouseClick(conflictBanner->keepLocalCopyButton(), Qt::LeftButton);
    QTest::mouseClick(conflictBanner->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.bridge->localCopiesKept, 1);
    EXPECT_EQ(cloud.bridge->conflictRefreshes, 1);

    store().cloudSession().setZavovozCloudConflictState(conflictOf(store(), true));
    conflictBanner = banner<ZavovozCloudConflictBanner>(stack);
    EXPECT_FALSE(conflictBanner->keepLocalCopyButton()->isEnabled());
    EXPECT_FALSE(conflictBanner->refreshButton()->isEnabled());
    auto* resolving = conflictBanner->findChild<SheetLabel*>(QStringLiteral("banner-resolving"));
    ASSERT_TRUE(resolving);
    EXPECT_EQ(resolving->text(), QStringLiteral("Resolving..."));
}

TEST_F(CloudStatusBannersTest, UnsavedChangesAddTheRecoveryCopyToTheSignInBanner)
{
    openCloudProject(std::nullopt);
    cloud.signIn->signedIn = false;
    CloudStatusBannerStack stack(store());
    stack.refresh();
    auto* paused = banner<ZavovozCloudAuthenticationPausedBanner>(stack);
    ASSERT_TRUE(paused);
    EXPECT_FALSE(paused->recoveryCopyButton());
    EXPECT_EQ(paused->detailLabel()->text(), QStringLiteral("Cloud saving is paused until you sign in again."));
    QTest::mouseClick(paused->signInButton(), Qt::LeftButton);
    ASSERT_EQ(cloud.bridge->authRequests.size(), 1);
    EXPECT_EQ(cloud.bridge->authRequests[0].first, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_FALSE(cloud.bridge->authRequests[0].second);

    storeContext(store()).setIsDirty(true);
    paused = banner<ZavovozCloudAuthenticationPausedBanner>(stack);
    ASSERT_TRUE(paused->recoveryCopyButton());
    QTest::mouseClick(paused->recoveryCopyButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.bridge->recoveryCopies, 1);
}

TEST_F(CloudStatusBannersTest, NarrowBannersStackTheirButtonsUnderTheMessageAtTheTrailingEdge)
{
    ZavovozCloudConflictState conflict;
    ZavovozCloudConflictBanner wideBanner(conflict, {}, {});
    wideBanner.resize(1400, 80);
    wideBanner.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wideBanner.arrangement(), CloudStatusBanner::Arrangement::wide);
    auto inBanner
        = [](QWidget* widget, QWidget* banner) { return QRect(widget->mapTo(banner, QPoint(0, 0)), widget->size()); };
    const QRect wideDetail = inBanner(wideBanner.detailLabel(), &wideBanner);
    const QRect wideRow = inBanner(wideBanner.buttonRow(), &wideBanner);
    EXPECT_GE(wideRow.left() - wideDetail.right(), 16);
    EXPECT_LT(wideRow.top(), wideDetail.bottom()) << "the buttons sit on the message's line";

    ZavovozCloudConflictBanner narrowBanner(conflict, {}, {});
    narrowBanner.resize(420, 200);
    narrowBanner.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(narrowBanner.arrangement(), CloudStatusBanner::Arrangement::narrow);
    QWidget* row = narrowBanner.buttonRow();
    const QPoint rowTop = row->mapTo(&narrowBanner, QPoint(0, 0));
    const QPoint detailBottom
        = narrowBanner.detailLabel()->mapTo(&narrowBanner, narrowBanner.detailLabel()->rect().bottomLeft());
    EXPECT_GT(rowTop.y(), detailBottom.y());
    SheetButton* refresh = narrowBanner.refreshButton();
    EXPECT_NEAR(refresh->mapTo(&narrowBanner, refresh->rect().topRight()).x(), narrowBanner.width() - 17, 2);
    for (SheetButton* button : { narrowBanner.refreshButton(), narrowBanner.keepLocalCopyButton() })
        EXPECT_GE(button->width(), button->sizeHint().width());
}

} // namespace
} // namespace zavovoz
