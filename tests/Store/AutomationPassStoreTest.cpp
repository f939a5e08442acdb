// Automations that run after edits in an open project: the pass writes through the store, the
// project file gets the automation's cells, and undo takes back the automation's step and then
// the edit, each as its own step.
#include "EventLoopWait.h"
#include "StoreFixture.h"
#include "TestSupport/LogCapture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/AutomationRuns/AutomationPassApplier.h"
#include "Store/Context/RowWindows.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/ViewOrderCases.h"

namespace zavovoz::testing {
namespace {

class AutomationsAfterEdits : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    // Tasks: Name, Status, Note; Ada and Bob. The automation watches Name and writes Status.
    // With `moreRecords`, that many further records named "Task N", each with a Status.
    QUuid createProject(std::optional<qint64> watchedColumn, qint64 moreRecords = 0, const ViewCase* view = nullptr)
    {
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text },
                { QStringLiteral("Note"), SheetColumnType::text } });
        tasks.ensureStableIdentifiers();
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("new")));
        tasks.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bob")));
        for (qint64 row = 4; row < 4 + moreRecords; ++row) {
            tasks.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Task %1").arg(row)));
            tasks.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("open")));
        }
        tasks.setRowCountHint(std::max<qint64>(tasks.rowCountHint(), 4 + moreRecords));
        tasks.ensureStableIdentifiers();
        tableID = tasks.id();
        if (view) {
            SheetView& shown = *tasks.mutableActiveView();
            shown.filters = view->filters;
            shown.sorts = view->sorts;
        }

        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.isSelected = true;
        step.targetFieldID = tasks.fieldID(2);
        step.valueTemplate = QStringLiteral("renamed to ") + AutomationTemplateRenderer::fieldToken(*tasks.fieldID(1));
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("Mark renames");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = tasks.id();
        automation.trigger.isSelected = true;
        if (watchedColumn)
            automation.trigger.watchedFieldIDs = QList<QUuid> { *tasks.fieldID(*watchedColumn) };
        automation.actions = { step };
        automation.action = step;
        return repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { automation }, {}));
    }

    QString cellText(qint64 row, qint64 column) const { return store->workbook().activeSheet().rawValue(row, column); }

    // A paste of `records` names into Name, run until the last record's rename is saved and
    // its history written.
    void pasteNamesAndSettle(qint64 records)
    {
        QList<QStringList> names;
        for (qint64 record = 0; record < records; ++record)
            names.append({ QStringLiteral("pasted %1").arg(record) });
        store->editing().paste(names, ViewCell(2, 1));
        const AutomationRunHistoryWriter* writer = StoreContextAccess::automationRunHistoryWriter(*store);
        ASSERT_TRUE(waitUntil(
            [&] {
                return cellText(records + 1, 2) == QStringLiteral("renamed to pasted %1").arg(records - 1) && settled()
                    && !store->isDirty() && !(writer && writer->isWriting());
            },
            60000));
    }

    // Rows of the project's run history, the largest rowid and the rows of the last rename.
    QStringList historyCounts(const QUuid& projectID, qint64 records) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(projectID).dbPath);
        QStringList counts;
        database.connection().query("SELECT COUNT(*), MAX(rowid), SUM(new_raw_value = ?) FROM automation_runs",
            { SqlValue(QStringLiteral("renamed to pasted %1").arg(records - 1)) }, [&](const SqliteRow& row) {
                for (int column = 0; column < 3; ++column)
                    counts.append(QString::number(row.integer(column)));
            });
        return counts;
    }

    QUuid tableID;
};

TEST_F(AutomationsAfterEdits, EditOfAWatchedFieldRunsTheAutomationAndUndoTakesBothBackInTurn)
{
    const QUuid projectID = createProject(1);
    openLoaded(projectID);

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil([&] { return cellText(2, 2) == QStringLiteral("renamed to Ann"); }, 30000));

    ASSERT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(store->undoStack().last().actionName, QString::fromLatin1(AutomationPassApplier::undoActionName));
    save();
    const Workbook saved = reopenedProject(projectID);
    EXPECT_EQ(saved.sheets().at(0).rawValue(2, 2), QStringLiteral("renamed to Ann"));

    // Copies: the stack changes under the replay.
    const SheetCommand automationStep = store->undoStack().last();
    ASSERT_TRUE(storeAreas(*store).undoHistory().undo(automationStep));
    EXPECT_EQ(cellText(2, 2), QStringLiteral("new"));
    EXPECT_EQ(cellText(2, 1), QStringLiteral("Ann"));
    const SheetCommand editStep = store->undoStack().last();
    ASSERT_TRUE(storeAreas(*store).undoHistory().undo(editStep));
    EXPECT_EQ(cellText(2, 1), QStringLiteral("Ada"));
    EXPECT_EQ(cellText(2, 2), QStringLiteral("new"));
}

TEST_F(AutomationsAfterEdits, AnEditOfOneCellRunsItsAutomationsAtOnceAndSaysSo)
{
    openLoaded(createProject(1));
    QStringList statusTexts;
    QObject::connect(store.get(), &SpreadsheetStore::statusTextChanged, store.get(),
        [&] { statusTexts.append(store->statusText()); });

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));

    // Within the edit's own call, before the event loop has had a turn.
    EXPECT_EQ(cellText(2, 2), QStringLiteral("renamed to Ann"));
    EXPECT_EQ(statusTexts, QStringList({ QStringLiteral("Edited A2"), QStringLiteral("Ran automation") }));
    ASSERT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(store->undoStack().last().actionName, QString::fromLatin1(AutomationPassApplier::undoActionName));
}

TEST_F(AutomationsAfterEdits, EditOfAnotherFieldRunsNothing)
{
    openLoaded(createProject(1));

    store->editing().setCellValue(QStringLiteral("call back"), ViewCell(3, 3));
    // A later edit of the watched field proves the pass for the first one had its turn.
    store->editing().setCellValue(QStringLiteral("Bea"), ViewCell(3, 1));
    ASSERT_TRUE(waitUntil([&] { return cellText(3, 2) == QStringLiteral("renamed to Bea"); }, 30000));

    EXPECT_EQ(store->undoStack().size(), 3);
    EXPECT_EQ(cellText(2, 2), QStringLiteral("new"));
}

TEST_F(AutomationsAfterEdits, APasteOfManyRecordsIsAppliedAChunkAtATimeAndEachCellIsSavedOnce)
{
    constexpr qint64 records = 1100;
    const QUuid projectID = createProject(1, records - 2);
    openLoaded(projectID);
    const qsizetype editSteps = store->undoStack().size();
    QList<QStringList> names;
    for (qint64 record = 0; record < records; ++record)
        names.append({ QStringLiteral("pasted %1").arg(record) });
    LogCapture saves("Autosave");

    store->editing().paste(names, ViewCell(2, 1));
    const qint64 lastRow = records + 1;
    ASSERT_TRUE(waitUntil(
        [&] {
            return cellText(lastRow, 2) == QStringLiteral("renamed to pasted 1099") && settled() && !store->isDirty();
        },
        60000));

    // The paste's own step, then one step per chunk of 500, 500 and 100 records.
    ASSERT_EQ(store->undoStack().size(), editSteps + 4);
    for (qsizetype step = editSteps + 1; step < store->undoStack().size(); ++step)
        EXPECT_EQ(store->undoStack().at(step).actionName, QString::fromLatin1(AutomationPassApplier::undoActionName));
    // Every chunk's save wrote only that chunk's cells: none was overtaken and written again.
    qint64 written = 0;
    const QStringList captures = saves.linesContaining(QStringLiteral("local_save_capture"));
    for (const QString& line : captures) {
        const qsizetype at = line.indexOf(QStringLiteral("changedCells=")) + 13;
        written += line.mid(at, line.indexOf(u' ', at) - at).toLongLong();
    }
    EXPECT_EQ(written, records);
    EXPECT_TRUE(saves.linesContaining(QStringLiteral("local_save_stale_success")).isEmpty());

    const SpreadsheetSheet saved = reopenedProject(projectID).sheets().at(0);
    for (const qint64 row : { qint64(2), qint64(501), qint64(502), qint64(1001), qint64(1002), lastRow }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(saved.rawValue(row, 2), QStringLiteral("renamed to pasted %1").arg(row - 2));
    }
}

// The history of a pass's chunks is written once the last chunk is applied: with a window's
// history writer as the chunks hand it over, without one together after the last chunk. Either
// way 1,300 events leave the newest 1,000 rows, with the last record's, the 300 rows the cut
// deletes were never written, and the chunks' changes, saved together, reach every record.
TEST_F(AutomationsAfterEdits, APassWritesOnlyTheHistoryRowsTheCutKeepsAndSavesEveryRecordsChange)
{
    for (const bool withWriter : { false, true }) {
        SCOPED_TRACE(withWriter ? "with the history writer" : "without the history writer");
        if (withWriter) {
            store = builder().autosave(StoreBuilder::Autosave::longWaits).processRepository().build();
            ASSERT_NE(StoreContextAccess::automationRunHistoryWriter(*store), nullptr);
        } else {
            ASSERT_EQ(StoreContextAccess::automationRunHistoryWriter(*store), nullptr);
        }
        constexpr qint64 records = 1300;
        const QUuid projectID = createProject(1, records - 2);
        openLoaded(projectID);

        pasteNamesAndSettle(records);

        EXPECT_EQ(historyCounts(projectID, records),
            (QStringList { QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("1") }));
        const SpreadsheetSheet saved = reopenedProject(projectID).sheets().at(0);
        qint64 renamed = 0;
        for (qint64 row = 2; row <= records + 1; ++row)
            renamed += saved.rawValue(row, 2) == QStringLiteral("renamed to pasted %1").arg(row - 2) ? 1 : 0;
        EXPECT_EQ(renamed, records);
    }
}

// After the pass's save the grid's window shows what the file holds, whether the view moves
// the renamed records (a sort or a filter on the written field, where the window is read again)
// or shows them where they were.
TEST_F(AutomationsAfterEdits, TheRowsShownAfterAPassIsSavedAreTheRowsOfTheFile)
{
    const QList<ViewCase> views {
        { "plain", {}, {} },
        { "by name", {}, { sortRule(1, ViewSortDirection::ascending) } },
        { "sorted by the written field", {}, { sortRule(2, ViewSortDirection::descending) } },
        { "filtered on the written field", { filterRule(2, ViewFilterOperation::notContains, QStringLiteral("5")) },
            {} },
    };
    constexpr qint64 records = 700;
    for (const ViewCase& view : views) {
        SCOPED_TRACE(view.name);
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        const RowWindows& windows = StoreContextAccess::context(*store);
        const QUuid projectID = createProject(1, records - 2, &view);
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow() && !windows.isLoadingActiveTableWindow(); }));

        QList<QStringList> names;
        for (qint64 record = 0; record < records; ++record)
            names.append({ QStringLiteral("pasted %1").arg(record) });
        store->editing().paste(names, ViewCell(2, 1));
        const auto renamed = [&] {
            for (qint64 row = 2; row <= records + 1; ++row) {
                if (cellText(row, 2) != QStringLiteral("renamed to ") + cellText(row, 1))
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(waitUntil(
            [&] { return renamed() && settled() && !store->isDirty() && !windows.isLoadingActiveTableWindow(); },
            60000));

        const std::optional<TableDataWindow> shown = store->activeTableDataWindow();
        ASSERT_TRUE(shown.has_value());
        // The same rows of the table as the file holds it, read by a source of their own.
        const SpreadsheetSheet stored = reopenedProject(projectID).sheets().at(0);
        TableDataSource file(*repository, projectID, tableID);
        QFuture<TableDataWindow> read = file.window(0, 240, view.filters, view.sorts, 80, stored);
        ASSERT_TRUE(waitUntil([&] { return read.isFinished(); }));
        const TableDataWindow expected = read.result();
        // (The table in memory holds records without data besides, which the file does not.)
        ASSERT_GT(expected.rows.size(), 200);
        ASSERT_EQ(shown->rows.size(), expected.rows.size());
        for (qsizetype at = 0; at < expected.rows.size(); ++at) {
            SCOPED_TRACE(at);
            const TableDataRow& row = shown->rows.at(at);
            ASSERT_EQ(row.id, expected.rows.at(at).id);
            EXPECT_EQ(row.cellsByFieldID, expected.rows.at(at).cellsByFieldID);
        }
        // The window shows the pass's writes, not what was there before it.
        EXPECT_TRUE(QString(shown->rows.constFirst().cellsByFieldID.value(stored.fieldIDs().at(1)).rawValue)
                        .startsWith(QStringLiteral("renamed to pasted ")));
    }
}

} // namespace
} // namespace zavovoz::testing
