/*
 * Drives a store over a real project file: headedTable and makeLink build the tables, openProject
 * stores them and loads them into the store, edit changes the store, save writes the file and
 * storedComputedValue reads it. Tables are handed out as copies, so a change to one reaches the
 * store only once it is set back, as edit does. openProject has to come first, because it sets the
 * projectID that the reading back relies on.
 */
#pragma once
// A store on a library project in a temporary folder, with the steps a recalculation test
// takes: build tables, edit a cell as an edit command does, save, and read a computed value
// back from the project file through a repository of its own.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/FieldOptions.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Undo/UndoManager.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <stdexcept>

namespace zavovoz::testing {

class RecalculationFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // With waits of a minute no autosave fires during a short test, so the file changes when
        // save is called and not at a moment that depends on timing.
        storeAreas(*store).autosaveScheduler().setDelays(
            std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(60));
        store->setNativeUndoManager(&manager);
    }

    // Takes pairs of A1 reference and raw text, formulas included; row 1 holds the headers. Each
    // reference must be valid, since the parsed address is dereferenced directly.
    static SpreadsheetSheet headedTable(const QString& name, const QList<QPair<QString, QString>>& cells)
    {
        SpreadsheetSheet table;
        table.setName(name);
        table.setUsesHeaderRow(true);
        qint64 columns = 1;
        qint64 rows = 1;
        for (const auto& [a1, text] : cells) {
            const CellAddress address = *CellAddress::fromA1Reference(a1);
            table.mutableCells().insert(address, Cell::fromRawValue(text));
            columns = std::max(columns, address.column);
            rows = std::max(rows, address.row);
        }
        // A single cell at B3 gives a column hint of 2 and a row hint of 3, or the table's initial
        // row hint if that is larger.
        table.setColumnCountHint(columns);
        table.setRowCountHint(std::max(table.rowCountHint(), rows));
        table.ensureStableIdentifiers();
        return table;
    }

    // The target must already have its identifiers, because its ID and that of its first field are
    // copied into the options. The target itself stays unchanged, so the inverse column needs a
    // call of its own.
    static void makeLink(
        SpreadsheetSheet& table, qint64 column, const SpreadsheetSheet& target, const QUuid& inverseField)
    {
        table.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
        FieldOptions options;
        options.linkedRecord = LinkedRecordFieldOptions(target.id(), inverseField, true, target.fieldID(1));
        table.mutableFieldOptions().insert(column, options);
    }

    // Stores the workbook as a library project and opens it in the store.
    void openProject(const Workbook& workbook)
    {
        projectID = repository->createProject(workbook);
        // The store gets the project as the file returns it, not the workbook passed in.
        storeContext(*store).setWorkbook(repository->openProject(projectID));
        storeContext(*store).setActiveProjectID(projectID);
        storeContext(*store).setHasActiveDocument(true);
    }

    // Returns a copy, and throws for an unknown ID so that a wrong one cannot pass for an empty
    // table.
    SpreadsheetSheet table(const QUuid& id) const
    {
        for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
            if (sheet.id() == id)
                return sheet;
        }
        throw std::runtime_error("no such table");
    }
    QString shown(const QUuid& tableID, qint64 row, qint64 column) const
    {
        return table(tableID).displayValue(row, column);
    }

    // Writes a cell as an edit command leaves it: recalculated, stored, marked and undoable.
    FormulaRecalcStats edit(const QUuid& tableID, const CellAddress& address, const QString& text)
    {
        SpreadsheetSheet sheet = table(tableID);
        SheetCommand command;
        // The old cell has to be captured before the insert below replaces it, or undo would have
        // nothing to go back to.
        command.oldCells.insert(address, CellSnapshot { sheet.cells().value(address) });
        const Cell cell = Cell::fromRawValue(text);
        sheet.mutableCells().insert(address, cell);
        command.newCells.insert(address, CellSnapshot { cell });
        command.actionName = QStringLiteral("Edit");
        // Recalculation works on the copy, so the typed cell and the results in its table reach
        // the store together in one setWorkbook.
        const FormulaRecalcStats stats
            = storeAreas(*store).recalculation().recalculateFormulasAfterEdit(sheet, { address });
        Workbook workbook = store->workbook();
        workbook.mutableSheets()[*workbook.indexOfSheet(tableID)] = sheet;
        storeContext(*store).setWorkbook(workbook);
        storeAreas(*store).dirtyMarks().markCellDirty(address.row, address.column, cell, sheet);
        storeContext(*store).setIsDirty(true);
        storeAreas(*store).undoHistory().recordUndoCommand(command);
        return stats;
    }

    // Saving reports its end through a callback, so this runs the event loop until then. A timeout
    // ends only this function; the calling test goes on with the failure recorded.
    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }));
    }

    // The computed value the project file holds, read through a repository of its own.
    std::optional<QString> storedComputedValue(const QUuid& tableID, qint64 row, qint64 column)
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(projectID).dbPath);
        std::optional<QString> value;
        // Row and column are positions in the store's table, translated here to the record and
        // field IDs the file uses. The result stays empty unless the callback runs.
        database.connection().queryFirst(
            QStringLiteral("SELECT computed_value FROM cells WHERE record_id = ? AND field_id = ?"),
            { SqlValue(UuidText::format(*table(tableID).recordID(row))),
                SqlValue(UuidText::format(*table(tableID).fieldID(column))) },
            [&](const SqliteRow& row) { value = row.text(0); });
        return value;
    }

    UndoManager manager;
    QUuid projectID;
};

} // namespace zavovoz::testing
