// Paste: rows of texts into cells of the active table with each field's rules, through the
// engine's batch roads when they take it, else into the open workbook; and the clipboard's
// text into the selection.
#include "Store/Editing/CellEditing.h"

#include "ImportExport/SpreadsheetFileError.h"
#include "Model/FieldValueValidator.h"
#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/WaitingSelection.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/Clipboard.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

QString counted(qsizetype count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// The table's size hints reach past a pasted cell, as a typed one does.
void growToHold(SpreadsheetSheet& working, const CellAddress& address)
{
    // Rows keep 20 spare places below the cell while columns reach just to it, and neither hint
    // shrinks. With hints of 100 rows and 10 columns, a cell at row 95, column 3 gives 115 rows
    // and still 10 columns.
    working.setRowCountHint(std::max(working.rowCountHint(), address.row + 20));
    working.setColumnCountHint(std::max(working.columnCountHint(), address.column));
}

} // namespace

// What walkPaste gathers for the steps after it. Plain cells go into before and after; link cells
// never do, since their value lives in the link lists, so they are carried separately until
// linkPastedTexts.
struct CellEditing::PasteWalk {
    SheetCommand::CellSnapshots before;
    SheetCommand::CellSnapshots after;
    QSet<qint64> selectColumns;
    StoreLinkText::LinkTextEntries linkTexts;
    QList<LinkedRecordReplacement> linksToClear;
    QList<CellAddress> linkCells; // every link cell the paste reaches, set or emptied
    qsizetype invalidNumbers = 0;
    qsizetype skippedFiles = 0;
    // A link cell past the size hints leaves no cell snapshot behind, so this flag is what tells
    // finishPaste that the table still grew and needs a full save.
    bool grewForLink = false;
    // The last place visited, counted even when its text was skipped; it becomes the far corner of
    // the selection after the paste.
    CellAddress last;
    SpreadsheetSheet previous; // the active table before the paste
};

// The clipboard's lines may differ in length. Targets are laid out for the widest line, but texts
// and targets are walked in pairs, so a short line leaves the cells beyond its end untouched:
// lines of 3 and 1 texts write four cells, not six.
void CellEditing::paste(const QList<QStringList>& rows, const ViewCell& anchor)
{
    if (!m_store.admitChange([this, rows, anchor] { paste(rows, anchor); }) || !m_store.ensureCanEdit()
        || rows.isEmpty())
        return;
    const qint64 row = anchor.row.number();
    const qint64 column = anchor.column;
    qsizetype width = 0;
    for (const QStringList& line : rows)
        width = std::max(width, line.size());
    // Lines without a single text would give a block of no width, so nothing is pasted and the
    // status stays as it was.
    if (width < 1)
        return;
    // A sorted or filtered view takes the rows as it shows them; rows past the last shown one
    // go on past the end of the table.
    const std::optional<CellAddress> shown = m_areas.visibleGrid().displayPosition(row, column);
    const QList<QList<CellAddress>> targets = shown
        ? m_areas.visibleGrid().cellAddresses(shown->row, shown->column, rows.size(), width)
        : CellAddress::rectangle(std::max<qint64>(row, 1), std::max<qint64>(column, 1), rows.size(), width);
    PasteInput input;
    input.rows = rows;
    input.targets = targets;
    input.anchorRow = row;
    input.anchorColumn = column;
    input.statusText = QStringLiteral("Pasted ") + counted(rows.size(), QStringLiteral("row"));
    input.headerRowSwitch = HeaderRowSwitch::allowed;
    // Up to here the targets are cells as the grid shows them. pasteText reads and writes the
    // table's own addresses, so in a sorted or filtered view skipping this step would change other
    // records.
    placeOnTable(input);
    pasteText(input);
}

// A shown address that has no cell in the table is left out, so the result can be shorter than the
// input and must not be matched to it by index.
QList<TableCell> CellEditing::tableCells(const QList<CellAddress>& shown) const
{
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const StoreSelection& selection = m_areas.selection();
    QList<TableCell> cells;
    cells.reserve(shown.size());
    for (const CellAddress& address : shown) {
        if (const std::optional<TableCell> cell = selection.tableCell(ViewCell(address), active))
            cells.append(*cell);
    }
    return cells;
}

// Turns shown targets into table addresses in place. A text and its target are kept or dropped
// together, which preserves their pairing: texts a, b, c whose second place has no table cell
// become a, c on the first and third places. A line may end up empty but keeps its index.
void CellEditing::placeOnTable(PasteInput& input) const
{
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const StoreSelection& selection = m_areas.selection();
    for (qsizetype r = 0; r < input.rows.size() && r < input.targets.size(); ++r) {
        QStringList& texts = input.rows[r];
        QList<CellAddress>& targets = input.targets[r];
        QStringList keptTexts;
        QList<CellAddress> keptTargets;
        for (qsizetype c = 0; c < texts.size() && c < targets.size(); ++c) {
            if (const std::optional<TableCell> cell = selection.tableCell(ViewCell(targets.at(c)), active)) {
                keptTexts.append(texts.at(c));
                keptTargets.append(cell->address());
            }
        }
        texts = std::move(keptTexts);
        targets = std::move(keptTargets);
    }
    // An anchor row with no known record keeps its grid number. finishPaste compares the converted
    // row with 1 when it decides on the header row.
    if (const std::optional<TableRow> row = selection.tableRow(ViewRow(input.anchorRow), active))
        input.anchorRow = row->number();
}

// Writes one value into each selected cell that has a key. False comes back when editing is
// refused or no cell qualifies; otherwise the answer is that of pasteText.
bool CellEditing::pasteValueIntoSelection(const ViewCell& start, const ViewCell& end, const QString& value)
{
    // A paste that waits for the whole workbook counts as taken.
    if (!m_store.admitChange([this, start, end, value] { pasteValueIntoSelection(start, end, value); }))
        return true;
    if (!m_store.ensureCanEdit())
        return false;
    const qint64 startRow = start.row.number();
    const qint64 startColumn = start.column;
    const qint64 endRow = end.row.number();
    const qint64 endColumn = end.column;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    PasteInput input;
    qsizetype count = 0;
    for (const QList<CellAddress>& line :
        m_areas.visibleGrid().cellAddresses(CellAddress(startRow, startColumn), CellAddress(endRow, endColumn))) {
        QList<CellAddress> kept;
        for (const CellAddress& address : line) {
            if (m_areas.selection().cellKey(ViewCell(address), active))
                kept.append(address);
        }
        // A line is added to rows and targets together or to neither, because the later walk pairs
        // them by index.
        if (kept.isEmpty())
            continue;
        count += kept.size();
        input.rows.append(QStringList(QList<QString>(kept.size(), value)));
        input.targets.append(kept);
    }
    if (input.targets.isEmpty())
        return false;
    // The two corners can come in either order, so the anchor takes the smaller of each: a
    // selection made from row 9 up to row 4 is anchored at row 4.
    input.anchorRow = std::max<qint64>(1, std::min(startRow, endRow));
    input.anchorColumn = std::max<qint64>(1, std::min(startColumn, endColumn));
    input.statusText = QStringLiteral("Pasted ") + counted(count, QStringLiteral("cell"));
    placeOnTable(input);
    return pasteText(input);
}

// True means the clipboard held rows and they were handed on, not that a cell changed: the results
// of the paste calls below are not looked at.
bool CellEditing::pasteFromClipboard()
{
    // Read when the paste runs, so that a copy or cut waiting before it has filled the
    // clipboard; a paste that waits for the whole workbook answers true.
    if (!m_store.admitChange(onSelectionMadeNow(m_store, [this] { pasteFromClipboard(); })))
        return true;
    if (!m_store.ensureCanEdit())
        return false;
    std::optional<QList<QStringList>> rows;
    try {
        rows = m_store.clipboard().cellRows();
    } catch (const SpreadsheetFileError&) {
        // Its merged cells or its size would make more places than an import may hold.
        m_store.setStatusText(QStringLiteral("The copied table is too large to paste."));
        return false;
    }
    if (!rows)
        return false;
    const CellRange range(m_store.selectedRange().start, m_store.selectedRange().end);
    const bool severalCells = range.start != range.end;
    // A single copied value spreads over a selection of several cells. A larger block ignores the
    // selection's size and is laid out from the selected cell: two by two texts reach four places
    // even if ten cells are selected.
    if (rows->size() == 1 && rows->first().size() == 1 && severalCells) {
        pasteValueIntoSelection(ViewCell(range.start), ViewCell(range.end), rows->at(0).at(0));
        return true;
    }
    paste(*rows, ViewCell(m_store.selectedCell()));
    return true;
}

// Expects table addresses in input.targets. False means one of the engine's roads took the paste,
// and fill then stops before setting its own selection and starting runs; true means the paste was
// dealt with here, even if no cell changed.
bool CellEditing::pasteText(const PasteInput& input)
{
    if (input.rows.isEmpty())
        return true;
    // The second road is tried only when the first declines. Once either accepts, the in-memory
    // road below must not run, or the same texts would be written twice.
    if (m_areas.bulkEdits().pasteMixedValuesThroughEngine(input)
        || m_areas.bulkEdits().pasteCellValuesThroughEngine(input))
        return false;
    // Held by value, since the open workbook's sheet is replaced later while undo and the
    // automations still need the state before the paste. The walk edits the second copy, so the
    // workbook stays unchanged until finishPaste stores it.
    const SpreadsheetSheet previous = m_store.workbook().activeSheet();
    SpreadsheetSheet working = previous;
    PasteWalk walk;
    walk.last = CellAddress(input.anchorRow, input.anchorColumn);
    walk.previous = previous;
    walkPaste(input, working, walk);
    // No cell was written and no link is waiting, so nothing is stored, marked for saving or
    // recorded for undo. If both kinds of skip occurred, the number message wins.
    if (walk.after.isEmpty() && walk.linkTexts.isEmpty() && walk.linksToClear.isEmpty()) {
        resetFormulaBar();
        if (walk.invalidNumbers > 0)
            m_store.setStatusText(QStringLiteral("Number fields only accept numbers"));
        else if (walk.skippedFiles > 0)
            m_store.setStatusText(QStringLiteral("Skipped ") + counted(walk.skippedFiles, QStringLiteral("file field"))
                + QStringLiteral(" — attach files with the picker"));
        return true;
    }
    finishPaste(input, previous, working, walk);
    return true;
}

// Applies the field rules one text at a time and touches only the working copy and the walk. A
// text its field refuses is counted and passed over, so that cell keeps its old content while the
// rest of the block goes on.
void CellEditing::walkPaste(const PasteInput& input, SpreadsheetSheet& working, PasteWalk& walk) const
{
    const bool linksHere = linksCellsOfThisProject();
    for (qsizetype r = 0; r < input.rows.size() && r < input.targets.size(); ++r) {
        const QStringList& texts = input.rows.at(r);
        const QList<CellAddress>& targets = input.targets.at(r);
        for (qsizetype c = 0; c < texts.size() && c < targets.size(); ++c) {
            const CellAddress address = targets.at(c);
            QString text = texts.at(c);
            walk.last = address;
            // Rows above the first record row are headers: their texts are written as they are,
            // without the rules of the column's type.
            if (address.row >= working.firstRecordRow()) {
                const SheetColumnType type = working.columnType(address.column);
                if (!capabilities(type).acceptsPaste) {
                    ++walk.skippedFiles;
                    continue;
                }
                if (type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect)
                    walk.selectColumns.insert(address.column);
                // Without a normalized form the pasted text goes on unchanged.
                if (const std::optional<QString> labels
                    = SelectCellText::normalizedSelectText(text, address.column, working))
                    text = *labels;
                if (type == SheetColumnType::number) {
                    const std::optional<QString> number = FieldValueValidator::normalizedNumberText(text);
                    if (!number) {
                        ++walk.invalidNumbers;
                        continue;
                    }
                    text = *number;
                }
                if (type == SheetColumnType::linkedRecord) {
                    // The links hold the value; the cell shows them once they are set.
                    const std::optional<QUuid> recordID = working.recordID(address.row);
                    const std::optional<QUuid> fieldID = working.fieldID(address.column);
                    // Blank texts count here as well, because emptying a link cell has to reach
                    // the automations just as setting one does.
                    walk.linkCells.append(address);
                    if (!TextServices::trimmed(text).isEmpty())
                        walk.linkTexts.append({ TableCell::inTable(address), text });
                    else if (linksHere && recordID && fieldID)
                        walk.linksToClear.append({ *recordID, *fieldID, {} });
                    // Must be tested before growToHold raises the hints, after which it could
                    // never be true. With a row hint of 50, a link cell in row 51 sets the flag
                    // and the hint then becomes 71.
                    if (working.rowCountHint() < address.row || working.columnCountHint() < address.column)
                        walk.grewForLink = true;
                    growToHold(working, address);
                    working.ensureStableIdentifiers();
                    continue;
                }
            }
            writePastedCell(address, text, working, walk);
        }
    }
}

void CellEditing::writePastedCell(
    const CellAddress& address, const QString& text, SpreadsheetSheet& working, PasteWalk& walk)
{
    const auto found = working.cells().constFind(address);
    // Only the first value seen is kept, while after takes the latest. If an address comes twice,
    // holding x and receiving y then z, undo returns to x and redo gives z.
    if (!walk.before.contains(address))
        walk.before.insert(
            address, CellSnapshot { found == working.cells().cend() ? std::nullopt : std::optional(*found) });
    // An empty text removes the cell instead of storing an empty one, and the blank snapshot tells
    // undo and redo that no cell is there. A text of spaces is not empty and is stored.
    if (text.isEmpty()) {
        working.mutableCells().remove(address);
        walk.after.insert(address, CellSnapshot {});
    } else {
        const Cell cell = Cell::fromRawValue(text);
        working.mutableCells().insert(address, cell);
        walk.after.insert(address, CellSnapshot { cell });
    }
    growToHold(working, address);
}

// The order matters: the sheet is stored first, because the dirty marks, the selection and the
// links all work on the workbook's active sheet, and undo comes after the links so that one step
// can hold both.
void CellEditing::finishPaste(
    const PasteInput& input, const SpreadsheetSheet& previous, SpreadsheetSheet& working, PasteWalk& walk)
{
    working.ensureStableIdentifiers();
    // Only rows pasted at A1 may be a header; a fill or a value spread over cells never is.
    if (input.headerRowSwitch == HeaderRowSwitch::allowed && input.anchorRow == 1 && input.anchorColumn == 1
        && input.rows.size() > 1)
        working.setUsesHeaderRow(true);
    // False when the paste reached link cells only; the sheet is still stored, since its
    // identifiers and size hints may have changed.
    const bool wrote = !walk.after.isEmpty();
    storeEditedTable(working, walk.before, walk.after);
    showInLoadedRows(walk.after);
    for (const qint64 column : std::as_const(walk.selectColumns))
        m_areas.dirtyMarks().markFieldDirty(column, m_store.workbook().activeSheet());
    // The selection is kept as the grid shows the cells.
    const SpreadsheetSheet& stored = m_store.workbook().activeSheet();
    // The anchor and last cell are table addresses by now, so they are turned back into shown
    // cells; in a sorted view the raw addresses would select other records.
    m_store.setSelectedRange(CellRange(
        m_areas.selection().shownCell(TableCell(TableRow(input.anchorRow), input.anchorColumn), stored).address(),
        m_areas.selection().shownCell(TableCell::inTable(walk.last), stored).address()));
    resetFormulaBar();
    if (wrote)
        m_store.setIsDirty(true);
    if (walk.grewForLink) {
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
    }
    // Invalid numbers replace the whole text, while skipped files are added to it: "Pasted 3 rows"
    // becomes "Skipped 2 invalid number values" or "Pasted 3 rows · skipped 1 file field". With
    // both, only the numbers are mentioned. The undo step keeps the plain text from input.
    QString status = input.statusText;
    if (walk.invalidNumbers > 0)
        status = QStringLiteral("Skipped ") + counted(walk.invalidNumbers, QStringLiteral("invalid number value"));
    else if (walk.skippedFiles > 0)
        status += QStringLiteral(" · skipped ") + counted(walk.skippedFiles, QStringLiteral("file field"));
    m_store.setStatusText(status);
    // Runs after the status text is set, so a message that linking puts there is not overwritten.
    const LinkChanges links = linkPastedTexts(walk);
    if (input.registerUndo == RegisterUndo::yes && (wrote || !links.after.isEmpty()))
        recordPasteUndo(input, previous, walk, links);
    // The paste is one event per record, its links included: its automations run now, once
    // its cells, links and step are all in. A cloud project's names start their own pass.
    QList<CellAddress> changed;
    for (auto it = walk.after.cbegin(); it != walk.after.cend(); ++it)
        changed.append(it.key());
    if (!m_store.cloudSession().activeZavovozCloudProject())
        changed.append(walk.linkCells);
    if (!changed.isEmpty())
        m_store.automationServices().triggerAutomationsForChangedCells(previous, changed);
}

void CellEditing::recordPasteUndo(
    const PasteInput& input, const SpreadsheetSheet& previous, const PasteWalk& walk, const LinkChanges& links)
{
    // One paste is one step, its links included, with the text their cells showed and show.
    SheetCommand::CellSnapshots before = walk.before;
    SheetCommand::CellSnapshots after = walk.after;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    // Link cells have no snapshots from the walk. Their old text comes from the sheet before the
    // paste and their new text from the active one, which is why this runs after linking.
    for (const LinkedRecordReplacement& link : links.after) {
        const std::optional<qint64> row = active.rowForRecordID(link.sourceRecordID);
        const qsizetype field = active.fieldIDs().indexOf(link.sourceFieldID);
        // Passes over a link whose record or field is not in the active table, and a cell that
        // already has a snapshot, whose earlier value must stay. Columns count from 1 and the
        // field list from 0, so index 2 is column 3.
        if (!row || field < 0 || before.contains(CellAddress(*row, field + 1)))
            continue;
        const CellAddress address(*row, field + 1);
        const auto was = previous.cells().constFind(address);
        const auto is = active.cells().constFind(address);
        before.insert(address, CellSnapshot { was == previous.cells().cend() ? std::nullopt : std::optional(*was) });
        after.insert(address, CellSnapshot { is == active.cells().cend() ? std::nullopt : std::optional(*is) });
    }
    recordCellsUndo(before, after, input.statusText, links.before, links.after);
}

// Sets the links for pasted names, then empties the lists under blank texts. It returns matching
// old and new lists for the paste's undo step; names linked in a cloud project are not among them.
CellEditing::LinkChanges CellEditing::linkPastedTexts(const PasteWalk& walk)
{
    LinkChanges changes;
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        // A cloud project links the records its names match, each cell a step of its own.
        m_areas.links().text().applyLinkedRecordText(walk.linkTexts, walk.previous);
    } else {
        // The links area makes records for new names and sets the lists; the paste's own step
        // holds the lists with its cells.
        QList<LinkedRecordTextDescriptor> descriptors;
        for (const auto& [cell, text] : walk.linkTexts) {
            if (const std::optional<LinkedRecordTextDescriptor> descriptor
                = m_areas.links().text().linkedRecordTextDescriptor(cell, text))
                descriptors.append(*descriptor);
        }
        // Undo is skipped here because these changes are returned and recorded with the cells;
        // recording them here too would split one paste into two steps.
        const QList<StoreLinkLists::LinkedRecordRelationshipChange> linked
            = m_areas.links().text().applyLinkedRecordTextDescriptors(descriptors, UndoRecording::skip);
        for (const StoreLinkLists::LinkedRecordRelationshipChange& change : linked) {
            // A text that names the links already set changes nothing, and leaving it out keeps a
            // paste without effect from creating an undo step.
            if (change.oldTargetIDs == change.newTargetIDs)
                continue;
            changes.before.append({ change.sourceRecordID, change.sourceFieldID, change.oldTargetIDs });
            changes.after.append({ change.sourceRecordID, change.sourceFieldID, change.newTargetIDs });
        }
    }
    // Blank texts empty the lists that are not empty already.
    const QList<LinkedRecordReplacement> current = m_areas.links().lists().currentLinks(walk.linksToClear);
    QList<LinkedRecordReplacement> before;
    QList<LinkedRecordReplacement> cleared;
    // Pairs the two lists by index, so it relies on currentLinks answering one entry for each
    // request, in the same order.
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (!current.at(i).targetRecordIDs.isEmpty()) {
            before.append(current.at(i));
            cleared.append(walk.linksToClear.at(i));
        }
    }
    if (!m_areas.links().lists().applyLinkReplacements(cleared))
        return changes; // the alert says so; those lists stay as they were
    // Added only once the lists are really emptied, so undo never holds a clearing that did not
    // happen.
    changes.before.append(before);
    changes.after.append(cleared);
    resetFormulaBar();
    return changes;
}

} // namespace zavovoz
