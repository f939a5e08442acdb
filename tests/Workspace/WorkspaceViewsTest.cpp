// The router, the detail column and the split view on a real store with an open project.
#include "DesignSystem/WindowChromeDoubleClickArea.h"
#include "Grid/SpreadsheetGridRepresentable.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/Kanban/KanbanBoardView.h"
#include "Workspace/ProjectOpeningView.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"
#include "Workspace/TablesDetailColumn.h"
#include "Workspace/ViewBar/ViewControlBarView.h"
#include "Workspace/WorkspaceRecordDialog.h"
#include "Workspace/WorkspaceSplitView.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "WorkspaceFixture.h"

#include <QPointer>
#include <QTest>

namespace zavovoz::testing {
namespace {

class WorkspaceViewsTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        openProject();
        navigation.setStore(store.get());
        navigation.syncWithStore(*store);
    }
    void TearDown() override
    {
        split.reset();
        WorkspaceFixture::TearDown();
    }

    void showSplitView()
    {
        split = std::make_unique<WorkspaceSplitView>(
            *store, navigation, true, nullptr, nullptr, [this](const RecordEditorMode& mode) { opened.append(mode); });
        split->setScreenReporter([this](const WorkspaceSplitView::ScreenReport& report) { reports.append(report); });
        split->resize(1180, 760);
        split->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(split.get()));
    }
    QWidget* board() const { return split->tablesDetail()->router()->content(); }

    ZavovozNavigationCoordinator navigation;
    std::unique_ptr<WorkspaceSplitView> split;
    QList<RecordEditorMode> opened;
    QList<WorkspaceSplitView::ScreenReport> reports;
};

TEST_F(WorkspaceViewsTest, EveryNewSelectionBuildsAFreshBoardOfItsViewType)
{
    showSplitView();
    ZavovozViewRouter* router = split->tablesDetail()->router();
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->contentIdentity(), ZavovozViewRouter::identity(clientsID, allViewID));
    QPointer<QWidget> first = board();
    EXPECT_NE(qobject_cast<SpreadsheetGridRepresentable*>(first.data()), nullptr);

    struct Step {
        QUuid view;
        SheetViewType type;
    };
    // Another grid view of the same table, a kanban view, then the first grid view again.
    const Step steps[] = { { wideViewID, SheetViewType::grid }, { boardViewID, SheetViewType::kanban },
        { allViewID, SheetViewType::grid } };
    for (const Step& step : steps) {
        QPointer<QWidget> before = board();
        navigation.selectView(step.view);
        EXPECT_TRUE(before.isNull());
        EXPECT_EQ(router->boardType(), step.type);
        EXPECT_EQ(router->contentIdentity(), ZavovozViewRouter::identity(clientsID, step.view));
        if (step.type == SheetViewType::kanban)
            EXPECT_NE(qobject_cast<KanbanBoardView*>(board()), nullptr);
        else
            EXPECT_NE(qobject_cast<SpreadsheetGridRepresentable*>(board()), nullptr);
    }

    // The same selection keeps the board.
    QPointer<QWidget> kept = board();
    router->setSelection(clientsID, allViewID);
    EXPECT_EQ(board(), kept.data());

    navigation.selectTable(ordersID);
    EXPECT_EQ(router->contentIdentity(), ZavovozViewRouter::identity(ordersID, ordersViewID));
}

TEST_F(WorkspaceViewsTest, WhileAProjectOpensThePlaceholderReplacesTheRouterAndOnlyTheTablesSidebarWaits)
{
    showSplitView();
    TablesDetailColumn* column = split->tablesDetail();
    store->projectLibrary().setIsProjectOpening(true);
    EXPECT_EQ(column->router(), nullptr);
    ASSERT_NE(column->openingView(), nullptr);
    EXPECT_EQ(column->openingView()->objectName(), QStringLiteral("project-opening-view"));
    EXPECT_FALSE(column->viewControlBar()->isEnabled());
    EXPECT_FALSE(split->sidebar()->isEnabled());

    navigation.selectWorkspace(WorkspaceRoute::automations);
    EXPECT_TRUE(split->sidebar()->isEnabled());
    EXPECT_NE(column->openingView(), nullptr);

    store->projectLibrary().setIsProjectOpening(false);
    navigation.selectWorkspace(WorkspaceRoute::tables);
    EXPECT_EQ(column->openingView(), nullptr);
    EXPECT_NE(column->router(), nullptr);
    EXPECT_TRUE(column->viewControlBar()->isEnabled());
    EXPECT_TRUE(split->sidebar()->isEnabled());
}

TEST_F(WorkspaceViewsTest, SwitchingWorkspacesHidesTheTablesSideWithoutRebuildingIt)
{
    showSplitView();
    QPointer<QWidget> grid = board();
    EXPECT_EQ(split->visibleWorkspace(), split->tablesDetail());
    EXPECT_EQ(split->sidebar()->objectName(), QStringLiteral("tables-sidebar"));

    navigation.selectWorkspace(WorkspaceRoute::automations);
    EXPECT_EQ(split->visibleWorkspace(), split->automationsDetail());
    EXPECT_FALSE(split->tablesDetail()->isVisible());
    EXPECT_EQ(split->sidebar()->objectName(), QStringLiteral("automations-sidebar"));
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);

    navigation.selectWorkspace(WorkspaceRoute::tables);
    EXPECT_TRUE(split->tablesDetail()->isVisible());
    EXPECT_EQ(board(), grid.data());
    ASSERT_NE(split->titleArea(), nullptr);
    EXPECT_EQ(split->titleArea()->height(), WorkspaceSplitView::titleAreaHeight);
}

TEST_F(WorkspaceViewsTest, ScreenReportsFollowTheWorkspaceAndTheActiveViewType)
{
    showSplitView();
    auto tables = [](const char* viewType, AnalyticsScreen viewScreen) {
        const QMap<QString, QString> properties { { QStringLiteral("workspace_section"), QStringLiteral("tables") },
            { QStringLiteral("view_type"), QString::fromLatin1(viewType) } };
        return QList<WorkspaceSplitView::ScreenReport> { { AnalyticsScreen::workspaceTables, properties },
            { viewScreen, properties } };
    };
    const QList<WorkspaceSplitView::ScreenReport> automations { { AnalyticsScreen::workspaceAutomations,
        { { QStringLiteral("workspace_section"), QStringLiteral("automations") } } } };

    ASSERT_TRUE(waitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports, tables("grid", AnalyticsScreen::gridView));

    reports.clear();
    navigation.selectView(boardViewID);
    ASSERT_TRUE(waitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports, tables("kanban", AnalyticsScreen::kanbanView));

    // A type change seen from the automations workspace still reports that workspace.
    navigation.selectWorkspace(WorkspaceRoute::automations);
    ASSERT_TRUE(waitFor([&] { return reports.size() == 3; }));
    reports.clear();
    store->views().selectView(allViewID);
    ASSERT_TRUE(waitFor([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, automations);

    EXPECT_EQ(WorkspaceSplitView::workspaceScreenReports(WorkspaceRoute::tables, SheetViewType::calendar),
        tables("calendar", AnalyticsScreen::calendarView));
    EXPECT_EQ(WorkspaceSplitView::workspaceScreenReports(WorkspaceRoute::tables, SheetViewType::gallery),
        tables("gallery", AnalyticsScreen::galleryView));
}

TEST(RecordEditorModeTest, TheIdentityNamesTheRecordOrTheSortedFields)
{
    const QUuid record(QStringLiteral("0f0e0d0c-0000-4000-8000-00000000000a"));
    const QUuid low(QStringLiteral("0a000000-0000-4000-8000-000000000000"));
    const QUuid high(QStringLiteral("fb000000-0000-4000-8000-000000000000"));
    struct Case {
        RecordEditorMode mode;
        QString identity;
    };
    const Case cases[] = {
        { RecordEditorMode::edit(record), QStringLiteral("edit-0F0E0D0C-0000-4000-8000-00000000000A") },
        { RecordEditorMode::create(), QStringLiteral("create-") },
        { RecordEditorMode::create({ { high, QStringLiteral("b") }, { low, QStringLiteral("a") } }),
            QStringLiteral("create-0A000000-0000-4000-8000-000000000000-FB000000-0000-4000-8000-000000000000") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mode.identityText(), c.identity);
        EXPECT_EQ(WorkspaceRecordDialog { c.mode }.id(), QStringLiteral("record-") + c.identity);
    }
    // The texts take no part.
    EXPECT_EQ(RecordEditorMode::create({ { low, QStringLiteral("x") } }).identityText(),
        RecordEditorMode::create({ { low, QStringLiteral("y") } }).identityText());
}

} // namespace
} // namespace zavovoz::testing
