/*
 * Carries the parts that URL checks and AI prompt runs have in common, while each kind keeps its
 * queue, states and counters in its own CellRunKind. A run started from the selection gets its
 * cells from selectedTableCells, which turns grid positions into table cells. Once a run has
 * written its answers and the workbook is set, publishCells and refreshFormulaBar bring the grid
 * and the formula bar up to date. resetRuns lets both runs go without a final status text.
 */
#include "Store/CellRuns/StoreCellRuns.h"

#include "CellRuns/AIPromptParser.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

StoreCellRuns::StoreCellRuns(StoreContext& store, Overrides overrides)
    : m_store(store)
    , m_areas(store.areas())
    , m_overrides(std::move(overrides))
    , m_checkURLRuns(store)
    , m_aiRuns(store)
{
}

StoreCellRuns::~StoreCellRuns() = default;

bool StoreCellRuns::parsesAIPrompt(const QString& text) const { return AIPromptParser::parse(text).has_value(); }

bool StoreCellRuns::parsesCheckURL(const QString& text) const { return CheckURLParser::parse(text).has_value(); }

void StoreCellRuns::resetRuns()
{
    m_checkURLRuns.dropQueue();
    m_aiRuns.dropQueue();
    m_checkURLRuns.setInactive();
    m_aiRuns.setInactive();
}

QList<TableCell> StoreCellRuns::selectedTableCells()
{
    // The grid's positions are those of the view's order; the jobs name the table's cells.
    const CellRange range = m_store.selectedRange();
    QList<TableCell> cells;
    for (const QList<CellAddress>& line : m_areas.visibleGrid().cellAddresses(range.start, range.end)) {
        for (const CellAddress& shown : line) {
            if (const std::optional<TableCell> cell = m_areas.selection().tableCell(ViewCell(shown)))
                cells.append(*cell);
        }
    }
    return cells;
}

void StoreCellRuns::publishCells(const SheetCommand::CellSnapshots& after)
{
    // The local copy keeps `table` valid through the calls below.
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet& table = workbook.activeSheet();
    CellEditing::CellUpdates updates;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // The key needs both ids, so an address without a record or a field is left out of the
        // update.
        const std::optional<QUuid> record = table.recordID(it.key().row);
        const std::optional<QUuid> field = table.fieldID(it.key().column);
        if (record && field)
            updates.insert(TableCellKey { *record, *field }, it.value().value);
    }
    m_areas.editing().applyCellUpdatesToDataWindow(updates, table.id());
    m_store.refreshVisibleGridData();
}

void StoreCellRuns::refreshFormulaBar() { m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText()); }

} // namespace zavovoz
