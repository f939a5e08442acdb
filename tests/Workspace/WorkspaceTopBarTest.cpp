#include "CloudFakes.h"

#include "AppServices/Updates/UpdateTitlebarAccessory.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Models/GridSessionModel.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Toolbar/WorkspaceTopBar.h"
#include "Workspace/ZavovozNavigationCoordinator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

namespace zavovoz {
namespace {

class WorkspaceTopBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storeContext(*cloud.store).setHasActiveDocument(true);
        navigation.setStore(cloud.store.get());
        navigation.syncWithStore(*cloud.store);
        actions.share = [this] { ++shares; };
        actions.showLocalAISetup = [this] { ++localAISetups; };
    }
    std::unique_ptr<WorkspaceTopBar> makeBar()
    {
        auto bar = std::make_unique<WorkspaceTopBar>(*cloud.store, navigation, updates, actions);
        bar->resize(1180, WorkspaceTopBar::height);
        bar->show();
        return bar;
    }

    testing::CloudTestStore cloud;
    ZavovozNavigationCoordinator navigation;
    UpdateController updates { { QStringLiteral("zavovoz") }, testing::IdleUpdater::factory() };
    WorkspaceTopBar::Actions actions;
    int shares = 0;
    int localAISetups = 0;
};

TEST_F(WorkspaceTopBarTest, ALocalProjectShowsShareWithoutRefreshOrBadge)
{
    auto bar = makeBar();
    EXPECT_EQ(bar->trailingItems(),
        (QList<QWidget*> { bar->shareButton(), bar->localAIButton(), bar->settingsMenuButton() }));
    EXPECT_TRUE(bar->shareButton()->isEnabled());
    EXPECT_EQ(bar->shareButton()->toolTip(), QStringLiteral("Share project"));
    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    QTest::mouseClick(bar->localAIButton(), Qt::LeftButton);
    EXPECT_EQ(shares, 1);
    EXPECT_EQ(localAISetups, 1);
    EXPECT_EQ(bar->localAIButton()->text(), QStringLiteral("Local AI"));
    EXPECT_EQ(bar->localAIButton()->toolTip(), QStringLiteral("Set Up Local AI"));
}

TEST_F(WorkspaceTopBarTest, TheLocalAIButtonFollowsAnInstallAsItStartsAndEnds)
{
    auto bar = makeBar();
    EXPECT_EQ(bar->localAIButton()->text(), QStringLiteral("Local AI"));
    cloud.models->setInstalling(true);
    EXPECT_EQ(bar->localAIButton()->text(), QStringLiteral("Local AI Installing"));
    EXPECT_EQ(bar->localAIButton()->toolTip(), QStringLiteral("Local AI Installing..."));
    EXPECT_EQ(bar->localAIButton()->accessibleName(), QStringLiteral("Local AI Installing..."));
    cloud.models->setInstalling(false);
    EXPECT_EQ(bar->localAIButton()->text(), QStringLiteral("Local AI"));
    EXPECT_EQ(bar->localAIButton()->toolTip(), QStringLiteral("Set Up Local AI"));
}

TEST_F(WorkspaceTopBarTest, ACloudProjectAddsTheRefreshButtonAndFollowsTheStore)
{
    cloud.signIn->signedIn = true;
    cloud.openCloudProject(false);
    updates.didFindValidUpdate(QStringLiteral("2.0"));
    auto bar = makeBar();
    EXPECT_EQ(bar->trailingItems(),
        (QList<QWidget*> { bar->updateBadge(), bar->refreshButton(), bar->shareButton(), bar->localAIButton(),
            bar->settingsMenuButton() }));
    EXPECT_FALSE(bar->shareButton()->isEnabled());
    EXPECT_EQ(bar->shareButton()->toolTip(),
        QStringLiteral("Only project owners and organization admins can share this project."));
    QTest::mouseClick(bar->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.bridge->refreshes, QList<bool> { true });

    storeContext(*cloud.store).setIsDirty(true);
    EXPECT_FALSE(bar->refreshButton()->isEnabled());
    EXPECT_EQ(bar->refreshButton()->toolTip(), QStringLiteral("Save local changes before refreshing from Cloud."));
    cloud.store->cloudSession().setActiveZavovozCloudProject(std::nullopt);
    EXPECT_TRUE(bar->refreshButton()->isHidden());
}

TEST_F(WorkspaceTopBarTest, TheSectionControlSwitchesTheWorkspaceOnlyOnAChange)
{
    auto bar = makeBar();
    int sectionChanges = 0;
    QObject::connect(
        &cloud.store->gridSession(), &GridSessionModel::workspaceSectionChanged, [&] { ++sectionChanges; });
    QAbstractButton* automations = bar->sectionControl()->segments().value(1);
    ASSERT_TRUE(automations);
    EXPECT_EQ(automations->text(), QStringLiteral("Automations"));
    QTest::mouseClick(automations, Qt::LeftButton);
    EXPECT_EQ(navigation.workspace(), WorkspaceRoute::automations);
    EXPECT_EQ(cloud.store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);
    QTest::mouseClick(automations, Qt::LeftButton);
    EXPECT_EQ(sectionChanges, 1);

    navigation.selectWorkspace(WorkspaceRoute::tables);
    EXPECT_EQ(bar->sectionControl()->selectedIndex(), 0);
}

} // namespace
} // namespace zavovoz
