// The selection and the AI and URL-check run states follow their records when pages of a
// sorted table are read from a real project file (a record outside the page at its place in the
// view's order), and fall back to the stored address when a record or field is not where the
// key points.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Model/ViewSortRule.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/UndoManager.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QScopeGuard>

namespace zavovoz::testing {
namespace {

constexpr int bridgingRecords = 600;

// Items "Item 000" to "Item 599" under a header row, two fields, opened in the store.
class SelectionBridging : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Note")));
        for (int r = 0; r < bridgingRecords; ++r)
            cells.insert(
                CellAddress(r + 2, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(r, 3, 10, QLatin1Char('0'))));
        const SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, bridgingRecords + 1, 2,
            {}, {}, {}, {}, {}, true, {}, std::nullopt);
        const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Stock"), { sheet }, 0, {}, {}));
        store->openProject(id, QStringLiteral("Opened project"));
        ASSERT_TRUE(
            waitUntil([&] { return store->activeProjectID() == id && !store->isFullWorkbookLoading(); }, 30000));
        ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    }

    SpreadsheetSheet table() const { return store->workbook().activeSheet(); }
    QUuid record(int index) const { return table().recordIDs().at(index); }
    QUuid field(int column) const { return table().fieldIDs().at(column - 1); }

    void sortDescending()
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        for (SheetView& view : sheet.mutableViews())
            view.sorts = { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
    }

    // Reads rows [from, to) of the active view and waits for the page that starts where the
    // data source pads it to.
    void showRows(qint64 from, qint64 to, qint64 firstShown)
    {
        store->loadActiveTableWindow(from, to);
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
            return page && !page->rows.isEmpty() && page->rows.first().displayIndex == firstShown
                && page->rows.first().id == record(bridgingRecords - 1 - int(firstShown));
        }));
    }
};

TEST_F(SelectionBridging, ASelectedRecordKeepsItsSelectionWhenTheSortAndThePageChange)
{
    storeContext(*store).setSelectedCell(ViewCell(3, 1)); // Item 001
    storeContext(*store).setSelectedRange(CellRange::asWritten(CellAddress(3, 1), CellAddress(4, 2)));
    EXPECT_EQ(store->gridSession().selectedCellKey(), (TableCellKey { record(1), field(1) }));

    sortDescending();
    showRows(0, 240, 0); // Item 599 first; Item 001 (position 598) lies outside the page
    EXPECT_EQ(store->selectedCell(), ViewCell(600, 1)); // placed at its place in the view's order

    showRows(500, 560, 420); // the page now holds Item 001 at position 598
    EXPECT_EQ(store->selectedCell(), ViewCell(600, 1));
    EXPECT_EQ(store->selectedRange(), CellRange::asWritten(CellAddress(600, 1), CellAddress(599, 2)));

    // Written on the sorted page, a row names the record shown there.
    storeContext(*store).setSelectedCell(ViewCell(500, 2)); // position 498: Item 101
    EXPECT_EQ(store->gridSession().selectedCellKey(), (TableCellKey { record(101), field(2) }));
    showRows(0, 240, 0);
    EXPECT_EQ(store->selectedCell(), ViewCell(500, 2)); // outside the page again, at the same place
}

TEST_F(SelectionBridging, AnUndoOnASortedPageShowsTheSelectedRecordsTextInTheFormulaBar)
{
    UndoManager manager;
    store->setNativeUndoManager(&manager);
    sortDescending();
    showRows(0, 240, 0); // the grid's row 2 shows Item 599, the table's last row
    const qint64 lastRow = bridgingRecords + 1;
    store->selection().selectCell(ViewCell(2, 2), ViewCell(2, 2));
    store->editing().setCellValue(QStringLiteral("Checked"), ViewCell(2, 2));
    ASSERT_EQ(table().rawValue(lastRow, 2), QStringLiteral("Checked"));
    store->selection().selectCell(ViewCell(2, 1), ViewCell(2, 1));
    ASSERT_EQ(store->gridSession().formulaText(), QStringLiteral("Item 599"));

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(table().rawValue(lastRow, 2), QString());
    EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Item 599"));
}

TEST_F(SelectionBridging, AnActionsTestOnASortedPageTakesTheSelectedRecordAsItsSample)
{
    qputenv(StoreActionTests::localAIMockVariable, "1");
    const auto unmock = qScopeGuard([] { qunsetenv(StoreActionTests::localAIMockVariable); });
    AutomationAction ask = StoreAutomationEditing::blankStep();
    ask.kind = AutomationActionKind::useAI;
    ask.valueTemplate = AutomationTemplateRenderer::fieldToken(field(1));
    ask.isSelected = true;
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("On new item");
    automation.isEnabled = true;
    automation.trigger.kind = AutomationTriggerKind::recordCreated;
    automation.trigger.tableID = table().id();
    automation.actions = { ask };
    automation.action = ask;
    Workbook workbook = store->workbook();
    workbook.setAutomations({ automation });
    storeContext(*store).setWorkbook(workbook);
    sortDescending();
    showRows(0, 240, 0);

    // The grid's row 3 shows Item 598; the table's row 3 holds Item 001.
    store->selection().selectCell(ViewCell(3, 1), ViewCell(3, 1));
    EXPECT_EQ(store->actionTests().automationPreviewRecord(automation), QStringLiteral("Items \u00B7 Item 598"));
    std::optional<AutomationActionTestReport> report;
    store->actionTests().testAutomationAction(
        automation.id, ask.id, std::nullopt, std::nullopt, [&](AutomationActionTestReport done) { report = done; });
    ASSERT_TRUE(waitUntil([&] { return report.has_value(); }, 25000));
    EXPECT_EQ(report->recordName, QStringLiteral("Item 598"));
    ASSERT_EQ(report->steps.size(), 1);
    EXPECT_EQ(report->steps.constFirst().renderedInput, QStringLiteral("Item 598"));
}

TEST_F(SelectionBridging, AddressesWithoutAKeyAndKeysWithoutAnAddress)
{
    StoreSelection& selection = store->selection();
    const SpreadsheetSheet sheet = table();
    EXPECT_FALSE(selection.cellKey(ViewCell(1, 2), sheet)); // the header row
    EXPECT_FALSE(selection.cellKey(ViewCell(2, 3), sheet)); // past the last field
    EXPECT_FALSE(selection.cellKey(ViewCell(bridgingRecords + 2, 1), sheet)); // past the last record
    EXPECT_EQ(selection.cellKey(ViewCell(2, 1), sheet), (TableCellKey { record(0), field(1) }));
    EXPECT_FALSE(selection.cellAddress(std::nullopt, sheet));
    EXPECT_FALSE(selection.cellAddress(TableCellKey { record(0), QUuid::createUuid() }, sheet));
    EXPECT_FALSE(selection.cellAddress(TableCellKey { QUuid::createUuid(), field(1) }, sheet));

    storeContext(*store).setSelectedCell(ViewCell(1, 2));
    EXPECT_FALSE(store->gridSession().selectedCellKey());
    EXPECT_EQ(store->selectedCell(), ViewCell(1, 2));

    // A key whose field went away falls back to the stored address.
    storeContext(*store).setSelectedCell(ViewCell(5, 2));
    Workbook workbook = store->workbook();
    SpreadsheetSheet changed = workbook.activeSheet();
    changed.setFieldIDs({ field(1), QUuid::createUuid() });
    workbook.setActiveSheet(changed);
    storeContext(*store).setWorkbook(workbook);
    EXPECT_EQ(store->selectedCell(), ViewCell(5, 2));
}

TEST_F(SelectionBridging, APageOfAnotherTableIsNotUsed)
{
    sortDescending();
    showRows(0, 240, 0);
    SpreadsheetSheet other = table();
    other.setId(QUuid::createUuid());
    StoreSelection& selection = store->selection();
    // By table order in the other table, by page position in the active one.
    EXPECT_EQ(selection.cellKey(ViewCell(2, 1), other), (TableCellKey { record(0), field(1) }));
    EXPECT_EQ(selection.cellKey(ViewCell(2, 1), table()), (TableCellKey { record(bridgingRecords - 1), field(1) }));
    EXPECT_EQ(selection.cellAddress(TableCellKey { record(bridgingRecords - 1), field(1) }, other),
        ViewCell(bridgingRecords + 1, 1));
    EXPECT_EQ(selection.cellAddress(TableCellKey { record(bridgingRecords - 1), field(1) }, table()), ViewCell(2, 1));
}

TEST_F(SelectionBridging, RunStatesAreKeptByRecordAndShownByAddress)
{
    StoreSelection& selection = store->selection();
    sortDescending();
    showRows(0, 240, 0);
    const AICellRunState running { CellRunPhase::running, {} };
    const AICellRunState failed { CellRunPhase::failed, QStringLiteral("model unavailable") };
    const TableCellKey elsewhere { QUuid::createUuid(), QUuid::createUuid() };
    store->aiRun().setAICellRunStatesByCell({ { TableCellKey { record(599), field(2) }, running },
        { TableCellKey { record(1), field(2) }, failed }, { elsewhere, running } });
    EXPECT_EQ(selection.aiCellRunStates(),
        (QHash<ViewCell, AICellRunState> { { ViewCell(2, 2), running }, { ViewCell(600, 2), failed } }));

    // Written by address on the sorted page: row 4 is position 2, Item 597; the header has no key.
    selection.setAICellRunStates({ { ViewCell(4, 2), running }, { ViewCell(1, 2), failed } });
    EXPECT_EQ(store->aiRun().aiCellRunStatesByCell(),
        (AIRunModel::States { { TableCellKey { record(597), field(2) }, running } }));

    SignalCounter notified(&store->checkURLRun(), &CheckURLRunModel::checkURLCellRunStatesByCellChanged);
    const CheckURLCellRunState queued { CellRunPhase::queued, {} };
    selection.setCheckURLCellRunStates({ { ViewCell(2, 1), queued } });
    selection.setCheckURLCellRunStates({ { ViewCell(2, 1), queued } });
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(
        selection.checkURLCellRunStates(), (QHash<ViewCell, CheckURLCellRunState> { { ViewCell(2, 1), queued } }));

    // An empty write empties every table's states.
    store->aiRun().setAICellRunStatesByCell({ { elsewhere, running } });
    selection.setAICellRunStates({});
    EXPECT_TRUE(store->aiRun().aiCellRunStatesByCell().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
