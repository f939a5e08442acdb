// The grid's paint passes: the view hands its snapshot, geometry and state to the painter.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/GridHitRegions.h"
#include "Grid/GridPainter.h"
#include "Grid/GridPalette.h"
#include "Grid/GridStoreReads.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreGridData.h"

#include <QPainter>

namespace zavovoz {

void SpreadsheetGridView::drawGrid(QPainter& painter, const QRectF& dirtyRect)
{
    // Tokens resolve once per paint, for the appearance shown now.
    const GridPalette palette = GridPalette::current();
    // A copy (its containers are shared): asking for rows below may change the store's state
    // and with it the cached snapshot, while this paint keeps drawing one state.
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const GridCellFacts facts = GridCellFacts::fromStore(m_store.gridData(), shownCopiedRange(snapshot));
    const GridHitRegions hitRegions(geometry, facts);
    const GridPainter::State state = paintState();
    GridPainter gridPainter(
        painter, geometry, facts, hitRegions, palette, m_symbolImageCache, m_textCache, m_store.gridData(), state);
    if (const std::optional<QRectF> area = gridPainter.drawingArea(dirtyRect))
        requestRows(*area, snapshot);
    gridPainter.paint(dirtyRect);
}

std::optional<CellRange> SpreadsheetGridView::shownCopiedRange(const GridRenderSnapshot& snapshot) const
{
    if (!m_copiedSelection.marker())
        return std::nullopt;
    return m_copiedSelection.shownRange(m_store.workbook().activeSheet(), snapshot);
}

GridPainter::State SpreadsheetGridView::paintState() const
{
    GridPainter::State state;
    state.isActive = isGridActive();
    state.formulaReferenceRange = m_formulaAssist.referenceRange();
    if (m_copiedSelection.marker() && m_snapshotCache.cached())
        state.copiedRange = shownCopiedRange(*m_snapshotCache.cached());
    state.copiedDashPhase = m_copiedSelection.dashPhase();
    state.discontiguousRows = m_discontiguous.rows;
    state.discontiguousColumns = m_discontiguous.columns;
    state.hoveredButtonCell = m_hover.buttonCell;
    state.hoveredBooleanCell = m_hover.booleanCell;
    state.isAddColumnHovered = m_hover.isAddColumnHovered;
    state.isFilterEditorPresented = GridStoreReads::isFilterEditorPresented(m_store.gridData());
    state.automationButtonRunStates = GridStoreReads::automationButtonRunStates(m_store.gridData());
    state.loadingSpinnerPhase = m_loadingSpinner.phase();
    state.animatedColumnDropX = m_pointerDrag.animatedColumnDropX();
    const std::optional<GridDragState>& drag = m_pointerDrag.state();
    if (!drag)
        return state;
    if (const auto* filling = drag->as<GridDragState::Filling>())
        state.fillDrag = GridPainter::State::FillDrag { filling->source, filling->endDisplayRow };
    else if (const auto* row = drag->as<GridDragState::MovingRow>())
        state.movingRowTarget = row->target;
    else if (const auto* column = drag->as<GridDragState::MovingColumn>())
        state.columnDrag = GridPainter::State::ColumnDrag { column->source, column->target, column->currentX,
            column->isPreviewVisible };
    return state;
}

} // namespace zavovoz
