// Every grid operation in a sorted or filtered view of a library project reaches the record the
// row shows, while the grid shows the rows read from the project file: typing, the expanded
// editor, clear, paste, fill, copy, row deletes and moves, and a new record typed under a
// filter. Driven through the shown grid; the project file is read with plain SQLite afterwards.
#include "GridKeysFixture.h"

#include "Grid/CellEditorField.h"
#include "Grid/CellExpansionEditorView.h"
#include "Grid/CellExpansionTextView.h"
#include "Grid/GridHitRegions.h"
#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"

#include <sqlite3.h>

#include <QMap>

namespace zavovoz::testing {
namespace {

// The fixture's own field names (notes among them) are other columns of its tables.
constexpr qint64 titleColumn = 1;
constexpr qint64 statusColumn = 2;
constexpr qint64 notesColumn = 3;

// A record's texts as the project file holds them.
struct FileRecord {
    QString title;
    QString status;
    QString notes;
    friend bool operator==(const FileRecord&, const FileRecord&) = default;
};

void PrintTo(const FileRecord& record, std::ostream* out)
{
    *out << '{' << record.title.toStdString() << '|' << record.status.toStdString() << '|' << record.notes.toStdString()
         << '}';
}

class GridViewOrderEditsTest : public GridKeysFixture {
protected:
    // Tasks: Title, Status and Notes with a header row; a default view, one sorted by Title and
    // one that shows the records whose Status is Done.
    QUuid createTasks(const QList<QStringList>& records, ViewSortDirection direction = ViewSortDirection::ascending)
    {
        SpreadsheetSheet::CellMap cells;
        const QStringList names { QStringLiteral("Title"), QStringLiteral("Status"), QStringLiteral("Notes") };
        for (qsizetype field = 0; field < names.size(); ++field)
            cells.insert(CellAddress(1, field + 1), Cell::fromRawValue(names.at(field)));
        for (qsizetype record = 0; record < records.size(); ++record) {
            for (qsizetype field = 0; field < records.at(record).size(); ++field) {
                if (!records.at(record).at(field).isEmpty())
                    cells.insert(CellAddress(record + 2, field + 1), Cell::fromRawValue(records.at(record).at(field)));
            }
        }
        const SheetView all = SheetView::makeDefault();
        SheetView sorted = all;
        sorted.id = sortedViewID;
        sorted.name = QStringLiteral("By title");
        sorted.isDefault = false;
        sorted.sorts = { ViewSortRule { QUuid::createUuid(), titleColumn, direction } };
        SheetView done = all;
        done.id = doneViewID;
        done.name = QStringLiteral("Done");
        done.isDefault = false;
        done.filters = { ViewFilterRule(QUuid::createUuid(), statusColumn, ViewFilterOperation::equals, "Done") };
        const SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("Tasks"), cells, records.size() + 1, 3, {}, {},
            {}, {}, {}, true, { all, sorted, done }, all.id);
        return repository->createProject(Workbook(1, QStringLiteral("Tasks project"), { table }, 0, {}, {}));
    }

    // The project opened and shown in the view, with the rows read from its file on screen.
    void showTasks(const QList<QStringList>& records, const QUuid& viewID)
    {
        projectID = createTasks(records);
        openProject(projectID);
        showGrid();
        grid().setConfirmationPresenter(presenter);
        showView(viewID);
    }
    void showView(const QUuid& viewID)
    {
        store->views().selectView(viewID);
        waitForPage();
    }
    // The grid shows the page read for the active view (not the table's own rows).
    void waitForPage()
    {
        ASSERT_TRUE(waitFor([&] {
            const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
            return page && page->tableID == store->workbook().activeSheet().id();
        }));
        settle();
        grid().setFocus();
    }

    // What the grid shows in a display cell.
    QString shown(qint64 displayRow, qint64 column)
    {
        const CellAddress cell = grid().displayGeometry(grid().renderSnapshot()).actualPosition(displayRow, column);
        return store->gridData().displayValue(ViewCell(cell.row, cell.column));
    }
    CellAddress gridCell(qint64 displayRow, qint64 column)
    {
        return grid().displayGeometry(grid().renderSnapshot()).actualPosition(displayRow, column);
    }
    void selectShown(qint64 top, qint64 left, qint64 bottom, qint64 right)
    {
        click(cellCentre(top, left));
        if (bottom != top || right != left)
            click(cellCentre(bottom, right), Qt::ShiftModifier);
    }
    // The table edit engine has written the last bulk edit into the workbook.
    void waitForEngine()
    {
        EXPECT_TRUE(waitFor([&] { return !store->gridSession().bulkTableEditState().has_value(); }, 30000));
        settle();
    }
    // Selects the cell and types over it: the first key opens the editor with that key.
    void typeInto(qint64 displayRow, qint64 column, const QString& text)
    {
        click(cellCentre(displayRow, column));
        QTest::keyClicks(&grid(), text.left(1));
        settle();
        ASSERT_TRUE(grid().editors().editor());
        QTest::keyClicks(grid().editors().editor(), text.mid(1));
        QTest::keyClick(grid().editors().editor(), Qt::Key_Return);
        settle();
    }

    // The file's live records that hold a value, in the table's order, read after a save.
    QList<FileRecord> fileRecords()
    {
        const QString path = savedProjectFile(projectID);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const char* sql = "SELECT r.id, f.name, c.raw_value FROM records r "
                          "JOIN cells c ON c.record_id = r.id AND c.deleted_at IS NULL "
                          "JOIN fields f ON f.id = c.field_id AND f.deleted_at IS NULL "
                          "WHERE r.deleted_at IS NULL AND c.raw_value IS NOT NULL AND c.raw_value <> '' "
                          "ORDER BY r.order_index, r.id";
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        QList<QString> order;
        QMap<QString, FileRecord> byID;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            const QString field = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
            if (!byID.contains(id))
                order.append(id);
            FileRecord& record = byID[id];
            if (field == QStringLiteral("Title"))
                record.title = value;
            else if (field == QStringLiteral("Status"))
                record.status = value;
            else if (field == QStringLiteral("Notes"))
                record.notes = value;
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        QList<FileRecord> records;
        for (const QString& id : std::as_const(order))
            records.append(byID.value(id));
        return records;
    }

    const QUuid sortedViewID = QUuid::createUuid();
    const QUuid doneViewID = QUuid::createUuid();
    QUuid projectID;
    // Alpha, Charlie, Bravo in the table; Alpha, Bravo, Charlie sorted by title.
    const QList<QStringList> abc { { "Alpha", "Done", "a" }, { "Charlie", "Open", "c" }, { "Bravo", "Done", "b" } };
};

TEST_F(GridViewOrderEditsTest, TypingIntoASortedRowChangesTheRecordItShows)
{
    showTasks(abc, sortedViewID);
    ASSERT_EQ(shown(2, titleColumn), QStringLiteral("Bravo"));
    typeInto(2, titleColumn, QStringLiteral("Bravo two"));
    EXPECT_EQ(shown(2, titleColumn), QStringLiteral("Bravo two"));
    EXPECT_EQ(shown(3, titleColumn), QStringLiteral("Charlie"));

    // Another field of another shown row.
    typeInto(3, notesColumn, QStringLiteral("charlie notes"));
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> {
            { "Alpha", "Done", "a" }, { "Charlie", "Open", "charlie notes" }, { "Bravo two", "Done", "b" } }));
}

TEST_F(GridViewOrderEditsTest, TheFormulaBarShowsTheTextOfTheRecordASortedRowShows)
{
    showTasks(abc, sortedViewID);
    // Bravo, the table's third record, is shown second; the table's second row is Charlie.
    for (const auto& [displayRow, title] : { std::pair { 2, "Bravo" }, std::pair { 3, "Charlie" } }) {
        click(cellCentre(displayRow, titleColumn));
        EXPECT_EQ(store->gridSession().formulaText(), QString::fromUtf8(title));
    }
}

TEST_F(GridViewOrderEditsTest, TheExpandedEditorWritesTheRecordItWasOpenedOn)
{
    showTasks(abc, sortedViewID);
    click(cellCentre(2, notesColumn));
    // The regions hold the geometry and the facts by reference: both must outlive them.
    const GridDisplayGeometry geometry = grid().displayGeometry(grid().renderSnapshot());
    const GridCellFacts facts = GridCellFacts::fromStore(store->gridData());
    const GridHitRegions regions(geometry, facts);
    const std::optional<QRectF> control = regions.expandControlRect();
    ASSERT_TRUE(control);
    click(control->center());
    auto* editor
        = grid().popovers().popover() ? grid().popovers().popover()->findChild<CellExpansionEditorView*>() : nullptr;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("b"));
    QTest::keyClick(editor->textView(), Qt::Key_End);
    QTest::keyClicks(editor->textView(), QStringLiteral(", expanded"));
    // A click on another cell closes it and writes the draft.
    click(cellCentre(1, titleColumn));
    EXPECT_EQ(shown(2, notesColumn), QStringLiteral("b, expanded"));
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> {
            { "Alpha", "Done", "a" }, { "Charlie", "Open", "c" }, { "Bravo", "Done", "b, expanded" } }));
}

TEST_F(GridViewOrderEditsTest, ClearPasteAndCopyInASortedViewReachTheRecordsShown)
{
    showTasks(abc, sortedViewID);
    // One cell, then two (the engine's road).
    selectShown(2, notesColumn, 2, notesColumn);
    key(Qt::Key_Backspace);
    selectShown(2, statusColumn, 3, statusColumn);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(waitFor([&] { return shown(3, statusColumn).isEmpty(); }));
    waitForEngine();
    EXPECT_EQ(shown(1, statusColumn), QStringLiteral("Done"));

    // Two pasted rows over the first two shown.
    clipboard->copyElsewhere(QStringLiteral("Ann\tNew\nBea\tNew"));
    selectShown(1, titleColumn, 1, titleColumn);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return shown(2, titleColumn) == QStringLiteral("Bea"); }));
    EXPECT_EQ(shown(1, titleColumn), QStringLiteral("Ann"));
    waitForEngine();

    // One value over a range of shown cells.
    clipboard->copyElsewhere(QStringLiteral("x"));
    selectShown(2, notesColumn, 3, notesColumn);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return shown(3, notesColumn) == QStringLiteral("x"); }));
    waitForEngine();

    // The copy takes the texts in the order shown.
    selectShown(1, titleColumn, 3, titleColumn);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text, QStringLiteral("Ann\nBea\nCharlie"));

    EXPECT_EQ(
        fileRecords(), (QList<FileRecord> { { "Ann", "New", "a" }, { "Charlie", "", "x" }, { "Bea", "New", "x" } }));
}

TEST_F(GridViewOrderEditsTest, FillingDownASortedViewFillsTheRecordsShown)
{
    showTasks(abc, sortedViewID);
    // Bravo's notes down over Charlie, the row shown below it.
    click(cellCentre(2, notesColumn));
    press(fillHandle(2, notesColumn));
    dragTo(cellCentre(3, notesColumn));
    release(cellCentre(3, notesColumn));
    EXPECT_TRUE(waitFor([&] { return shown(3, notesColumn) == QStringLiteral("b"); }));
    waitForEngine();
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> { { "Alpha", "Done", "a" }, { "Charlie", "Open", "b" }, { "Bravo", "Done", "b" } }));
}

TEST_F(GridViewOrderEditsTest, DeletingASortedRowDeletesTheRecordItShows)
{
    showTasks(abc, sortedViewID);
    const GridMenu menu = grid().contextMenu(rowNumber(2));
    settle();
    const GridMenuItem* remove = menu.item(QStringLiteral("Delete Row"));
    ASSERT_NE(remove, nullptr);
    grid().performMenuItem(*remove);
    settle();
    EXPECT_EQ(fileRecords(), (QList<FileRecord> { { "Alpha", "Done", "a" }, { "Charlie", "Open", "c" } }));
}

TEST_F(GridViewOrderEditsTest, ARowOfAnUnsortedPageMovesAsShownAndASortedViewRefuses)
{
    showTasks(abc, sortedViewID);
    press(rowNumber(1));
    dragTo(rowNumber(3));
    release(rowNumber(3));
    EXPECT_EQ(store->statusText(), QStringLiteral("Clear filters and sorts before moving rows"));

    showView(store->workbook().activeSheet().views().first().id);
    ASSERT_EQ(shown(1, titleColumn), QStringLiteral("Alpha"));
    press(rowNumber(1));
    dragTo(rowNumber(3));
    release(rowNumber(3));
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> { { "Charlie", "Open", "c" }, { "Bravo", "Done", "b" }, { "Alpha", "Done", "a" } }));
}

TEST_F(GridViewOrderEditsTest, TypingIntoTheSpareRowOfAFilteredViewAddsARecordThatMatchesTheFilter)
{
    showTasks(abc, doneViewID);
    ASSERT_EQ(shown(1, titleColumn), QStringLiteral("Alpha"));
    ASSERT_EQ(shown(2, titleColumn), QStringLiteral("Bravo"));
    ASSERT_EQ(shown(3, titleColumn), QString());
    typeInto(3, titleColumn, QStringLiteral("Echo"));
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> {
            { "Alpha", "Done", "a" }, { "Charlie", "Open", "c" }, { "Bravo", "Done", "b" }, { "Echo", "Done", "" } }));
    // The grid shows the new record once the page is read again.
    EXPECT_TRUE(waitFor([&] { return shown(3, titleColumn) == QStringLiteral("Echo"); }));

    // Typing into a filtered row changes that record, and deleting it deletes it.
    typeInto(2, notesColumn, QStringLiteral("bravo notes"));
    const GridMenu menu = grid().contextMenu(rowNumber(1));
    settle();
    ASSERT_NE(menu.item(QStringLiteral("Delete Row")), nullptr);
    grid().performMenuItem(*menu.item(QStringLiteral("Delete Row")));
    settle();
    EXPECT_EQ(fileRecords(),
        (QList<FileRecord> { { "Charlie", "Open", "c" }, { "Bravo", "Done", "bravo notes" }, { "Echo", "Done", "" } }));
}

// A library project of 500 records opened from its file the way the application opens one.
TEST_F(GridViewOrderEditsTest, ALibraryProjectOf500RecordsTakesEditsInItsSortedAndFilteredViews)
{
    QList<QStringList> records;
    for (int record = 0; record < 500; ++record)
        records.append({ QStringLiteral("Task %1").arg(record + 1, 3, 10, QLatin1Char('0')),
            record % 5 == 0 ? QStringLiteral("Done") : QStringLiteral("Open"), QString() });
    // The sorted view runs from the last task to the first.
    projectID = createTasks(records, ViewSortDirection::descending);
    openProject(projectID);
    showGrid();
    grid().setConfirmationPresenter(presenter);
    showView(sortedViewID);
    ASSERT_EQ(shown(1, titleColumn), QStringLiteral("Task 500"));

    typeInto(1, notesColumn, QStringLiteral("typed"));
    clipboard->copyElsewhere(QStringLiteral("p1\np2"));
    selectShown(2, notesColumn, 2, notesColumn);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return shown(3, notesColumn) == QStringLiteral("p2"); }));
    waitForEngine();
    const GridMenu sortedMenu = grid().contextMenu(rowNumber(4));
    settle();
    grid().performMenuItem(*sortedMenu.item(QStringLiteral("Delete Row")));
    settle();

    showView(doneViewID);
    // Tasks 001, 006, 011, ... are done.
    ASSERT_EQ(shown(1, titleColumn), QStringLiteral("Task 001"));
    ASSERT_EQ(shown(2, titleColumn), QStringLiteral("Task 006"));
    typeInto(2, notesColumn, QStringLiteral("done typed"));
    clipboard->copyElsewhere(QStringLiteral("q1\nq2"));
    selectShown(3, notesColumn, 3, notesColumn);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return shown(4, notesColumn) == QStringLiteral("q2"); }));
    waitForEngine();
    const GridMenu filteredMenu = grid().contextMenu(rowNumber(1));
    settle();
    grid().performMenuItem(*filteredMenu.item(QStringLiteral("Delete Row")));
    settle();

    const QList<FileRecord> file = fileRecords();
    QMap<QString, FileRecord> byTitle;
    for (const FileRecord& record : file)
        byTitle.insert(record.title, record);
    EXPECT_EQ(file.size(), 498);
    EXPECT_EQ(byTitle.value("Task 500").notes, QStringLiteral("typed"));
    EXPECT_EQ(byTitle.value("Task 499").notes, QStringLiteral("p1"));
    EXPECT_EQ(byTitle.value("Task 498").notes, QStringLiteral("p2"));
    EXPECT_FALSE(byTitle.contains("Task 497"));
    EXPECT_FALSE(byTitle.contains("Task 001"));
    EXPECT_EQ(byTitle.value("Task 006").notes, QStringLiteral("done typed"));
    EXPECT_EQ(byTitle.value("Task 011").notes, QStringLiteral("q1"));
    EXPECT_EQ(byTitle.value("Task 016").notes, QStringLiteral("q2"));
    // Nothing else was written: the first records of the table's own order keep their texts.
    EXPECT_EQ(byTitle.value("Task 002").notes, QString());
    EXPECT_EQ(byTitle.value("Task 003").notes, QString());
    EXPECT_EQ(byTitle.value("Task 004").notes, QString());
    qsizetype withNotes = 0;
    for (const FileRecord& record : file)
        withNotes += record.notes.isEmpty() ? 0 : 1;
    EXPECT_EQ(withNotes, 6);
}

} // namespace
} // namespace zavovoz::testing
