// Operations issued while the whole workbook of a library project of 500 records is still
// loading in the background: each waits for it and then lands once, in order, or is refused
// with its message; the project file is read back with plain SQLite.

#include "EventLoopWait.h"
#include "StoreBuilder.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreKanban.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>

#include <memory>

namespace zavovoz::testing {
namespace {

// The header is row 1, so record index r (0 to 499) sits in grid row r + 2: record 0 in row 2,
// record 499 in row 501. The row numbers passed to the edits and the list indexes in the expected
// values differ by these 2.
constexpr int recordCount = 500;

// Rows of one query on a database file opened read-only, each as its columns' texts. The
// store's connections may still be closing (a checkpoint, the write-ahead log going away) when a
// test reads: a read that meets a lock, or the file before its log is folded in, is tried again.
QList<QStringList> readRows(const QString& path, const QString& sql, const QStringList& bindings = {})
{
    // Holds the reason of the latest failed attempt; it is reported only if no attempt succeeds.
    QString lastError;
    // Failures are not told apart: a query with a mistake in it is also tried 50 times, with 49
    // pauses of 100 ms, so it takes about 5 seconds to show up as a test failure.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            lastError = QStringLiteral("cannot open ") + path;
            // SQLite can hand out a handle even when opening fails, so it is closed here too;
            // closing a null handle does nothing.
            sqlite3_close(database);
            continue;
        }
        // Within one attempt SQLite itself waits up to a second for a lock, before the outer loop
        // starts over with a new connection.
        sqlite3_busy_timeout(database, 1000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            lastError = QString::fromUtf8(sqlite3_errmsg(database));
            sqlite3_close(database);
            continue;
        }
        for (int i = 0; i < bindings.size(); ++i) {
            // The bytes live for one pass of this loop, while the statement needs them until it is
            // stepped, hence SQLITE_TRANSIENT, which makes SQLite take its own copy. Parameters
            // count from 1, the list from 0.
            const QByteArray text = bindings.at(i).toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        // Declared inside the attempt, so rows read before an error are dropped and a retry never
        // returns them twice.
        QList<QStringList> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                // SQL NULL becomes a null QString, which compares equal to an empty one. The
                // comparisons of stored columns rely on this for records without a cell.
                row.append(text ? QString::fromUtf8(text) : QString());
            }
            rows.append(row);
        }
        // The message belongs to the connection, so it is fetched before the statement and the
        // connection go.
        if (step != SQLITE_DONE)
            lastError = QString::fromUtf8(sqlite3_errmsg(database));
        // The statement is finalized first, because sqlite3_close refuses to close a connection
        // that still has one.
        sqlite3_finalize(statement);
        sqlite3_close(database);
        if (step == SQLITE_DONE)
            return rows;
    }
    // Marks the test as failed without stopping it; the caller gets an empty list and has to cope
    // with that, as projectFile does.
    ADD_FAILURE() << lastError.toStdString();
    return {};
}

// Holds the background load at a semaphore, so a test can act on the store for as long as it likes
// before the records arrive. The usual course is openWhileLoading, the operations under test,
// releaseLoad, saveAndWait, then checks against the project file rather than the store's memory.
class EditsWhileTheWorkbookLoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        // The loader captures its own shared pointer to the semaphore, so a worker still waiting
        // there does not depend on the fixture's member. It opens a repository of its own from the
        // path it is given instead of using the fixture's.
        store = StoreBuilder(*repository, identity)
                    .loadWorkbook([gate = gate](const QString& libraryPath, const QUuid& projectID) {
                        // The semaphore starts empty and gets one permit per test, from
                        // releaseLoad or from TearDown. That lets one load through; a second load
                        // in the same test would stay blocked here.
                        gate->acquire();
                        return ProjectRepository(ProjectRepository::Location::libraryFile, libraryPath)
                            .loadWorkbook(projectID);
                    })
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .build();
        // A test that needs another project makes it with createProject and replaces this id
        // before it calls openWhileLoading.
        projectID = createProject();
    }

    void TearDown() override
    {
        // A held load must end before the store's pool is joined.
        if (!released)
            gate->release();
        // Destroyed here, after the permit is given, and not left to the members' destructors.
        store.reset();
    }

    // One table "Items": Name "Item i", Code "C i", Note "N i" and a single select "Stage"
    // (empty), 500 records; views "All" (default), "Second" and "Third"; the automations made
    // for that table.
    QUuid createProject(const std::function<QList<Automation>(const SpreadsheetSheet&)>& automations = {})
    {
        // Only the first three columns get record cells. Stage has a header and options but no
        // cells.
        SpreadsheetSheet::CellMap cells;
        const QStringList names { QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Note"),
            QStringLiteral("Stage") };
        for (qsizetype column = 0; column < names.size(); ++column)
            cells.insert(CellAddress(1, column + 1), Cell::fromRawValue(names.at(column)));
        for (int r = 0; r < recordCount; ++r) {
            cells.insert(CellAddress(r + 2, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(r)));
            cells.insert(CellAddress(r + 2, 2), Cell::fromRawValue(QStringLiteral("C %1").arg(r)));
            cells.insert(CellAddress(r + 2, 3), Cell::fromRawValue(QStringLiteral("N %1").arg(r)));
        }
        FieldOptions stage;
        // The options get fresh ids on each call, so nothing about them carries over between two
        // projects of one test.
        stage.select = SelectFieldOptions({ SelectOption(UuidText::createOrdered(), QStringLiteral("Open")),
            SelectOption(UuidText::createOrdered(), QStringLiteral("Shut")) });
        QList<SheetView> views;
        for (const QString& name : { QStringLiteral("All"), QStringLiteral("Second"), QStringLiteral("Third") }) {
            SheetView view = SheetView::makeDefault();
            // Each view gets an id of its own, by which the tests later find it in the shell and
            // in the file.
            view.id = UuidText::createOrdered();
            view.name = name;
            view.isDefault = name == QStringLiteral("All");
            views.append(view);
        }
        // The row count takes in the header: 500 records make 501 rows. The first view, "All", is
        // the active one, so edits made right after opening belong to it.
        SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, recordCount + 1, 4, {},
            { { 4, SheetColumnType::singleSelect } }, {}, {}, { { 4, stage } }, true, views, views.first().id);
        // The callback runs after the sheet is built, since an automation refers to the table's
        // and fields' ids. An empty std::function, the default, gives a project without
        // automations.
        return repository->createProject(Workbook(
            1, QStringLiteral("Load"), { sheet }, 0, automations ? automations(sheet) : QList<Automation>(), {}));
    }

    // Opened, the first row window shown, the whole workbook held back.
    void openWhileLoading()
    {
        // The ids of fields and views are already in the shell at the end of this method, but its
        // record cells are not: the load cannot pass the semaphore until releaseLoad.
        store->openProject(projectID, QStringLiteral("Opened project"));
        // The shell is read off the main thread; the project is open once it is in.
        ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == projectID; }, 30000));
        ASSERT_TRUE(store->isFullWorkbookLoading());
        ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
        // Checked again after the window has come, to show that the rows on screen came from a
        // separate read and not from the whole load having ended.
        ASSERT_TRUE(store->isFullWorkbookLoading());
    }

    // The load is let through; what waited has run and its background writes have ended.
    void releaseLoad()
    {
        // Set before the waits below, so that if one of them times out TearDown does not add a
        // second permit.
        released = true;
        gate->release();
        ASSERT_TRUE(waitUntil(
            [&] { return !store->isFullWorkbookLoading() && store->workbook().activeSheet().recordsLoaded(); }, 30000));
        // What waited runs in line, each bulk edit written before the next operation starts.
        ASSERT_TRUE(waitUntil(
            [&] {
                // A finished load is not enough: operations that waited may still be running or
                // writing. All three conditions must hold in the same check, so a queue that is
                // empty for a moment between two operations does not end the wait while editing is
                // still refused.
                return store->ensureCanEdit() && !storeAreas(*store).localSaveQueue().isDraining()
                    && storeAreas(*store).localSaveQueue().localProjectSaveQueue().isEmpty();
            },
            30000));
    }

    void saveAndWait()
    {
        // The save runs in the background and reports through the callback, so reading the file
        // before it has come could show the state before the save.
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
        EXPECT_FALSE(store->isDirty());
    }

    QString projectFile() const
    {
        // The library file lists the projects, and each project's data is in a database of its
        // own. A relative db_path is taken from the folder of the library file, not from the
        // working directory: "p.db" listed in /tmp/x/library gives /tmp/x/p.db. Without a matching
        // row the result is an empty path.
        const QList<QStringList> rows = readRows(repository->libraryPath(),
            QStringLiteral("SELECT db_path FROM projects WHERE id = ?"), { UuidText::format(projectID) });
        if (rows.isEmpty())
            return {};
        const QString path = rows.first().first();
        return QFileInfo(path).isAbsolute() ? path : QFileInfo(repository->libraryPath()).dir().filePath(path);
    }

    QList<QStringList> fileRows(const QString& sql, const QStringList& bindings = {}) const
    {
        // The path is looked up anew on each call, so every check reads the library file and then
        // the project file.
        return readRows(projectFile(), sql, bindings);
    }

    // The live fields of the table in their order, as name and type.
    QList<QStringList> storedFields() const
    {
        return fileRows(QStringLiteral(
            "SELECT name, field_type FROM fields WHERE deleted_at IS NULL ORDER BY order_index, created_at"));
    }

    // The raw texts of the field, record by record in the table's order (empty for no cell).
    QStringList storedColumn(const QString& fieldName) const
    {
        // The conditions on the cell and the field stand in the join, not in WHERE. A record
        // without such a cell then still yields a row, with NULL, and index i of the result stays
        // record i; in WHERE they would drop the record and shift all that follow.
        QStringList values;
        const QList<QStringList> rows
            = fileRows(QStringLiteral("SELECT c.raw_value FROM records r LEFT JOIN cells c ON "
                                      "c.record_id = r.id AND c.deleted_at IS NULL AND c.field_id = "
                                      "(SELECT id FROM fields WHERE name = ? AND deleted_at IS NULL) "
                                      "WHERE r.deleted_at IS NULL ORDER BY r.order_index"),
                { fieldName });
        for (const QStringList& row : rows)
            values.append(row.first());
        return values;
    }

    // The places where the stored column differs from `expected`, as "index: stored != expected".
    QStringList columnDifferences(const QString& fieldName, const QStringList& expected) const
    {
        // Gives a short list of what is wrong instead of two lists of 500 texts; an empty result
        // means the column matches. If the lengths differ, the part both have is still compared,
        // so a missing record also shows the place where the texts begin to shift. A lost edit of
        // row 10 would read "8: Item 8 != typed".
        const QStringList stored = storedColumn(fieldName);
        QStringList differences;
        if (stored.size() != expected.size())
            differences.append(
                QStringLiteral("%1 records stored, %2 expected").arg(stored.size()).arg(expected.size()));
        for (qsizetype i = 0; i < std::min(stored.size(), expected.size()); ++i) {
            // The two texts are put in by one arg call, so a percent sign and digit inside a
            // stored text is not taken for a placeholder.
            if (stored.at(i) != expected.at(i))
                differences.append(QStringLiteral("%1: %2 != %3").arg(i).arg(stored.at(i), expected.at(i)));
        }
        return differences;
    }

    qsizetype storedCellsHolding(const QString& text) const
    {
        // Matches the whole text in any field of the project: "Item 10" does not count "Item 100".
        // Cells marked as deleted are left out.
        return fileRows(QStringLiteral("SELECT id FROM cells WHERE raw_value = ? AND deleted_at IS NULL"), { text })
            .size();
    }

    // The text of every record cell of column 1 of the loaded rows, by row of the grid.
    static QStringList original(const QString& prefix)
    {
        // The untouched column for a given prefix, to be altered at the places a test edits: with
        // "C " it runs from "C 0" to "C 499", and index i stands for grid row i + 2.
        QStringList values;
        for (int r = 0; r < recordCount; ++r)
            values.append(prefix + QString::number(r));
        return values;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the store and the
    // repository that work on files in it.
    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    // Created without permits: the first acquire blocks until somebody releases.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    bool released = false;
    // Declared after the repository and the identity it is built with, so it is also destroyed
    // before them.
    std::unique_ptr<SpreadsheetStore> store;
    QUuid projectID;
};

TEST_F(EditsWhileTheWorkbookLoads, CellEditsWaitForTheWholeWorkbookAndLandOnceInOrder)
{
    openWhileLoading();

    // A copy from before the edits, for checking that they left the sheet in memory alone.
    const SpreadsheetSheet shell = store->workbook().activeSheet();
    QStringList statuses;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(
        store.get(), &SpreadsheetStore::statusTextChanged, &context, [&] { statuses << store->statusText(); });

    store->editing().setCellValue(QStringLiteral("typed"), ViewCell(2, 1));
    store->editing().paste({ { QStringLiteral("p1") }, { QStringLiteral("p2") } }, ViewCell(3, 1));
    // The selection moves on several times while the operations wait. Each one must act on the
    // cells selected when it was called: rows 6 and 7 of Code are cleared, although row 14 of Name
    // is selected by the end.
    store->selection().selectCell(ViewCell(6, 2), ViewCell(7, 2));
    store->editing().clearSelection();
    store->editing().fill(ViewCell(8, 3), ViewCell(8, 3), ViewRow(10));
    store->selection().selectCell(ViewCell(12, 1), ViewCell(12, 1));
    // The cut and the paste after it depend on each other: the paste into row 14 has to find "Item
    // 10", the text of row 12, which is not in the shell's cells at this point.
    store->editing().cutSelection();
    store->selection().selectCell(ViewCell(14, 1), ViewCell(14, 1));
    // The answer is true although the paste has yet to run.
    EXPECT_TRUE(store->editing().pasteFromClipboard());
    store->editing().pasteValueIntoSelection(ViewCell(16, 2), ViewCell(17, 2), QStringLiteral("same"));

    // Nothing acted on the shell, and nothing claimed to have.
    EXPECT_EQ(store->workbook().activeSheet().cells(), shell.cells());
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(statuses.isEmpty()) << statuses.join(QStringLiteral(", ")).toStdString();

    releaseLoad();
    EXPECT_FALSE(statuses.isEmpty());
    saveAndWait();

    // Index is grid row minus 2: row 2 is typed into, rows 3 and 4 get the pasted pair, row 12 is
    // cut and row 14 receives its text.
    QStringList names = original(QStringLiteral("Item "));
    names[0] = QStringLiteral("typed");
    names[1] = QStringLiteral("p1");
    names[2] = QStringLiteral("p2");
    names[10] = QString();
    names[12] = QStringLiteral("Item 10");
    QStringList codes = original(QStringLiteral("C "));
    codes[4] = QString();
    codes[5] = QString();
    codes[14] = QStringLiteral("same");
    codes[15] = QStringLiteral("same");
    QStringList notes = original(QStringLiteral("N "));
    // The fill copies row 8 ("N 6") down to row 10, so rows 9 and 10 change and the source row
    // keeps its text.
    notes[7] = QStringLiteral("N 6");
    notes[8] = QStringLiteral("N 6");
    EXPECT_EQ(columnDifferences(QStringLiteral("Name"), names), QStringList());
    EXPECT_EQ(columnDifferences(QStringLiteral("Code"), codes), QStringList());
    EXPECT_EQ(columnDifferences(QStringLiteral("Note"), notes), QStringList());
    // Written once: no second copy of a pasted text, no record more.
    EXPECT_EQ(storedCellsHolding(QStringLiteral("p2")), 1);
    // The text moved from record 10 to record 12. Two cells would mean the cut did not clear its
    // source, none that the paste was lost.
    EXPECT_EQ(storedCellsHolding(QStringLiteral("Item 10")), 1);
    EXPECT_EQ(fileRows(QStringLiteral("SELECT id FROM records WHERE deleted_at IS NULL")).size(), recordCount);
}

TEST_F(EditsWhileTheWorkbookLoads, RowAndColumnChangesWaitForTheWholeWorkbookAndLandOnceInOrder)
{
    openWhileLoading();
    // The expected result depends on the order. With the column deleted first, column 3 is Note;
    // had Extra already been inserted at 2, column 3 would be Code and Note would stay.
    store->structure().moveRows(TableRow(20), TableRow(22));
    store->structure().deleteRows({ TableRow(30), TableRow(31) });
    store->structure().deleteColumn(3);
    // The new column's number is answered at once, while the check below still finds the four old
    // fields: the insertion itself is waiting.
    EXPECT_EQ(store->structure().insertRowsOrColumns(2, QStringLiteral("Extra"), SheetColumnType::text), 2);
    store->editing().setCellValue(QStringLiteral("typed"), ViewCell(10, 1));
    EXPECT_EQ(store->workbook().activeSheet().fieldIDs().size(), 4);
    EXPECT_FALSE(store->isDirty());

    releaseLoad();
    saveAndWait();

    QStringList names = original(QStringLiteral("Item "));
    // Row 20 is record 18 and goes to row 22, index 20; records 19 and 20 each move up one place.
    // Rows 30 and 31 are indexes 28 and 29, which the move does not touch. Row 10 lies above both
    // changes, so the typed text is at index 8.
    names.move(18, 20);
    names.remove(28, 2);
    names[8] = QStringLiteral("typed");
    EXPECT_EQ(columnDifferences(QStringLiteral("Name"), names), QStringList());
    EXPECT_EQ(storedFields(),
        (QList<QStringList> { { QStringLiteral("Name"), QStringLiteral("text") },
            { QStringLiteral("Extra"), QStringLiteral("text") }, { QStringLiteral("Code"), QStringLiteral("text") },
            { QStringLiteral("Stage"), QStringLiteral("singleSelect") } }));
    // The cells of the deleted Note column must be gone too, not just its field.
    EXPECT_EQ(storedCellsHolding(QStringLiteral("N 5")), 0);
    EXPECT_EQ(storedCellsHolding(QStringLiteral("typed")), 1);
}

TEST_F(EditsWhileTheWorkbookLoads, ViewChangesWaitForTheWholeWorkbookAndLandOnceInOrder)
{
    openWhileLoading();
    // The shell already has the fields and views with the ids stored in the file, so they can be
    // noted here and looked for in the saved JSON later.
    const SpreadsheetSheet shell = store->workbook().activeSheet();
    const QUuid all = shell.views().at(0).id;
    const QUuid second = shell.views().at(1).id;
    const QUuid third = shell.views().at(2).id;
    const QUuid codeField = shell.fieldIDs().at(1);
    const QUuid noteField = shell.fieldIDs().at(2);
    const QUuid stageField = shell.fieldIDs().at(3);

    // These five edits belong to "All", the view active on opening. Sorting uses Code, hiding uses
    // Note, and moving column 1 to place 2 leaves Code first in the order.
    store->views().sortByColumn(2, ViewSortDirection::descending);
    store->views().resizeColumn(1, 240);
    store->views().toggleColumnVisibility(3);
    store->views().addFilter(1);
    store->views().moveColumnInActiveView(1, 2);
    // Showing another view waits in line, so each edit keeps the view it was made on.
    store->views().selectView(second);
    // Belongs to "Second": the width 300 must end up in that view and not in "All".
    store->views().resizeColumn(2, 300);
    store->views().renameView(second, QStringLiteral("Renamed"));
    store->views().deleteView(third);
    store->views().changeColumnType(SheetColumnType::number, 2);
    store->kanban().addStatusFieldAndCreateKanbanView();
    // Acts on the kanban view that the line before asks for and that does not exist yet. It names
    // Stage instead of the new Status field, so the stored options show whether it reached that
    // view after its creation.
    store->kanban().setKanbanGroupField(stageField);
    store->calendar().addDateFieldAndCreateCalendarView();
    store->views().createView(SheetViewType::grid);
    EXPECT_EQ(store->workbook().activeSheet().views(), shell.views());
    EXPECT_EQ(store->workbook().activeSheet().fieldIDs(), shell.fieldIDs());
    EXPECT_FALSE(store->isDirty());

    releaseLoad();
    saveAndWait();

    EXPECT_EQ(storedFields(),
        (QList<QStringList> { { QStringLiteral("Name"), QStringLiteral("text") },
            { QStringLiteral("Code"), QStringLiteral("number") }, { QStringLiteral("Note"), QStringLiteral("text") },
            { QStringLiteral("Stage"), QStringLiteral("singleSelect") },
            { QStringLiteral("Status"), QStringLiteral("singleSelect") },
            { QStringLiteral("Date"), QStringLiteral("date") } }));
    // The columns are read by position below: 0 id, 1 name, 2 type, 3 sorts, 4 hidden fields, 5
    // widths, 6 filters, 7 field order, 8 options.
    const QList<QStringList> views = fileRows(QStringLiteral("SELECT id, name, view_type, sorts_json, "
                                                             "hidden_field_ids_json, field_widths_json, "
                                                             "filters_json, field_order_json, options_json FROM "
                                                             "table_views WHERE deleted_at IS NULL ORDER BY "
                                                             "order_index, created_at"));
    QStringList names;
    for (const QStringList& view : views)
        names.append(view.at(1));
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("All"), QStringLiteral("Renamed"), QStringLiteral("Kanban view"),
            QStringLiteral("Calendar view"), QStringLiteral("Grid view") }));
    // Three views less the deleted one plus three new ones. It stops the test on a mismatch
    // because the lines below index into the list.
    ASSERT_EQ(views.size(), 5);
    const QStringList& stored = views.at(0);
    EXPECT_EQ(stored.at(0), UuidText::format(all));
    EXPECT_TRUE(stored.at(3).contains(UuidText::format(codeField))) << stored.at(3).toStdString();
    EXPECT_TRUE(stored.at(3).contains(QStringLiteral("desc"))) << stored.at(3).toStdString();
    EXPECT_TRUE(stored.at(4).contains(UuidText::format(noteField))) << stored.at(4).toStdString();
    EXPECT_TRUE(stored.at(5).contains(QStringLiteral("\"width\":240"))) << stored.at(5).toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(stored.at(6).toUtf8()).array().size(), 1) << stored.at(6).toStdString();
    EXPECT_TRUE(stored.at(7).startsWith(QStringLiteral("[\"") + UuidText::format(codeField)))
        << stored.at(7).toStdString();
    // The edits on either side of the switch must not mix: the width set after it is missing from
    // "All", and the sort set before it is missing from "Renamed".
    EXPECT_FALSE(stored.at(5).contains(QStringLiteral("\"width\":300"))) << stored.at(5).toStdString();
    EXPECT_TRUE(views.at(1).at(5).contains(QStringLiteral("\"width\":300"))) << views.at(1).at(5).toStdString();
    EXPECT_FALSE(views.at(1).at(3).contains(UuidText::format(codeField))) << views.at(1).at(3).toStdString();
    EXPECT_EQ(views.at(2).at(2), QStringLiteral("kanban"));
    EXPECT_TRUE(views.at(2).at(8).contains(UuidText::format(stageField))) << views.at(2).at(8).toStdString();
    EXPECT_EQ(views.at(3).at(2), QStringLiteral("calendar"));
    // The view made last is the one shown.
    EXPECT_EQ(store->workbook().activeSheet().activeView().name, QStringLiteral("Grid view"));
}

TEST_F(EditsWhileTheWorkbookLoads, WritesThatAnswerFromTheRecordsAreRefusedWithTheReason)
{
    // Creating a record has to return its id at once, so unlike the edits in the other tests it
    // cannot be put off until the load ends.
    openWhileLoading();
    const QUuid nameField = store->workbook().activeSheet().fieldIDs().first();
    RecordFormValues values;
    values.texts.insert(nameField, QStringLiteral("From the form"));

    const RecordWriteResult written = store->records().createRecord(values, QStringLiteral("Added record"));
    EXPECT_FALSE(written.recordID);
    EXPECT_EQ(store->statusText(), QStringLiteral("Wait until the project has opened"));
    // Puts another text in place first, so the check after the next call proves that ensureCanEdit
    // sets the message itself and that it is not left over from createRecord.
    store->setStatusText(QStringLiteral("Opened project"));
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), QStringLiteral("Wait until the project has opened"));

    releaseLoad();
    EXPECT_TRUE(store->ensureCanEdit());
    saveAndWait();
    // Refused means dropped: the record must not turn up later, when the operations that waited
    // have run.
    EXPECT_EQ(storedCellsHolding(QStringLiteral("From the form")), 0);
    EXPECT_EQ(fileRows(QStringLiteral("SELECT id FROM records WHERE deleted_at IS NULL")).size(), recordCount);
}

TEST_F(EditsWhileTheWorkbookLoads, AnAutosaveThatComesDueWhileItLoadsSavesOnceTheWorkbookIsIn)
{
    // Replaces the long waits set in SetUp, and does so before anything is marked dirty, so the
    // autosave armed below uses the short delays.
    storeAreas(*store).autosaveScheduler().setDelays(
        std::chrono::milliseconds(30), std::chrono::milliseconds(30), std::chrono::milliseconds(30));
    openWhileLoading();
    const QUuid second = store->workbook().activeSheet().views().at(1).id;
    // The view bar's choice of view is kept for the save; a change that marks the project
    // dirty meanwhile arms the autosave.
    store->views().selectView(second);
    // Set directly, because changes made through the store's own methods wait for the load and
    // leave the project clean until then.
    storeContext(*store).setIsDirty(true);
    // Several times the 30 ms delay, so the autosave has come due by now. It must neither save the
    // shell nor give up: the project stays dirty and the task stays in place.
    runEventLoop(200);
    ASSERT_TRUE(store->isFullWorkbookLoading());
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());

    releaseLoad();
    // No save is requested here, so the project can only become clean through the autosave.
    ASSERT_TRUE(waitUntil([&] { return !store->isDirty(); }, 30000));
    const QList<QStringList> table = fileRows(QStringLiteral("SELECT active_view_id FROM app_tables"));
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table.first().first(), UuidText::format(second));
    // The save must also leave the records whole, though the shell it was armed on held none of
    // them.
    EXPECT_EQ(storedColumn(QStringLiteral("Name")), original(QStringLiteral("Item ")));
}

TEST_F(EditsWhileTheWorkbookLoads, AStepTestWhileItLoadsRunsOnARecordOfTheLoadedRows)
{
    AutomationAction notify = StoreAutomationEditing::blankStep();
    notify.kind = AutomationActionKind::showNotification;
    notify.isSelected = true;
    Automation automation;
    automation.id = UuidText::createOrdered();
    automation.name = QStringLiteral("Tell");
    // Replaces the project from SetUp. The callback writes to the local step and automation, whose
    // ids are used again when the test is started.
    projectID = createProject([&](const SpreadsheetSheet& sheet) {
        // The token needs the id of the Name field, which exists once the sheet is built. The
        // template is filled in before the step is copied into the automation below; a later
        // change would not reach those copies.
        notify.valueTemplate = QStringLiteral("Notify ") + AutomationTemplateRenderer::fieldToken(*sheet.fieldID(1));
        automation.trigger.kind = AutomationTriggerKind::recordCreated;
        automation.trigger.tableID = sheet.id();
        automation.trigger.isSelected = true;
        automation.actions = { notify };
        automation.action = notify;
        return QList<Automation> { automation };
    });
    // An environment variable holds for the whole process, so it is removed once the report is in
    // and does not reach other tests.
    qputenv(StoreActionTests::notificationsMockVariable, "1");
    openWhileLoading();

    // The records are only in the file and in the rows shown: the test takes its sample from
    // those.
    std::optional<AutomationActionTestReport> report;
    store->actionTests().testAutomationAction(
        automation.id, notify.id, std::nullopt, std::nullopt, [&](AutomationActionTestReport done) { report = done; });
    ASSERT_TRUE(waitUntil([&] { return report.has_value(); }, 30000));
    qunsetenv(StoreActionTests::notificationsMockVariable);
    EXPECT_EQ(report->status, AutomationActionTestStatus::succeeded) << report->message.toStdString();
    // The sample is the first record, and its name replaces the token in the template: "Notify "
    // plus "Item 0".
    EXPECT_EQ(report->recordName, QStringLiteral("Item 0"));
    ASSERT_EQ(report->steps.size(), 1);
    EXPECT_EQ(report->steps.constFirst().output, QStringLiteral("Notify Item 0"));
    // A dry run: the shell shown is left as it was.
    EXPECT_TRUE(store->isFullWorkbookLoading());
    // The load is still held at this point. releaseLoad is not called in this test, so TearDown
    // gives the permit that lets it end.
    EXPECT_TRUE(store->workbook().activeSheet().recordIDs().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
