// Renaming the project and its tables, new tables and the names they get.

#include "CreationFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Structure/TableNaming.h"
#include "TestSupport/StoreContextAccess.h"

#include <QSemaphore>

namespace zavovoz::testing {
namespace {

// Drives table and project naming through a real store: tests open a project with CreationFixture,
// call store->tables(), then check the names, the status line, the dirty flag and the undo stack.
// Renaming a table keeps the undo history, while adding one clears it. Both change the open
// workbook, and the saved names are then compared with the ones in memory. A cloud project is
// renamed through the bridge instead, and changes made during a full load are held until that load
// ends.
class TableNamingTest : public CreationFixture {
protected:
    // One undo step in the active table.
    void editOnce()
    {
        // Expects an empty undo stack beforehand, since the check below wants exactly one step. A
        // failed ASSERT here leaves this helper but not the test that called it.
        store->editing().setCellValue(QStringLiteral("Lamp"), ViewCell(2, 1));
        ASSERT_EQ(store->undoStack().size(), 1);
    }
};

// Taken names get a number appended to the whole proposed name, compared with case and after
// trimming. Blank proposals fall back to the next default name.
TEST_F(TableNamingTest, NamesAreNumberedPastEveryOtherTableExactly)
{
    openProjectOfTables({ QStringLiteral("Table"), QStringLiteral("Table 2"), QStringLiteral("Sales") });
    const TableNaming& naming = store->tables();
    EXPECT_EQ(naming.nextDefaultTableName(), QStringLiteral("Table 3"));
    struct Case {
        QString proposed;
        // Index of a table whose own name does not count as taken, as when that table is the one
        // being renamed.
        std::optional<qsizetype> excluding;
        QString expected;
    };
    // Sales is table 2, so excluding index 2 lets it keep its name. Excluding index 0 leaves Table
    // 2 taken, and the result is "Table 2 2", not "Table 3", because the number is added rather
    // than counted up. The blank name with index 1 excluded still gives Table 3, so the exclusion
    // does not free Table 2 for the default name.
    const Case cases[] = {
        { QStringLiteral("Sales"), std::nullopt, QStringLiteral("Sales 2") },
        { QStringLiteral("  Sales \n"), 2, QStringLiteral("Sales") },
        { QStringLiteral("sales"), std::nullopt, QStringLiteral("sales") },
        { QStringLiteral("Table 2"), 0, QStringLiteral("Table 2 2") },
        { QStringLiteral("   "), std::nullopt, QStringLiteral("Table 3") },
        { QString(), 1, QStringLiteral("Table 3") },
        { QStringLiteral("Costs"), std::nullopt, QStringLiteral("Costs") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.proposed.toStdString());
        EXPECT_EQ(naming.uniqueTableName(test.proposed, test.excluding), test.expected);
    }
}

// The result is the name the table ends up with, even when nothing changed. An index outside the
// list gives no result.
TEST_F(TableNamingTest, RenamingATableTakesAFreeNameAndKeepsTheUndoHistory)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Table"), QStringLiteral("Sales") });
    editOnce();
    struct Case {
        qsizetype index;
        QString name;
        std::optional<QString> result;
        QString status; // the status line afterwards
    };
    // The rows run in order on one store and build on each other. Row one turns Table into Sales
    // 2, so row two proposes the name the table already has and counts as no change. A blank name
    // keeps Sales. Indexes 2 and -1 lie outside the two tables.
    const Case cases[] = {
        { 0, QStringLiteral("Sales"), QStringLiteral("Sales 2"), QStringLiteral("Renamed table") },
        { 0, QStringLiteral(" Sales 2 "), QStringLiteral("Sales 2"), QStringLiteral("Ready") },
        { 1, QStringLiteral("  "), QStringLiteral("Sales"), QStringLiteral("Ready") },
        { 2, QStringLiteral("Costs"), std::nullopt, QStringLiteral("Ready") },
        { -1, QStringLiteral("Costs"), std::nullopt, QStringLiteral("Ready") },
        { 1, QStringLiteral("Costs"), QStringLiteral("Costs"), QStringLiteral("Renamed table") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        // Resetting the status first makes a rename that did nothing visible: the text is still
        // Ready afterwards.
        store->setStatusText(QStringLiteral("Ready"));
        EXPECT_EQ(store->tables().renameTable(test.index, test.name), test.result);
        EXPECT_EQ(store->statusText(), test.status);
    }
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Sales 2"), QStringLiteral("Costs") }));
    EXPECT_TRUE(store->isDirty());
    // A changed table name is not a cell edit, so the dirty set asks for a full save.
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    // The step from editOnce is still there after two effective renames, and the renames added
    // none of their own.
    EXPECT_EQ(store->undoStack().size(), 1);

    EXPECT_EQ(savedTableNames(id), tableNames());
}

TEST_F(TableNamingTest, ANewTableIsTheNextDefaultOneAndStartsAFreshHistory)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Table"), QStringLiteral("Table 2") });
    editOnce();
    // Moves the selection away from the first cell, so that the reset to (1, 1) below can be told
    // from a selection that never moved.
    storeContext(*store).setSelectedCell(ViewCell(3, 2));
    const std::optional<QUuid> created = store->tables().newSpreadsheet();
    ASSERT_TRUE(created);
    EXPECT_EQ(
        tableNames(), (QStringList { QStringLiteral("Table"), QStringLiteral("Table 2"), QStringLiteral("Table 3") }));
    EXPECT_EQ(store->workbook().activeSheet().id(), *created);
    EXPECT_EQ(store->statusText(), QStringLiteral("Created Table 3"));
    EXPECT_EQ(store->selectedCell(), ViewCell(1, 1));
    // The formula text has to follow the selection into the new table, otherwise it would still
    // show a cell of the previous one.
    EXPECT_EQ(store->gridSession().formulaText(), store->workbook().activeSheet().rawValue(1, 1));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(store->redoStack().isEmpty());
    EXPECT_TRUE(store->isDirty());

    EXPECT_EQ(savedTableNames(id), tableNames());
}

// With no document open the call creates a workbook around the table. The result is neither dirty
// nor tied to a file, and the library gains no project.
TEST_F(TableNamingTest, ANewTableWithNothingOpenStartsAnUntitledWorkbook)
{
    const std::optional<QUuid> created = store->tables().newSpreadsheet();
    ASSERT_TRUE(created);
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Untitled"));
    EXPECT_EQ(tableNames(), QStringList { QStringLiteral("Table") });
    EXPECT_EQ(store->workbook().activeSheet().id(), *created);
    EXPECT_EQ(store->statusText(), QStringLiteral("New spreadsheet"));
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(store->fileURL());
    EXPECT_TRUE(repository->listProjects().isEmpty());
}

TEST_F(TableNamingTest, RenamingTheProjectSavesItUnderTheTrimmedName)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Table") });
    // The same name, the same name with spaces around it and a blank one all leave the project
    // alone. The status from opening it and the clean state show that no rename was started.
    for (const QString& same : { QStringLiteral("Plan"), QStringLiteral("  Plan "), QStringLiteral(" ") }) {
        store->tables().renameProject(same);
        EXPECT_EQ(store->statusText(), QStringLiteral("Opened project"));
        EXPECT_FALSE(store->isDirty());
    }
    store->tables().renameProject(QStringLiteral("  Spring plan\n"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Spring plan"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed project"));
    // The save starts by itself.
    ASSERT_TRUE(waitUntil([&] { return repository->projectLocation(id).name == QStringLiteral("Spring plan"); }));
    EXPECT_EQ(repository->loadWorkbook(id).name(), QStringLiteral("Spring plan"));
}

TEST_F(TableNamingTest, ACloudProjectIsRenamedByItsManagerThroughTheBridge)
{
    // This is a copy of the project's state. Changing its flags below has no effect on the store
    // until the copy is set on the cloud session again.
    ZavovozCloudActiveProject project = openCloudProject();
    storeContext(*store).setHasActiveDocument(true);
    store->tables().renameProject(QStringLiteral("Roadmap"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Only a project manager can rename this project"));
    EXPECT_TRUE(bridge->renames.isEmpty());

    project.canManage = true;
    store->cloudSession().setActiveZavovozCloudProject(project);
    store->tables().renameProject(QStringLiteral(" Roadmap "));
    EXPECT_EQ(bridge->renames, QStringList { QStringLiteral("Roadmap") });
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Roadmap"));
    // The new name reached the bridge and the open workbook, yet nothing is left for a save to
    // write.
    EXPECT_FALSE(store->isDirty());

    // A read-only member changes no table.
    project.canEdit = false;
    store->cloudSession().setActiveZavovozCloudProject(project);
    // canManage is still true here, so it is the missing canEdit that blocks both calls. Each
    // returns an empty optional.
    EXPECT_FALSE(store->tables().renameTable(0, QStringLiteral("Costs")));
    EXPECT_FALSE(store->tables().newSpreadsheet());
    EXPECT_EQ(store->statusText(), QStringLiteral("This cloud project is read only"));
    EXPECT_EQ(tableNames(), QStringList { QStringLiteral("Table") });
}

TEST_F(TableNamingTest, ChangesMadeWhileTheWholeWorkbookLoadsWaitForIt)
{
    // The semaphore starts at zero, so the loader blocks in acquire until the test releases it.
    // The loader shares ownership, which keeps the semaphore alive for as long as the loader may
    // use it.
    auto gate = std::make_shared<QSemaphore>();
    store = builder()
                .loadWorkbook([gate](const QString& libraryPath, const QUuid& projectID) {
                    gate->acquire();
                    return ProjectRepository(ProjectRepository::Location::libraryFile, libraryPath)
                        .loadWorkbook(projectID);
                })
                .build();
    const QUuid id = repository->createStarterProject(QStringLiteral("Plan"));
    store->openProject(id, QStringLiteral("Opened project"));
    // The shell is read off the main thread; the project is open once it is in.
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == id; }, 30000));
    // Confirms that the gate still holds the load. Without this the calls below could run against
    // a complete workbook and prove nothing about waiting.
    ASSERT_TRUE(store->isFullWorkbookLoading());

    // The caller gets the final name at once, although the table list still shows the old one
    // until the load is done.
    EXPECT_EQ(
        store->tables().renameTable(0, QStringLiteral("Orders")), std::optional<QString>(QStringLiteral("Orders")));
    const std::optional<QUuid> created = store->tables().newSpreadsheet();
    EXPECT_EQ(tableNames(), QStringList { QStringLiteral("Table") });
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return !store->isFullWorkbookLoading(); }));
    // The waiting changes are applied in the order they were made. The rename to Orders comes
    // first and frees Table, which the new table then takes. In the reverse order the new one
    // would have become Table 2.
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Orders"), QStringLiteral("Table") }));
    // The id handed out before the load finished must be the one the table really gets. An empty
    // optional would fail here as well.
    EXPECT_EQ(store->workbook().activeSheet().id(), created);
    // The records came with the whole workbook and stay.
    EXPECT_EQ(store->workbook().sheets().first().recordIDs().size(), 31);
}

} // namespace
} // namespace zavovoz::testing
