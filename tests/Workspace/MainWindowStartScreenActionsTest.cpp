// The start screen's actions on saved projects as the window hands them over: a failed cloud
// save is retried through the store's cloud side; a library or file row has nothing to retry.
#include "CloudFakes.h"

#include "Store/Core/StartScreenItem.h"
#include "Workspace/MainWindowView.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

TEST(MainWindowStartScreenActionsTest, RetryResendsOnlyACloudProjectsFailedSave)
{
    testing::CloudTestStore cloud;
    UpdateController updates { { QStringLiteral("zavovoz") }, testing::IdleUpdater::factory() };
    MainWindowView view(*cloud.store, updates, nullptr, cloud.folder.filePath(QStringLiteral("settings.ini")));
    const EmptyStateActions actions = view.emptyStateActions();
    ASSERT_TRUE(actions.retrySavedAction);

    const QUuid cloudProject = QUuid::createUuid();
    struct Case {
        StartScreenItem::Source source;
        QList<QUuid> retried;
    };
    const Case cases[] = {
        { StartScreenItem::Source::project(QUuid::createUuid()), {} },
        { StartScreenItem::Source::file(QUrl::fromLocalFile(QStringLiteral("/tmp/plan.csv"))), {} },
        { StartScreenItem::Source::zavovozCloud(cloudProject), { cloudProject } },
    };
    for (const Case& c : cases) {
        cloud.bridge->retriedSaves.clear();
        StartScreenItem item;
        item.source = c.source;
        actions.retrySavedAction(item);
        EXPECT_EQ(cloud.bridge->retriedSaves, c.retried);
    }
}

} // namespace
} // namespace zavovoz
