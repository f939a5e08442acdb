// How the grid follows the store: its render snapshot, the signature of what it shows, the
// refresh both feed, the rows it asks the store to page in, and the search reveal.
#include "Grid/GridStoreReads.h"
#include "Grid/SpreadsheetGridView.h"

#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace zavovoz {

const GridRenderSnapshot& SpreadsheetGridView::renderSnapshot()
{
    return m_snapshotCache.snapshot(m_store.gridData(), m_layout, m_pointerDrag.fillDragEndDisplayRow());
}

GridExternalStateSignature SpreadsheetGridView::externalStateSignature() const
{
    return GridExternalStateSignature::capture(m_store, GridStoreReads::automationButtonRunStates(m_store.gridData()),
        GridStoreReads::isFilterEditorPresented(m_store.gridData()));
}

GridDisplayGeometry SpreadsheetGridView::displayGeometry(const GridRenderSnapshot& snapshot) const
{
    return GridDisplayGeometry(m_layout, snapshot, visibleArea(), m_store.workbook().activeSheet().usesHeaderRow());
}

void SpreadsheetGridView::refreshFromStore()
{
    if (!hasActiveTable())
        return;
    const GridRenderSnapshot& snapshot = renderSnapshot();
    const GridExternalStateSignature signature = externalStateSignature();
    const GridRefreshDecision decision
        = GridRefreshDecision::decide(m_lastExternalStateSignature, signature, m_contentSize, snapshot.contentSize);
    // Content that shrank leaves its old rows painted past its new end: they are drawn again
    // too (as background), and a repaint already asked for may cover less than this one.
    const QRectF shown = bounds();
    if (decision.resize)
        setContentSize(snapshot.contentSize);
    if (decision.redraw) {
        const QRectF visible = visibleRect();
        const QRectF within = visible.intersected(bounds().united(shown));
        if (GridDisplayGeometry::isUsableRect(visible) && GridDisplayGeometry::isUsableRect(within))
            updateContent(within);
        else
            updateContent();
    }
    m_editors.placeHeaderEditor();
    if (signature.automationButtonRunStates.isEmpty())
        m_loadingSpinner.stop();
    else
        m_loadingSpinner.start();
    m_lastExternalStateSignature = signature;
    emit refreshed();
}

bool SpreadsheetGridView::isRowRequestSatisfied(const GridRowRequest& request) const
{
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (window && window->tableID == sheet.id() && !window->rows.isEmpty()) {
        const qint64 loadedFrom = window->rows.first().displayIndex;
        const qint64 loadedTo = window->rows.last().displayIndex + 1;
        if (loadedFrom <= request.from && loadedTo >= std::min(request.to, window->totalRowCount))
            return true;
    }
    // The same request, for the same table and view, with no window arrived since, is still
    // on its way (or answered with the rows already shown).
    return m_lastRowRequest && m_lastRowRequest->request == request && m_lastRowRequest->sheetID == sheet.id()
        && m_lastRowRequest->viewID == sheet.activeView().id
        && m_lastRowRequest->viewConfigRevision == m_store.viewConfigRevision()
        && m_lastRowRequest->windowArrivals == m_windowArrivals;
}

void SpreadsheetGridView::requestRows(const QRectF& contentRect, const GridRenderSnapshot& snapshot)
{
    const std::optional<GridRowRequest> request
        = GridPaging::rowsToRequest(contentRect, snapshot.displayRowCount, m_layout);
    if (!request || isRowRequestSatisfied(*request))
        return;
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    m_lastRowRequest = RowRequestRecord { *request, sheet.id(), sheet.activeView().id, m_store.viewConfigRevision(),
        m_windowArrivals };
    m_store.loadActiveTableWindow(request->from, request->to);
}

void SpreadsheetGridView::scrollPositionChanged()
{
    if (!hasActiveTable())
        return;
    m_editors.placeHeaderEditor();
    const QRectF visible = visibleRect();
    if (!GridDisplayGeometry::isUsableRect(visible))
        return;
    const QRectF within = visible.intersected(bounds());
    if (!GridDisplayGeometry::isUsableRect(within))
        return;
    requestRows(within, renderSnapshot());
    updateContent(within);
    emit refreshed();
}

namespace {

// A cell by its display row and column.
struct DisplayPosition {
    qint64 row = 0;
    qint64 column = 0;
};

// The first cell, row by row, whose text (read by `textAt` at a table row and column) holds
// `search`. Of a paged table still opening only the loaded rows are known, so only they can
// match.
template <typename TextAt>
std::optional<DisplayPosition> firstMatch(const VisibleGrid& grid, qint64 rowCount, qint64 headerRows,
    const std::optional<QSet<qint64>>& loadedRows, const QString& search, const TextAt& textAt)
{
    const qint64 columnCount = std::max<qint64>(grid.layoutSheet.columnCountHint(), 1);
    for (qint64 displayRow = 1; displayRow <= rowCount; ++displayRow) {
        const qint64 actualRow = grid.rows.value(displayRow - 1, displayRow + headerRows);
        if (loadedRows && !loadedRows->contains(actualRow))
            continue;
        for (qint64 displayColumn = 1; displayColumn <= columnCount; ++displayColumn) {
            const qint64 actualColumn = grid.columns.value(displayColumn - 1, displayColumn);
            if (textAt(actualRow, actualColumn).contains(search, Qt::CaseInsensitive))
                return DisplayPosition { displayRow, displayColumn };
        }
    }
    return std::nullopt;
}

} // namespace

void SpreadsheetGridView::revealFirstSearchMatch()
{
    m_pendingReveal.reset();
    if (!hasActiveTable())
        return;
    const QString search = TextServices::trimmed(m_store.workbook().activeSheet().activeView().searchText);
    if (search.isEmpty()) {
        updateContent();
        return;
    }
    // Until the view's order of a large table is in, no row stands for a record yet.
    if (m_store.visibleGrid().visibleGridCache().awaitsViewOrder) {
        const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
        m_pendingReveal = PendingReveal { sheet.id(), sheet.activeView().id };
        updateContent();
        return;
    }
    const GridRenderSnapshot& snapshot = renderSnapshot();
    const VisibleGrid& grid = snapshot.visibleGrid;
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    const bool paged = window && window->tableID == sheet.id();
    const qint64 headerRows = sheet.usesHeaderRow() ? 1 : 0;

    const auto textAt = [&](qint64 row, qint64 column) {
        row = std::max<qint64>(row, 1);
        column = std::max<qint64>(column, 1);
        if (paged) {
            const StoreGridData::TableDataWindowCellLookup lookup
                = m_store.gridData().tableDataWindowCellLookup(ViewCell(row, column));
            return lookup.kind == StoreGridData::TableDataWindowCellLookup::Kind::cell ? lookup.cell.shownText()
                                                                                       : QString();
        }
        const Cell cell = sheet.cells().value(CellAddress(row, column));
        return cell.shownText();
    };
    std::optional<QSet<qint64>> loadedRows;
    if (paged) {
        loadedRows.emplace();
        for (const TableDataRow& row : window->rows)
            loadedRows->insert(row.displayIndex + 1 + headerRows);
    }
    const qint64 rowCount = paged ? grid.rows.size() : std::max<qint64>(snapshot.displayRowCount, 0);
    std::optional<DisplayPosition> match;
    bool searchedWholeTable = false;
    if (paged) {
        // A table whole in memory is searched in the view's whole order, past the loaded rows.
        const qint64 columnCount = std::max<qint64>(grid.layoutSheet.columnCountHint(), 1);
        std::optional<qint64> matchedColumn;
        const auto holdsSearch = [&](TableRow row) {
            for (qint64 displayColumn = 1; displayColumn <= columnCount; ++displayColumn) {
                const qint64 actualColumn = grid.columns.value(displayColumn - 1, displayColumn);
                if (sheet.displayValue(row.number(), actualColumn).contains(search, Qt::CaseInsensitive)) {
                    matchedColumn = displayColumn;
                    return true;
                }
            }
            return false;
        };
        const StoreSelection::ShownRowSearch found = m_store.selection().firstShownRow(sheet, holdsSearch);
        searchedWholeTable = found.searched;
        if (found.row && matchedColumn)
            match = DisplayPosition { *found.row - headerRows, *matchedColumn };
    }
    if (!searchedWholeTable)
        match = firstMatch(grid, rowCount, headerRows, loadedRows, search, textAt);
    if (match) {
        const SpreadsheetSheet& layoutSheet = grid.layoutSheet;
        const double x = m_layout.leftEdge(match->column, layoutSheet);
        const double y = m_layout.columnHeaderHeight + double(match->row - 1) * m_layout.rowHeight;
        const QRectF cell(x, y, m_layout.columnWidth(match->column, layoutSheet), m_layout.rowHeight);
        scrollRectToVisible(cell.adjusted(-20, -20, 20, 20));
    }
    updateContent();
}

} // namespace zavovoz
