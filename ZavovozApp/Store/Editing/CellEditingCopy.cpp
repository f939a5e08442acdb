// Reading cells of the table and copying the selected block to the clipboard.
#include "Store/Editing/CellEditing.h"

#include "ImportExport/HtmlTableText.h"
#include "ImportExport/TabSeparatedText.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/WaitingSelection.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/Clipboard.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

QString CellEditing::rawValue(const TableCell& cell) const
{
    return m_store.workbook().activeSheet().rawValue(cell.row.number(), cell.column);
}

QList<FileAttachment> CellEditing::attachments(const TableCell& cell) const
{
    const SheetCells cells = m_store.workbook().activeSheet().cells();
    const auto found = cells.constFind(cell.address());
    return found == cells.cend() ? QList<FileAttachment> {} : found->attachments().value_or(QList<FileAttachment> {});
}

QList<QStringList> CellEditing::selectedCellValues(const ViewCell& start, const ViewCell& end)
{
    const QList<QList<CellAddress>> addresses = m_areas.visibleGrid().cellAddresses(start.address(), end.address());
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    QList<QStringList> rows;
    rows.reserve(addresses.size());
    for (const QList<CellAddress>& line : addresses) {
        QStringList texts;
        texts.reserve(line.size());
        for (const CellAddress& address : line) {
            // The cell of the record the grid shows there.
            const std::optional<TableCell> cell = m_areas.selection().tableCell(ViewCell(address), sheet);
            texts.append(cell ? sheet.rawValue(cell->row.number(), cell->column) : QString());
        }
        rows.append(texts);
    }
    return rows;
}

bool CellEditing::copySelection()
{
    // The shell holds no record cells: a copy would put empty texts on the clipboard, so it
    // waits in line with the edits (a paste after it reads what it copied) and answers true.
    if (!m_store.admitChange(onSelectionMadeNow(m_store, [this] { copySelection(); })))
        return true;
    const CellRange range = m_store.selectedRange();
    const QList<QStringList> rows = selectedCellValues(ViewCell(range.start), ViewCell(range.end));
    if (!m_store.clipboard().setContents(TabSeparatedText::text(rows), HtmlTableText::html(rows)))
        return false;
    m_store.setStatusText(QStringLiteral("Copied ") + m_areas.selection().selectionReferenceText());
    return true;
}

void CellEditing::cutSelection()
{
    // Waits whole, so that the clear still follows only a copy that reached the clipboard.
    if (!m_store.admitChange(onSelectionMadeNow(m_store, [this] { cutSelection(); })))
        return;
    // Clearing what never reached the clipboard would lose it.
    if (copySelection())
        clearSelection();
}

bool CellEditing::isFileCell(const ViewCell& cell) const { return isFileCell(cell.row.number(), cell.column); }

bool CellEditing::isFileCell(const TableCell& cell) const { return isFileCell(cell.row.number(), cell.column); }

bool CellEditing::isFileCell(qint64 row, qint64 column) const
{
    // The header row is the first row in every order.
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    return row >= active.firstRecordRow() && active.columnType(column) == SheetColumnType::file;
}

std::optional<FileFieldOptions> CellEditing::fileFieldOptions(qint64 column) const
{
    return m_store.workbook().activeSheet().fieldOptions().value(column).file;
}

void CellEditing::setAttachments(
    const QList<FileAttachment>& attachments, const TableCell& tableCell, const QString& actionName)
{
    if (!isFileCell(tableCell))
        return;
    const SpreadsheetSheet previous = m_store.workbook().activeSheet();
    SpreadsheetSheet working = previous;
    const CellAddress address = tableCell.address();
    std::optional<Cell> cell;
    if (!attachments.isEmpty()) {
        QStringList names;
        for (const FileAttachment& attachment : attachments)
            names.append(attachment.filename);
        cell = Cell(
            names.join(QStringLiteral(", ")), std::nullopt, std::nullopt, std::nullopt, std::nullopt, attachments);
    }
    const auto found = previous.cells().constFind(address);
    const std::optional<Cell> old = found == previous.cells().cend() ? std::nullopt : std::optional<Cell>(*found);
    commit(working, address, cell, {}, {}, previous,
        attachments.isEmpty() ? QStringLiteral("Removed files") : QStringLiteral("Updated files"), UndoRecording::skip);
    if (old == cell)
        return;
    SheetCommand command;
    command.oldCells.insert(address, CellSnapshot { old });
    command.newCells.insert(address, CellSnapshot { cell });
    command.actionName = actionName;
    m_areas.undoHistory().recordUndoCommand(command);
}

} // namespace zavovoz
