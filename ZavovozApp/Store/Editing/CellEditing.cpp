/*
 * Carries one typed edit from the grid into the active table. A shown cell is placed on its
 * record's row, the edit is held if the workbook is not ready, and then the link, select or plain
 * writer takes it. The select and plain writers change a copy of the sheet and hand it to commit,
 * which recalculates, stores it, records undo and triggers automations. After that the loaded rows
 * of a database project are laid over with the new cell, or an AI or URL-check run starts.
 */
#include "Store/Editing/CellEditing.h"

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Saving/StoreTextHelpers.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreViews.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Rows above the first record row are header rows, which skip the field rules and are left out of
// the time stamps and the loaded rows.
bool isRecordRow(const SpreadsheetSheet& table, qint64 row) { return row >= table.firstRecordRow(); }

// Returns a copy, so the result stays valid after the table's cells are changed.
std::optional<Cell> cellAt(const SpreadsheetSheet& table, const CellAddress& address)
{
    const auto found = table.cells().constFind(address);
    return found == table.cells().cend() ? std::nullopt : std::optional<Cell>(*found);
}

// Lets followUp test formula prefixes whatever the case and outer blanks: " =checkurl(" becomes
// "=CHECKURL(".
QString upperTrimmed(const QString& text) { return TextServices::trimmed(text).toUpper(); }

} // namespace

QString CellEditing::finishAIPromptText() { return QStringLiteral("Finish AI.PROMPT before running Local AI"); }
QString CellEditing::finishCheckURLText() { return QStringLiteral("Finish CHECKURL before running"); }

void CellEditing::setCellValue(const QString& text, const ViewCell& cell, UndoRecording undo)
{
    const CellAddress shown = cell.address();
    waitForWorkbook(Edit { text, shown.row, shown.column, undo });
}

// The address is already the table's own, so no record lookup is needed. The table's ID is kept
// because another sheet may be active when a held edit finally runs; the edit is then dropped
// rather than written into the wrong table.
void CellEditing::setTableCellValue(const QString& text, const TableCell& cell, UndoRecording undo)
{
    const CellAddress address = cell.address();
    const Edit edit { text, address.row, address.column, undo };
    const QUuid tableID = m_store.workbook().activeSheet().id();
    const bool now = m_store.admitChange([this, edit, tableID] {
        if (!m_store.workbook().sheets().isEmpty() && m_store.workbook().activeSheet().id() == tableID)
            run(edit);
    });
    // A true result means the change may go ahead now and the caller makes it; the closure serves
    // the held case.
    if (now)
        run(edit);
}

void CellEditing::waitForWorkbook(const Edit& shown)
{
    // Runs at once unless operations wait for the whole workbook. The shell shown while
    // loading has no records, so the edit is held by the record the loaded page shows in its
    // row and finds that record's row in the whole table later.
    const SpreadsheetSheet& shell = m_store.workbook().activeSheet();
    const QUuid tableID = shell.id();
    const ViewCell cell(shown.row, shown.column);
    // Taken now, while the shown row still names the record the user typed into. A record shown in
    // row 5 may sit in row 40 of the whole table, and the key leads back to it.
    const std::optional<TableCellKey> key = m_areas.selection().cellKey(ViewCell(cell.address()), shell);
    const bool now = m_store.admitChange([this, shown, cell, tableID, key] {
        // The sheet is looked up afresh by ID, since the one shown at typing time may have been
        // replaced or left by now.
        if (m_store.workbook().sheets().isEmpty() || m_store.workbook().activeSheet().id() != tableID)
            return;
        const SpreadsheetSheet& table = m_store.workbook().activeSheet();
        // A row the page showed no record in (the spare row, rows past the end) is placed
        // in the whole table now.
        const std::optional<qint64> recordRow = key ? table.rowForRecordID(key->recordID) : std::nullopt;
        const std::optional<TableRow> row
            = recordRow ? std::optional<TableRow>(TableRow(*recordRow)) : m_areas.selection().tableRow(cell.row, table);
        if (!row)
            return;
        Edit placed = shown;
        placed.row = row->number();
        run(placed);
    });
    if (!now)
        return;
    // The grid's row names the record it shows, which in a sorted or filtered page of the
    // table is another row of the table.
    const std::optional<TableRow> tableRow = m_areas.selection().tableRow(cell.row, m_store.workbook().activeSheet());
    // Without a known record there is no row to write to, and using the shown row number could
    // change another record. The drop is only logged; the status text stays as it was.
    if (!tableRow) {
        Logging::info("Editing", QStringLiteral("an edit of a row whose record is not known was dropped"));
        return;
    }
    Edit placed = shown;
    placed.row = tableRow->number();
    run(placed);
}

// Expects a row and column of the table itself, not of the view. A writer that returns true has
// finished the edit; false means it wrote nothing and the plain writer goes on.
void CellEditing::run(const Edit& edit)
{
    if (!m_store.ensureCanEdit())
        return;
    // Each writer that declines the cell (a header row, a field without its options) leaves
    // it to the plain writer.
    switch (fieldSetup(m_store.workbook().activeSheet().columnType(edit.column))) {
    case FieldSetup::link:
        if (m_areas.links().text().setLinkedRecordCellText(
                edit.text, TableCell(TableRow(edit.row), edit.column), edit.undo))
            return;
        break;
    case FieldSetup::select:
        if (setSelectCellValue(edit))
            return;
        break;
    // These set-ups have no writer of their own; the plain writer applies any refusal their column
    // type has for typed text.
    case FieldSetup::none:
    case FieldSetup::lookup:
    case FieldSetup::button:
        break;
    }
    setPlainCellValue(edit);
}

// All refusals come before commit, so a refused edit leaves the stored sheet alone. The checks and
// the prefill work on a copy that is simply discarded on an early return.
void CellEditing::setPlainCellValue(const Edit& edit)
{
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    if (const std::optional<QString> refusal = refusalText(active, edit.row, edit.column)) {
        refuse(*refusal);
        return;
    }
    SpreadsheetSheet working = active;
    const std::optional<QString> text = StoreTextHelpers::numberFieldText(edit.text, edit.row, edit.column, working);
    if (!text) {
        refuse(QStringLiteral("Number fields only accept numbers"));
        return;
    }
    // A copy rather than the reference, because commit replaces the active sheet and the
    // automations still need the table as it was before the edit.
    const SpreadsheetSheet previous = active;
    // The snapshots of the prefilled cells travel into commit with the typed cell, so one undo
    // step covers them together.
    CellEditValues::Snapshots defaults = m_areas.views().prefillFilterValues(edit.row, edit.column, working);
    const CellAddress address(edit.row, edit.column);
    // An empty text means no cell at all: commit then removes the entry instead of storing a blank
    // one.
    const std::optional<Cell> cell = text->isEmpty() ? std::nullopt : std::optional<Cell>(Cell::fromRawValue(*text));
    // Results of an earlier run belong to the old text. This comes before followUp, which may
    // start a new run for the same cell and whose states must not be wiped.
    forgetRunStates(working, address);
    commit(working, address, cell, std::move(defaults.before), std::move(defaults.after), previous,
        QStringLiteral("Edited ") + address.a1Reference(), edit.undo);
    // Comes after commit, since a run or overlay works from the stored table and a reminder to
    // finish a formula must replace the "Edited" status.
    followUp(*text, address);
}

std::optional<QString> CellEditing::refusalText(const SpreadsheetSheet& table, qint64 row, qint64 column)
{
    // Header cells hold field names, so even a column that refuses typed text can be renamed here.
    if (!isRecordRow(table, row))
        return std::nullopt;
    return typedTextRefusal(table.columnType(column));
}

void CellEditing::forgetRunStates(const SpreadsheetSheet& table, const CellAddress& address)
{
    // Run states are keyed by record and field ID, so a row or column without one has no state to
    // forget.
    const std::optional<QUuid> recordID = table.recordID(address.row);
    const std::optional<QUuid> fieldID = table.fieldID(address.column);
    if (!recordID || !fieldID)
        return;
    // By key, so that the states of other cells and tables stay.
    const TableCellKey key { *recordID, *fieldID };
    AIRunModel::States ai = m_store.aiRun().aiCellRunStatesByCell();
    // The changed map is set back only when the cell had an entry, which spares the model a
    // needless update.
    if (ai.remove(key))
        m_store.aiRun().setAICellRunStatesByCell(ai);
    CheckURLRunModel::States checks = m_store.checkURLRun().checkURLCellRunStatesByCell();
    if (checks.remove(key))
        m_store.checkURLRun().setCheckURLCellRunStatesByCell(checks);
}

// Shows the raw text of the selected cell, which need not be the cell just edited.
void CellEditing::resetFormulaBar() { m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText()); }

// Resetting the formula bar discards the rejected text and brings back what is stored; the status
// text then gives the reason.
void CellEditing::refuse(const QString& statusText)
{
    resetFormulaBar();
    m_store.setStatusText(statusText);
}

bool CellEditing::isNumberField(const ViewCell& cell) const
{
    // The header row is the first row in every order.
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    return isRecordRow(active, cell.row.number()) && active.columnType(cell.column) == SheetColumnType::number;
}

// The order matters: snapshot, write, store, then everything that reads the stored sheet. The
// passed snapshots may already hold prefilled cells; the edited cell is added to them. Working
// must be a copy, and previous the table before any of this edit.
void CellEditing::commit(SpreadsheetSheet& working, const CellAddress& address, const std::optional<Cell>& cell,
    SheetCommand::CellSnapshots before, SheetCommand::CellSnapshots after, const SpreadsheetSheet& previous,
    const QString& statusText, UndoRecording undo)
{
    // Read before the write below, which would otherwise make the undo step restore the new value.
    const std::optional<Cell> old = cellAt(working, address);
    before.insert(address, CellSnapshot { old });
    after.insert(address, CellSnapshot { cell });
    if (cell)
        working.mutableCells().insert(address, *cell);
    else
        working.mutableCells().remove(address);
    // Keeps spare rows below the edit and never shrinks the table: with a hint of 100, an edit in
    // row 95 gives 115, while one in row 10 leaves 100.
    working.setRowCountHint(std::max(working.rowCountHint(), address.row + 20));
    working.setColumnCountHint(std::max(working.columnCountHint(), address.column));
    // Done before storing, because later steps find the cell by record and field ID and skip a row
    // or column that has none.
    working.ensureStableIdentifiers();

    storeEditedTable(working, before, after);
    // After the store, so that the bar reads the new text from the workbook.
    resetFormulaBar();
    m_store.setIsDirty(true);
    m_store.setStatusText(statusText);
    if (undo == UndoRecording::record)
        recordCellsUndo(before, after, statusText);
    // One cell is one record's event: its automations run now, not behind the pass.
    if (old != cell)
        m_store.automationServices().triggerAutomationsForChangedCells(previous, { address });
}

// Time stamps go in before the recalculation, so formulas that read an updated-at field see the
// new time. The stamped addresses join the changed set only; the before and after snapshots do not
// gain them.
void CellEditing::storeEditedTable(
    SpreadsheetSheet& working, const SheetCommand::CellSnapshots& before, const SheetCommand::CellSnapshots& after)
{
    QSet<CellAddress> changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        changed.insert(it.key());
    changed.unite(stampRecordTimes(working, before, after, QDateTime::currentDateTimeUtc()));
    m_areas.recalculation().recalculateFormulasAfterEdit(working, changed);
    m_areas.dirtyMarks().markChangedCellsDirty(before, after, working);
    // Taken after the recalculation, which may have stored other tables that read this one.
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(working);
    m_store.setWorkbook(workbook);
}

// Turns snapshot addresses into record and field keys, which stay right when the loaded rows are
// sorted or filtered. A cell missing from the table becomes an empty update, which removes it from
// the loaded rows.
void CellEditing::showInLoadedRows(const SheetCommand::CellSnapshots& after)
{
    if (!usesTableEditEngine() || after.isEmpty())
        return;
    // The stored cells, so that formulas show the values the recalculation gave them.
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    CellUpdates updates;
    updates.reserve(after.size());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const std::optional<QUuid> recordID = active.recordID(it.key().row);
        const std::optional<QUuid> fieldID = active.fieldID(it.key().column);
        if (!recordID || !fieldID)
            continue;
        const auto cell = active.cells().constFind(it.key());
        updates.insert(TableCellKey { *recordID, *fieldID },
            cell == active.cells().cend() ? std::nullopt : std::optional<Cell>(*cell));
    }
    applyCellUpdatesToDataWindow(updates, active.id());
}

void CellEditing::recordCellsUndo(const SheetCommand::CellSnapshots& before, const SheetCommand::CellSnapshots& after,
    const QString& statusText, const QList<LinkedRecordReplacement>& oldLinks,
    const QList<LinkedRecordReplacement>& newLinks)
{
    SheetCommand command;
    command.oldCells = before;
    command.newCells = after;
    // Both lists are set when either has entries, so that links going from none to some, or the
    // reverse, can be undone as well as redone.
    if (!oldLinks.isEmpty() || !newLinks.isEmpty()) {
        command.oldLinkReplacements = oldLinks;
        command.newLinkReplacements = newLinks;
    }
    command.actionName = StoreTextHelpers::undoActionName(statusText);
    m_areas.undoHistory().recordUndoCommand(command);
}

// A text that parses starts its run; one that only begins like the formula gets the reminder
// instead, so the parse test has to come before the prefix test. Any other text goes to the loaded
// rows.
void CellEditing::followUp(const QString& text, const CellAddress& address)
{
    CellRunServices& runs = m_store.cellRunServices();
    const QString upper = upperTrimmed(text);
    if (runs.parsesAIPrompt(text))
        runs.startLocalAIRun({ TableCell::inTable(address) }, finishAIPromptText());
    else if (upper.startsWith(QLatin1String("=AI.PROMPT(")) || upper.startsWith(QLatin1String("=AIPROMPT(")))
        m_store.setStatusText(finishAIPromptText());
    else if (runs.parsesCheckURL(text))
        runs.startCheckURLRun({ TableCell::inTable(address) }, finishCheckURLText());
    else if (upper.startsWith(QLatin1String("=CHECKURL(")))
        m_store.setStatusText(finishCheckURLText());
    else
        applyEditToDataWindow(text, address.row, address.column);
}

// Returns false for a header row or when no normalized text comes back, before anything is stored;
// run then passes the edit to the plain writer.
bool CellEditing::setSelectCellValue(const Edit& edit)
{
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    if (!isRecordRow(active, edit.row))
        return false;
    SpreadsheetSheet working = active;
    const std::optional<QString> text = SelectCellText::normalizedSelectText(edit.text, edit.column, working);
    if (!text)
        return false;
    const SpreadsheetSheet previous = active;
    // Compared before commit, which stores working as the active sheet and would leave no
    // difference to see.
    const bool optionsChanged = working.fieldOptions() != active.fieldOptions();
    const CellAddress address(edit.row, edit.column);
    const std::optional<Cell> cell = text->isEmpty() ? std::nullopt : std::optional<Cell>(Cell::fromRawValue(*text));
    const QString status = (cell ? QStringLiteral("Edited ") : QStringLiteral("Cleared ")) + address.a1Reference();
    commit(working, address, cell, {}, {}, previous, status, edit.undo);
    // The new options are saved with the field.
    if (optionsChanged)
        m_areas.dirtyMarks().markFieldDirty(edit.column, m_store.workbook().activeSheet());
    // The loaded rows show the stored labels, as they show any other edit.
    applyEditToDataWindow(*text, address.row, address.column);
    return true;
}

bool CellEditing::linksCellsOfThisProject() const
{
    return m_store.activeProjectID() || m_store.cloudSession().activeZavovozCloudProject();
}

// --- the loaded rows ---

bool CellEditing::usesTableEditEngine() const
{
    // The engine is made with the store and lives as long as it, so only the project decides.
    return m_store.activeProjectID() && !m_store.cloudSession().activeZavovozCloudProject();
}

// Does nothing for header rows or for projects without the table edit engine. Blank text becomes
// an empty update, which clears the cell in the loaded rows.
void CellEditing::applyEditToDataWindow(const QString& text, qint64 row, qint64 column)
{
    if (!usesTableEditEngine())
        return;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    if (!isRecordRow(active, row))
        return;
    const QString trimmed = TextServices::trimmed(text);
    // The whole table is in memory once edits run, so its record list names the row's record.
    const std::optional<QUuid> recordID = active.recordID(row);
    const std::optional<QUuid> fieldID = active.fieldID(column);
    if (!recordID || !fieldID)
        return;
    // A formula is shown as stored, with the value its recalculation gave it (none yet while
    // that runs in the background).
    std::optional<Cell> cell;
    if (trimmed.startsWith(QLatin1Char('='))) {
        // Looked up in the stored sheet, not built from the typed text, which would carry no
        // calculated value.
        const auto stored = active.cells().constFind(CellAddress(row, column));
        if (stored != active.cells().cend())
            cell = *stored;
    } else if (!trimmed.isEmpty()) {
        cell = Cell::fromRawValue(text);
    }
    const std::optional<TableDataWindow>& page = m_store.activeTableDataWindow();
    // The page must belong to this table and hold the record; a page of another table counts as
    // not showing it.
    const bool onPage = page && page->tableID == active.id()
        && std::any_of(
            page->rows.cbegin(), page->rows.cend(), [&](const TableDataRow& shown) { return shown.id == *recordID; });
    applyCellUpdatesToDataWindow({ { TableCellKey { *recordID, *fieldID }, cell } }, active.id());
    // A record the page does not hold yet (typed into the spare row) is shown by reading the
    // page again.
    if (page && !onPage)
        m_store.overlayCommandCells(SheetCommand {});
    m_store.scheduleAutosave();
}

void CellEditing::applyCellUpdatesToDataWindow(const CellUpdates& updates, const QUuid& tableID)
{
    if (updates.isEmpty())
        return;
    // Laid over the loaded rows and kept by the data source over every window it reads until
    // the database holds them.
    m_store.applyOptimisticCells(tableID, stampUpdatedAtFields(updates, tableID, QDateTime::currentDateTimeUtc()));
}

// Needs the new cells and their snapshots to be in place already. Only records with a real change
// are stamped: an address absent from before counts as changed, one with equal old and new values
// does not.
QSet<CellAddress> CellEditing::stampRecordTimes(SpreadsheetSheet& table, const SheetCommand::CellSnapshots& before,
    const SheetCommand::CellSnapshots& after, const QDateTime& now)
{
    // The table in memory shows what the file holds once the edit is saved: the edited
    // records updated now.
    QList<qint64> updatedColumns;
    // Columns count from 1, so the last one equals the number of field IDs.
    for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
        if (table.columnType(column) == SheetColumnType::updatedAt)
            updatedColumns.append(column);
    }
    QSet<CellAddress> stamped;
    if (updatedColumns.isEmpty())
        return stamped;
    // A set, so a record with several changed cells is stamped once.
    QSet<qint64> rows;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (it.key().row >= table.firstRecordRow() && (old == before.cend() || old->value != it->value))
            rows.insert(it.key().row);
    }
    const QString time = updatedAtText(now);
    for (const qint64 row : std::as_const(rows)) {
        for (const qint64 column : std::as_const(updatedColumns)) {
            table.mutableCells().insert(CellAddress(row, column), Cell(time, time));
            stamped.insert(CellAddress(row, column));
        }
    }
    return stamped;
}

// Finds the table by ID, as it need not be the active one; an unknown table or one without
// updated-at fields returns the updates as given. Unlike stampRecordTimes it compares no old
// values. Two updated cells of one record in a table with two such fields give four entries.
CellEditing::CellUpdates CellEditing::stampUpdatedAtFields(
    const CellUpdates& updates, const QUuid& tableID, const QDateTime& now) const
{
    const Workbook& workbook = m_store.workbook();
    const std::optional<qsizetype> index = workbook.indexOfSheet(tableID);
    if (!index)
        return updates;
    const SpreadsheetSheet& table = workbook.sheets().at(*index);
    QList<QUuid> stampedFields;
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
        // Positions in the ID list count from 0 and columns from 1, hence the added one.
        if (table.columnType(position + 1) == SheetColumnType::updatedAt)
            stampedFields.append(table.fieldIDs().at(position));
    }
    if (stampedFields.isEmpty())
        return updates;
    const QString time = updatedAtText(now);
    const Cell stamp(time, time);
    QSet<QUuid> records;
    for (auto it = updates.cbegin(); it != updates.cend(); ++it)
        records.insert(it.key().recordID);
    CellUpdates extended = updates;
    for (const QUuid& recordID : std::as_const(records)) {
        // Inserting replaces an entry with the same key, so the stamp wins over a value the
        // updates already held for that field.
        for (const QUuid& fieldID : std::as_const(stampedFields))
            extended.insert(TableCellKey { recordID, fieldID }, stamp);
    }
    return extended;
}

// Converts to UTC first, so 10:15 at one hour ahead is written as 09:15 with a Z, and stamps from
// different time zones compare correctly as text.
QString CellEditing::updatedAtText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

} // namespace zavovoz
