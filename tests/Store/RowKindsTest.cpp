// A row a view hands over and a row of the table's own order are different types: the store's
// operations on records take the table's row (or the record), and nothing turns a view's row
// into one but StoreSelection::tableRow. Checked when this file compiles.
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Editing/StoreAttachments.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreRecords.h"

#include <type_traits>
#include <utility>

namespace zavovoz::testing {
namespace {

// Neither kind of row comes from the other, nor from a bare number, on its own.
static_assert(!std::is_convertible_v<ViewRow, TableRow> && !std::is_constructible_v<TableRow, ViewRow>);
static_assert(!std::is_convertible_v<TableRow, ViewRow> && !std::is_constructible_v<ViewRow, TableRow>);
static_assert(!std::is_convertible_v<qint64, TableRow> && !std::is_convertible_v<qint64, ViewRow>);
static_assert(!std::is_convertible_v<ViewCell, TableCell> && !std::is_constructible_v<TableCell, ViewCell>);
static_assert(!std::is_convertible_v<CellAddress, TableCell> && !std::is_convertible_v<CellAddress, ViewCell>);

// Each operation that acts on a record takes a cell of the table, never one a view shows.
template <class Cell> constexpr bool linksTake = requires(StoreLinks& links, const Cell& cell)
{
    links.picker().setLinkedRecords(QList<QUuid> {}, cell);
    links.picker().linkedRecordCandidates(cell);
    links.picker().linkedRecordIDs(cell);
    links.text().setLinkedRecordCellText(QString(), cell);
};
template <class Cell> constexpr bool selectWritesTake = requires(StoreRecords& records, const Cell& cell)
{
    records.updateSelectCell(QList<QUuid> {}, QList<SelectOption> {}, cell);
    records.selectedOptionIDs(cell);
};
template <class Cell>
constexpr bool fileWritesTake = requires(CellEditing& editing, StoreAttachments& files, const Cell& cell)
{
    editing.setAttachments(QList<FileAttachment> {}, cell, QString());
    files.attachFiles(QStringList {}, cell, {});
    files.removeAttachment(QUuid(), cell);
};
template <class Cell> constexpr bool tableEditsTake = requires(CellEditing& editing, const Cell& cell)
{
    editing.setTableCellValue(QString(), cell);
};
template <class Cell> constexpr bool buttonsTake = requires(StoreButtonRuns& buttons, const Cell& cell)
{
    buttons.pressButton(cell);
};
template <class Row> constexpr bool structureTakes = requires(StructuralEdits& structure, const Row& row)
{
    structure.moveRows(row, row);
    structure.deleteRows(QList<Row> { row });
};
static_assert(linksTake<TableCell> && !linksTake<ViewCell> && !linksTake<CellAddress>);
static_assert(selectWritesTake<TableCell> && !selectWritesTake<ViewCell> && !selectWritesTake<CellAddress>);
static_assert(fileWritesTake<TableCell> && !fileWritesTake<ViewCell> && !fileWritesTake<CellAddress>);
static_assert(tableEditsTake<TableCell> && !tableEditsTake<ViewCell> && !tableEditsTake<CellAddress>);
static_assert(buttonsTake<TableCell> && !buttonsTake<ViewCell> && !buttonsTake<CellAddress>);
static_assert(structureTakes<TableRow> && !structureTakes<ViewRow> && !structureTakes<qint64>);

// Typing goes into the cell a view shows, and the one conversion takes only a view's row.
template <class Cell> constexpr bool typingTakes = requires(CellEditing& editing, const Cell& cell)
{
    editing.setCellValue(QString(), cell);
};
template <class Row>
constexpr bool conversionTakes
    = requires(const StoreSelection& selection, const Row& row, const SpreadsheetSheet& table)
{
    selection.tableRow(row, table);
};
static_assert(typingTakes<ViewCell> && !typingTakes<TableCell> && !typingTakes<CellAddress>);
static_assert(conversionTakes<ViewRow> && !conversionTakes<TableRow> && !conversionTakes<qint64>);

// The selection speaks only of cells a view shows: neither a cell of the table nor a bare
// position is taken where it wants one.
template <class Cell>
constexpr bool selectionTakes = requires(StoreSelection& selection, const Cell& cell, const SpreadsheetSheet& table)
{
    selection.cellKey(cell, table);
    selection.setSelectedCell(cell);
    selection.selectCell(cell, cell);
    selection.setAICellRunStates(QHash<Cell, AICellRunState> {});
    selection.setCheckURLCellRunStates(QHash<Cell, CheckURLCellRunState> {});
};
static_assert(selectionTakes<ViewCell> && !selectionTakes<TableCell> && !selectionTakes<CellAddress>);
static_assert(std::is_same_v<decltype(std::declval<StoreSelection&>().selectedCell()), ViewCell>);
static_assert(std::is_same_v<decltype(std::declval<StoreSelection&>().cellAddress(
                                 std::optional<TableCellKey> {}, std::declval<const SpreadsheetSheet&>())),
    std::optional<ViewCell>>);
static_assert(std::is_same_v<decltype(std::declval<StoreSelection&>().shownCell(
                                 std::declval<TableCell>(), std::declval<const SpreadsheetSheet&>())),
    ViewCell>);
static_assert(
    std::is_same_v<decltype(std::declval<StoreSelection&>().aiCellRunStates()), QHash<ViewCell, AICellRunState>>);
static_assert(std::is_same_v<decltype(std::declval<StoreSelection&>().checkURLCellRunStates()),
    QHash<ViewCell, CheckURLCellRunState>>);

// The grid's reads of cells and rows take the row a view shows, never the table's.
template <class Row> constexpr bool gridReadsTake = requires(const StoreGridData& grid, const Row& row)
{
    grid.cellDisplayText(row, 1);
    grid.cellRawText(row, 1);
    grid.cellAttachments(row, 1);
    grid.isLinkedRecordCell(row, 1);
    grid.rowHasData(row);
};
static_assert(gridReadsTake<ViewRow> && !gridReadsTake<TableRow> && !gridReadsTake<qint64>);

} // namespace
} // namespace zavovoz::testing
