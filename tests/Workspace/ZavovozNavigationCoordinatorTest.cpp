#include "Workspace/ZavovozNavigationCoordinator.h"

#include "Model/Automation/Automation.h"
#include "Store/Models/GridSessionModel.h"
#include "WorkspaceFixture.h"

#include <QSignalSpy>

namespace zavovoz::testing {
namespace {

class NavigationCoordinatorTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        openProject();
        coordinator.setStore(store.get());
        coordinator.syncWithStore(*store);
    }

    SpreadsheetSheet activeTable() const { return store->workbook().activeSheet(); }

    ZavovozNavigationCoordinator coordinator;
};

struct Spies {
    explicit Spies(ZavovozNavigationCoordinator& coordinator)
        : workspace(&coordinator, &ZavovozNavigationCoordinator::workspaceChanged)
        , selection(&coordinator, &ZavovozNavigationCoordinator::tablesSelectionChanged)
        , automation(&coordinator, &ZavovozNavigationCoordinator::automationIDChanged)
    {
    }
    int total() const { return int(workspace.count() + selection.count() + automation.count()); }

    QSignalSpy workspace;
    QSignalSpy selection;
    QSignalSpy automation;
};

TEST_F(NavigationCoordinatorTest, ASyncCopiesTheStoreAndNotifiesOnlyWhatChanged)
{
    EXPECT_EQ(coordinator.workspace(), WorkspaceRoute::tables);
    EXPECT_EQ(coordinator.tablesSelection(), (TablesNavigationSelection { clientsID, allViewID }));
    // Nothing selected in the store: the first automation in list order.
    EXPECT_EQ(coordinator.automationID(), automationIDs.first());

    Spies spies(coordinator);
    coordinator.syncWithStore(*store);
    EXPECT_EQ(spies.total(), 0);

    store->gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    coordinator.syncWithStore(*store);
    EXPECT_EQ(coordinator.workspace(), WorkspaceRoute::automations);
    EXPECT_EQ(spies.workspace.count(), 1);
    EXPECT_EQ(spies.selection.count(), 0);
    EXPECT_EQ(spies.automation.count(), 0);
}

TEST_F(NavigationCoordinatorTest, ResetDetachesAndTheNextSyncAlwaysNotifiesTheSelection)
{
    coordinator.setDetailPath({ QVariant(1) });
    coordinator.selectWorkspace(WorkspaceRoute::automations);
    coordinator.reset();
    EXPECT_EQ(coordinator.store(), nullptr);
    EXPECT_EQ(coordinator.workspace(), WorkspaceRoute::tables);
    EXPECT_EQ(coordinator.automationID(), std::nullopt);
    EXPECT_TRUE(coordinator.detailPath().isEmpty());
    EXPECT_NE(coordinator.tablesSelection().tableID, clientsID);

    // Detached, requests that need the store do nothing.
    coordinator.selectTable(ordersID);
    coordinator.selectAutomation(std::nullopt);
    EXPECT_EQ(activeTable().id(), clientsID);
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);

    QSignalSpy selection(&coordinator, &ZavovozNavigationCoordinator::tablesSelectionChanged);
    coordinator.syncWithStore(*store);
    EXPECT_EQ(selection.count(), 1);
}

TEST_F(NavigationCoordinatorTest, SelectWorkspaceOfTheShownRouteLeavesTheStoreAlone)
{
    store->gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    QSignalSpy workspace(&coordinator, &ZavovozNavigationCoordinator::workspaceChanged);
    coordinator.selectWorkspace(WorkspaceRoute::tables);
    EXPECT_EQ(workspace.count(), 0);
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);

    coordinator.selectWorkspace(WorkspaceRoute::automations);
    EXPECT_EQ(workspace.count(), 1);
    coordinator.selectWorkspace(WorkspaceRoute::tables);
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);
}

TEST_F(NavigationCoordinatorTest, SelectTableSwitchesTheStoreOrFallsBackToACopy)
{
    coordinator.selectTable(ordersID);
    EXPECT_EQ(activeTable().id(), ordersID);
    EXPECT_EQ(coordinator.tablesSelection(), (TablesNavigationSelection { ordersID, ordersViewID }));

    // An unknown table leaves the store's table and refreshes everything from the store.
    store->gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    coordinator.setTablesSelection(TablesNavigationSelection::fresh());
    coordinator.selectTable(QUuid::createUuid());
    EXPECT_EQ(activeTable().id(), ordersID);
    EXPECT_EQ(coordinator.tablesSelection(), (TablesNavigationSelection { ordersID, ordersViewID }));
    EXPECT_EQ(coordinator.workspace(), WorkspaceRoute::automations);
}

TEST_F(NavigationCoordinatorTest, SelectViewGoesThroughTheStore)
{
    coordinator.selectView(boardViewID);
    EXPECT_EQ(activeTable().activeView().id, boardViewID);
    EXPECT_EQ(coordinator.tablesSelection(), (TablesNavigationSelection { clientsID, boardViewID }));

    // A view of another table is not this table's: the selection stays on the active view.
    coordinator.selectView(ordersViewID);
    EXPECT_EQ(activeTable().activeView().id, boardViewID);
    EXPECT_EQ(coordinator.tablesSelection().viewID, boardViewID);
}

TEST_F(NavigationCoordinatorTest, SelectAutomationCopiesWhatTheStoreHolds)
{
    coordinator.selectAutomation(automationIDs.at(2));
    EXPECT_EQ(store->gridSession().selectedAutomationID(), automationIDs.at(2));
    EXPECT_EQ(coordinator.automationID(), automationIDs.at(2));

    coordinator.selectAutomation(QUuid::createUuid());
    EXPECT_EQ(store->gridSession().selectedAutomationID(), automationIDs.at(2));
    EXPECT_EQ(coordinator.automationID(), automationIDs.at(2));

    // None clears, and is copied unresolved.
    coordinator.selectAutomation(std::nullopt);
    EXPECT_EQ(store->gridSession().selectedAutomationID(), std::nullopt);
    EXPECT_EQ(coordinator.automationID(), std::nullopt);
}

TEST_F(NavigationCoordinatorTest, ASyncAfterTheSelectedAutomationWentPicksTheFirstAndKeepsTheStore)
{
    const QUuid gone = QUuid::createUuid();
    store->gridSession().setSelectedAutomationID(gone);
    coordinator.syncWithStore(*store);
    EXPECT_EQ(coordinator.automationID(), automationIDs.first());
    EXPECT_EQ(store->gridSession().selectedAutomationID(), gone);
}

TEST_F(NavigationCoordinatorTest, PushToStoreTakesTheAutomationOnlyWhenAsked)
{
    store->gridSession().setSelectedAutomationID(std::nullopt);
    coordinator.setWorkspace(WorkspaceRoute::automations);
    coordinator.setAutomationID(automationIDs.at(1));
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);

    coordinator.pushToStore(ZavovozNavigationCoordinator::AutomationPush::sectionOnly);
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);
    EXPECT_EQ(store->gridSession().selectedAutomationID(), std::nullopt);

    coordinator.pushToStore(ZavovozNavigationCoordinator::AutomationPush::includingAutomation);
    EXPECT_EQ(store->gridSession().selectedAutomationID(), automationIDs.at(1));
}

TEST_F(NavigationCoordinatorTest, AStoreThatIsGoneMakesRequestsNoOps)
{
    store.reset();
    EXPECT_EQ(coordinator.store(), nullptr);
    coordinator.selectWorkspace(WorkspaceRoute::automations);
    coordinator.selectTable(ordersID);
    coordinator.selectView(boardViewID);
    coordinator.selectAutomation(std::nullopt);
    coordinator.pushToStore(ZavovozNavigationCoordinator::AutomationPush::includingAutomation);
    EXPECT_EQ(coordinator.workspace(), WorkspaceRoute::automations);
    EXPECT_EQ(coordinator.tablesSelection(), (TablesNavigationSelection { clientsID, allViewID }));
}

TEST(NavigationCoordinatorOrderTest, TheFallbackAutomationIsTheFirstInListOrder)
{
    const QDateTime early = QDateTime::fromMSecsSinceEpoch(1'000);
    const QDateTime late = QDateTime::fromMSecsSinceEpoch(2'000);
    auto automation = [](const char* id, qint64 order, const QDateTime& created) {
        Automation a;
        a.id = QUuid(QString::fromLatin1(id));
        a.order = order;
        a.createdAt = created;
        return a;
    };
    const char* small = "0A000000-0000-0000-0000-000000000000";
    const char* large = "FA000000-0000-0000-0000-000000000000";
    struct Case {
        QList<Automation> automations;
        std::optional<QUuid> selected;
        std::optional<QUuid> expected;
    };
    const Case cases[] = {
        { {}, QUuid(QString::fromLatin1(small)), std::nullopt },
        { { automation(large, 1, early), automation(small, 0, late) }, std::nullopt,
            QUuid(QString::fromLatin1(small)) },
        { { automation(large, 0, late), automation(small, 0, early) }, std::nullopt,
            QUuid(QString::fromLatin1(small)) },
        { { automation(large, 0, early), automation(small, 0, early) }, QUuid::createUuid(),
            QUuid(QString::fromLatin1(small)) },
        { { automation(small, 0, early), automation(large, 0, early) }, QUuid(QString::fromLatin1(large)),
            QUuid(QString::fromLatin1(large)) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZavovozNavigationCoordinator::resolvedAutomationID(c.selected, c.automations), c.expected);
}

} // namespace
} // namespace zavovoz::testing
