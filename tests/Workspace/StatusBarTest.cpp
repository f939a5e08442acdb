/*
 * Checks the workspace status bar at two levels. The first test feeds plain StatusBarInputs to the
 * StatusBarContent functions and compares the texts, with no widget or store involved. The fixture
 * tests then open a real project from a temporary library, attach a StatusBarView to the store,
 * change the store or its models, and read the labels and buttons back. A change has to be
 * followed by settle() before the labels are read, because the bar is given a turn of the event
 * loop to catch up.
 */
#include "Workspace/StatusBarView.h"

#include "DesignSystem/SheetButton.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace zavovoz {
namespace {

TEST(StatusBarContentTest, MessagesAndItemsFollowTheirConditions)
{
    // Default inputs describe a local project with nothing unsaved, so each later case needs to
    // set just the fields it is about.
    StatusBarInputs saved;
    EXPECT_EQ(StatusBarContent::statusMessageFor(saved), QStringLiteral("Local file \u00B7 Saved"));

    struct Case {
        const char* name;
        std::function<void(StatusBarInputs&)> set;
        QString message;
    };
    // Rows that set two or three flags fix the order of precedence: opening beats dirty, and a
    // cloud refresh beats dirty. A ready-made cloud badge is shown word for word.
    const Case cases[] = {
        { "dirty", [](StatusBarInputs& i) { i.isDirty = true; }, QStringLiteral("Local file \u00B7 Saving...") },
        { "opening", [](StatusBarInputs& i) { i.isProjectOpening = true, i.isDirty = true; },
            QStringLiteral("Opening project") },
        { "cloud badge", [](StatusBarInputs& i) { i.cloudStatusBadge = QStringLiteral("Cloud \u00B7 Editing"); },
            QStringLiteral("Cloud \u00B7 Editing") },
        { "refreshing wins over dirty",
            [](StatusBarInputs& i) { i.hasActiveCloudBadge = true, i.isCloudRefreshing = true, i.isDirty = true; },
            QStringLiteral("Cloud file \u00B7 Refreshing...") },
        { "syncing", [](StatusBarInputs& i) { i.hasActiveCloudBadge = true, i.isCloudSyncing = true; },
            QStringLiteral("Cloud file \u00B7 Saving...") },
    };
    for (const Case& c : cases) {
        // Fresh inputs for each row keep a flag set by one case from leaking into the next.
        StatusBarInputs inputs;
        c.set(inputs);
        EXPECT_EQ(StatusBarContent::statusMessageFor(inputs), c.message) << c.name;
    }

    StatusBarInputs busy;
    busy.isCloudSyncing = true; // a local project shows no cloud spinner
    busy.isLocalAIRunActive = true;
    // A queue in progress also suppresses the local AI spinner, which is why showsLocalAISpinner
    // is false below although the AI run is active.
    busy.automationQueueProgress = AutomationQueueProgressState { 4, 0, 0, 0 };
    // The first number is the total and the other four add up to the URLs handled: 3 + 1 + 1 + 1 =
    // 6, shown as "6 of 10".
    busy.checkURLRunProgress = CheckURLRunProgress { 10, 3, 1, 1, 1 };
    busy.isCheckURLRunActive = true;
    StatusBarContent content = StatusBarContent::make(busy);
    EXPECT_EQ(content.cloudActivityTooltip, std::nullopt);
    EXPECT_FALSE(content.showsLocalAISpinner);
    EXPECT_EQ(content.automationQueueText, QStringLiteral("Running automations 0 of 4"));
    EXPECT_EQ(content.checkURLText, QStringLiteral("Checking URLs 6 of 10"));
    // The progress numbers stay in place here; the inactive flag alone must make the text
    // disappear.
    busy.isCheckURLRunActive = false;
    busy.hasActiveCloudProject = true;
    // isCloudSyncing is still true from above, so this also shows that refreshing wins over
    // syncing in the tooltip.
    busy.isCloudRefreshing = true;
    content = StatusBarContent::make(busy);
    EXPECT_EQ(content.checkURLText, std::nullopt);
    EXPECT_EQ(content.cloudActivityTooltip, QStringLiteral("Refreshing from Zavovoz Cloud"));
    // With 10 in total the text counts 3, and the ", 2 queued" part is added. The earlier { 4, 0,
    // 0, 0 } has nothing queued and leaves that part out.
    EXPECT_EQ(StatusBarContent::automationQueueTextFor({ 10, 2, 1, 2 }),
        QStringLiteral("Running automations 3 of 10, 2 queued"));

    StatusBarInputs summary;
    // One record takes the singular noun; the 24000 below takes the plural and is printed without
    // a thousands separator.
    summary.visibleDataRowCount = 1;
    EXPECT_EQ(StatusBarContent::selectionSummaryFor(summary), QStringLiteral("1 record \u00B7 0 selected"));
    summary.visibleDataRowCount = 24000;
    summary.selectedRecordCount = 3;
    EXPECT_EQ(StatusBarContent::selectionSummaryFor(summary), QStringLiteral("24000 records \u00B7 3 selected"));
    // The record and selection counts set above stay filled in but are ignored in this section,
    // where the automation count alone is shown.
    summary.workspaceSection = SpreadsheetWorkspaceSection::automations;
    summary.automationCount = 1;
    EXPECT_EQ(StatusBarContent::selectionSummaryFor(summary), QStringLiteral("1 automation"));
    summary.isProjectOpening = true;
    EXPECT_EQ(StatusBarContent::selectionSummaryFor(summary), std::nullopt);
}

// Gives each test a saved, fully loaded project of one table and a visible status bar on top of
// it.
class StatusBarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = std::make_unique<ProjectRepository>(
            ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity);
        // Row 1 is the header, so record n sits in row n + 1.
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        // Records 1, 2 and 4 hold data; record 3 is empty.
        for (qint64 row : { 2, 3, 5 })
            cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(row)));
        const SheetView view = SheetView::makeDefault();
        const SpreadsheetSheet sheet(
            QUuid::createUuid(), QStringLiteral("Items"), cells, 32, 2, {}, {}, {}, {}, {}, true, { view }, view.id);
        const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Status"), { sheet }, 0, {}, {}));
        store->openProject(id, QStringLiteral("Opened"));
        // Loading finishes in the event loop, so the wait covers all three conditions before the
        // bar is built. If it times out, the fatal failure makes GoogleTest skip the test body,
        // which would otherwise use a null bar.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return store->activeProjectID() == id && !store->isFullWorkbookLoading() && !store->isDirty(); },
            30000));
        bar = std::make_unique<StatusBarView>(*store);
        bar->resize(900, StatusBarView::height);
        // A child widget reports isVisible() as true only when its parents are shown, and the
        // tests below rely on that for buttons and labels.
        bar->show();
        settle();
    }

    // Two passes give work that is scheduled during the first one a chance to run before the
    // checks.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The name must be the object name of a label inside the bar, since the result of the lookup
    // is used without a null check.
    QString text(const char* name) const { return bar->findChild<QLabel*>(QLatin1String(name))->text(); }

    // Members are destroyed in reverse order, so the bar goes before the store it was built on,
    // and the store before its repository.
    testing::TemporaryFolder folder;
    CloudIdentityModel identity;
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<SpreadsheetStore> store;
    std::unique_ptr<StatusBarView> bar;
};

TEST_F(StatusBarViewTest, TheSummaryCountsSelectedRowsThatHoldData)
{
    EXPECT_EQ(text("status-bar-message"), QStringLiteral("Local file \u00B7 Saved"));
    EXPECT_EQ(text("status-bar-selection-summary"), QStringLiteral("3 records \u00B7 0 selected"));
    // Rows 2 to 5 of the first two columns: three of the four rows hold data.
    storeContext(*store).setSelectedRange(CellRange(CellAddress(2, 1), CellAddress(5, 2)));
    settle();
    // The range covers eight cells in four rows, but the count is of records with data: rows 2, 3
    // and 5 give 3, and the empty row 4 is left out.
    EXPECT_EQ(text("status-bar-selection-summary"), QStringLiteral("3 records \u00B7 3 selected"));
    EXPECT_EQ(StatusBarView::selectedRecordCount(*store), 3);
}

TEST_F(StatusBarViewTest, OpeningAndBulkEditsShowTheirItemsAndCancelEndsTheEdit)
{
    store->projectLibrary().setIsProjectOpening(true);
    settle();
    EXPECT_EQ(text("status-bar-message"), QStringLiteral("Opening project"));
    // While a project opens the summary label is hidden, not just emptied.
    EXPECT_FALSE(bar->findChild<QLabel*>(QStringLiteral("status-bar-selection-summary"))->isVisible());
    // Ends the opening state so that it cannot hide the bulk edit items checked next.
    store->projectLibrary().setIsProjectOpening(false);

    auto* cancel = bar->findChild<SheetButton*>(QStringLiteral("cancel-bulk-edit-button"));
    // The last field decides whether the edit can be cancelled. With false the edit is still part
    // of the content but its button stays hidden.
    store->gridSession().setBulkTableEditState(
        BulkTableEditState { QUuid::createUuid(), QStringLiteral("Filling 1,000 cells"), std::nullopt, false });
    settle();
    ASSERT_TRUE(bar->content().bulkEdit.has_value());
    EXPECT_FALSE(cancel->isVisible());
    store->gridSession().setBulkTableEditState(
        BulkTableEditState { QUuid::createUuid(), QStringLiteral("Filling 1,000 cells"), std::nullopt, true });
    settle();
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // No settle() comes between the click and these checks, so the click itself must clear the
    // edit and set the status text.
    EXPECT_FALSE(bar->content().bulkEdit.has_value());
    EXPECT_EQ(store->gridSession().bulkTableEditState(), std::nullopt);
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled bulk edit"));
}

TEST_F(StatusBarViewTest, RunsOfTheStoresModelsShowTheirProgress)
{
    // No automation queue exists yet, so the active AI run is free to show its spinner.
    store->aiRun().setIsLocalAIRunActive(true);
    store->checkURLRun().setCheckURLRunProgress(CheckURLRunProgress { 5, 2, 0, 0, 0 });
    store->checkURLRun().setIsCheckURLRunActive(true);
    settle();
    EXPECT_TRUE(bar->content().showsLocalAISpinner);
    EXPECT_EQ(bar->content().checkURLText, QStringLiteral("Checking URLs 2 of 5"));
    EXPECT_TRUE(bar->findChild<SheetButton*>(QStringLiteral("cancel-checkurl-button"))->isVisible());

    // The AI run stays active; the queue's arrival is what takes the spinner away.
    store->automationRuntime().setAutomationQueueProgress(AutomationQueueProgressState { 4, 1, 0, 1 });
    settle();
    EXPECT_FALSE(bar->content().showsLocalAISpinner);
    EXPECT_EQ(bar->content().automationQueueText, QStringLiteral("Running automations 1 of 4, 1 queued"));
    EXPECT_TRUE(bar->findChild<SheetButton*>(QStringLiteral("cancel-automation-queue-button"))->isVisible());
}

} // namespace
} // namespace zavovoz
