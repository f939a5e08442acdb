// The selection collaborator alone, against a fake of the few store parts it takes: switching
// tables asks the parts for exactly the steps the store relies on.
#include "Store/Selection/StoreSelection.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/UndoStacks.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zavovoz::testing {
namespace {

// Runs StoreSelection by itself against one fake object that implements all six interfaces its
// constructor takes. The fake holds a workbook, a status text and real sub-models, and appends the
// calls that matter to a single list, so the order of calls is visible even across interfaces. The
// fixture puts a two-table workbook in the fake, a test calls the selection, and then it compares
// the list and the state left behind. Quiet calls, such as the suppress flag and the status text,
// leave no entry of their own.
class FakeSelectionParts final : public DocumentState,
                                 public DirtyState,
                                 public UndoStacks,
                                 public RowWindows,
                                 public StatusLine,
                                 public StoreModels {
public:
    QObject* storeObject() override { return &object; }
    Workbook workbook() const override { return book; }
    void setWorkbook(const Workbook& workbook) override
    {
        book = workbook;
        // The entry tells whether the suppress flag was set when the write arrived, which is the
        // only trace the flag leaves in the list.
        calls << (suppressed ? QStringLiteral("setWorkbook(quiet)") : QStringLiteral("setWorkbook"));
        // One write uses the flag up, as in the real store: a second write without setting it
        // again is logged as a plain setWorkbook.
        suppressed = false;
    }
    void setSuppressWorkbookMutationSideEffects(bool suppress) override { suppressed = suppress; }
    void incrementNavigationRevision() override { calls << QStringLiteral("navigation"); }
    qint64 workbookRevision() const override { return 0; }
    qint64 dataRevision() const override { return 0; }
    qint64 viewConfigRevision() const override { return 0; }
    qint64 navigationRevision() const override { return 0; }
    const std::optional<QUuid>& activeProjectID() const override { return projectID; }
    const std::optional<QUrl>& fileURL() const override { return url; }
    bool hasActiveDocument() const override { return true; }
    bool isFullWorkbookLoading() const override { return false; }

    bool isDirty() const override { return false; }
    // The value is dropped and isDirty() stays false, so a test sees only that the call was made.
    void setIsDirty(bool) override { calls << QStringLiteral("setIsDirty"); }
    const ProjectDirtySet& projectDirtySet() const override { return dirtySet; }
    void setProjectDirtySet(const ProjectDirtySet& set) override { dirtySet = set; }
    void markFullSaveRequired() override { calls << QStringLiteral("markFullSaveRequired"); }
    // Only the presence of a view ID is logged: a call without one stands for the active view. The
    // sheet argument is ignored.
    void markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>&) override
    {
        calls << (viewID ? QStringLiteral("markViewDirty(view)") : QStringLiteral("markViewDirty(active)"));
    }

    // Both stacks are the same empty list, and the setters below drop what they get, so only
    // clearUndoHistory can be observed.
    const QList<SheetCommand>& undoStack() const override { return noSteps; }
    void setUndoStack(const QList<SheetCommand>&) override { }
    const QList<SheetCommand>& redoStack() const override { return noSteps; }
    void setRedoStack(const QList<SheetCommand>&) override { }
    UndoManager* nativeUndoManager() const override { return nullptr; }
    void clearUndoHistory() override { calls << QStringLiteral("clearUndoHistory"); }

    // Nothing is loaded: the requested range is logged and activeTableDataWindow() stays empty.
    // The cell text a test sees after a switch therefore comes from the workbook itself.
    void loadActiveTableWindow(qint64 from, qint64 to) override
    {
        calls << QStringLiteral("load %1-%2").arg(from).arg(to);
    }
    std::optional<TableDataWindow> activeTableDataWindow() const override { return page; }
    std::optional<HeldTableRecordOrder> activeTableRecordOrder() const override { return std::nullopt; }
    void resetTableDataSources() override { calls << QStringLiteral("resetTableDataSources"); }
    void dropVisibleGridState() override { calls << QStringLiteral("dropVisibleGridState"); }
    void overlayCommandCells(const SheetCommand&) override { }
    void cancelActiveTableWindowLoad() override { }
    bool isLoadingActiveTableWindow() const override { return false; }
    void refreshVisibleGridData() override { }

    // Kept as a value and not logged, so a status text needs no place in an expected call list.
    void setStatusText(const QString& text) override { status = text; }
    void setAlertMessage(const std::optional<QString>&) override { calls << QStringLiteral("alert"); }
    QString documentTitle() const override { return book.name(); }

    GridSessionModel& gridSession() override { return grid; }
    ProjectLibraryModel& projectLibrary() override { return library; }
    AIRunModel& aiRun() override { return ai; }
    CheckURLRunModel& checkURLRun() override { return checkURL; }

    QObject object;
    Workbook book;
    bool suppressed = false;
    std::optional<QUuid> projectID;
    std::optional<QUrl> url;
    ProjectDirtySet dirtySet;
    QList<SheetCommand> noSteps;
    QString status;
    QStringList calls;
    GridSessionModel grid;
    ProjectLibraryModel library;
    AIRunModel ai;
    CheckURLRunModel checkURL;
    std::optional<TableDataWindow> page;
};

// Builds a table whose only cell is A1, so the text read at A1 tells which table the selection
// looks at.
SpreadsheetSheet tableNamed(const QString& name, const QString& firstCell)
{
    SpreadsheetSheet sheet;
    sheet.setName(name);
    sheet.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(firstCell));
    sheet.ensureStableIdentifiers();
    return sheet;
}

class StoreSelectionAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Assigned straight to the member, not through setWorkbook, so the call list is still
        // empty when a test starts. Orders, at index 0, is the shown table.
        parts.book = Workbook(1, QStringLiteral("Plan"),
            { tableNamed(QStringLiteral("Orders"), QStringLiteral("Order")),
                tableNamed(QStringLiteral("Tasks"), QStringLiteral("Title")) },
            0, {}, {});
    }

    // The parts come before the selection because members are constructed in this order and
    // destroyed in reverse: the selection is built from the parts.
    FakeSelectionParts parts;
    StoreSelection selection { parts, parts, parts, parts, parts, parts };
};

TEST_F(StoreSelectionAlone, SwitchingTablesIsNavigationThatReadsTheFirstRowWindow)
{
    // Moves the selection away from A1, so the A1 expected at the end can only come from the
    // switch. What this call logs is cleared on the next line.
    selection.selectCell(ViewCell(3, 3), ViewCell(4, 4));
    parts.calls.clear();

    selection.selectSheet(1);

    EXPECT_EQ(parts.book.activeSheetIndex(), 1);
    // Navigation before the quiet write, so the record-view caches and dataRevision stay.
    const QStringList expected { QStringLiteral("navigation"), QStringLiteral("setWorkbook(quiet)"),
        QStringLiteral("clearUndoHistory"), QStringLiteral("dropVisibleGridState"),
        QStringLiteral("load %1-%2").arg(RowWindows::firstWindowFrom).arg(RowWindows::firstWindowTo),
        QStringLiteral("markViewDirty(active)") };
    // The whole list is compared, so an extra call fails as well: an alert, setIsDirty,
    // markFullSaveRequired or resetTableDataSources would show up here.
    EXPECT_EQ(parts.calls, expected);
    EXPECT_EQ(parts.status, "Showing Tasks");
    EXPECT_EQ(selection.selectionReferenceText(), "A1");
    // Title is A1 of Tasks. Order here would mean the text was read before the workbook was
    // switched.
    EXPECT_EQ(parts.grid.formulaText(), "Title");
}

TEST_F(StoreSelectionAlone, TheShownTableOrOneOutOfRangeChangesNothing)
{
    // With two tables, 0 is the shown one, -1 lies below the range and 2 is one past the last
    // index.
    for (const qint64 index : { qint64(0), qint64(-1), qint64(2) }) {
        selection.selectSheet(index);
        // The list is not cleared between rounds, so it has to stay empty through all three.
        EXPECT_TRUE(parts.calls.isEmpty()) << index;
        EXPECT_EQ(parts.book.activeSheetIndex(), 0) << index;
    }
}

} // namespace
} // namespace zavovoz::testing
