#include "Store/CellRuns/StoreCellRuns.h"

#include "CellRuns/AIPromptParser.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

namespace {

// States of other tables, and of cells without a record or field, do not survive.
template <typename State>
QHash<CellAddress, State> statesByTableAddress(const QHash<TableCellKey, State>& states, const SpreadsheetSheet& table)
{
    QHash<CellAddress, State> byAddress;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const std::optional<qint64> row = table.rowForRecordID(it.key().recordID);
        const qsizetype column = table.fieldIDs().indexOf(it.key().fieldID);
        if (row && column >= 0)
            byAddress.insert(CellAddress(*row, column + 1), it.value());
    }
    return byAddress;
}

template <typename State>
QHash<TableCellKey, State> statesByCellKey(const QHash<CellAddress, State>& states, const SpreadsheetSheet& table)
{
    QHash<TableCellKey, State> byKey;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const std::optional<QUuid> record = table.recordID(it.key().row);
        const std::optional<QUuid> field = table.fieldID(it.key().column);
        if (record && field)
            byKey.insert(TableCellKey { *record, *field }, it.value());
    }
    return byKey;
}

} // namespace

StoreCellRuns::StoreCellRuns(StoreContext& store, Overrides overrides)
    : m_store(store)
    , m_areas(dynamic_cast<StoreAreas&>(store))
    , m_overrides(std::move(overrides))
{
}

StoreCellRuns::~StoreCellRuns() = default;

bool StoreCellRuns::parsesAIPrompt(const QString& text) const { return AIPromptParser::parse(text).has_value(); }

bool StoreCellRuns::parsesCheckURL(const QString& text) const { return CheckURLParser::parse(text).has_value(); }

void StoreCellRuns::resetRuns()
{
    m_checkURLQueue.reset();
    m_aiQueue.reset();
    m_store.checkURLRun().setIsCheckURLRunActive(false);
    m_store.aiRun().setIsLocalAIRunActive(false);
}

QHash<CellAddress, AICellRunState> StoreCellRuns::aiStates() const
{
    return statesByTableAddress(m_store.aiRun().aiCellRunStatesByCell(), m_store.workbook().activeSheet());
}

void StoreCellRuns::setAIStates(const QHash<CellAddress, AICellRunState>& states)
{
    m_store.aiRun().setAICellRunStatesByCell(statesByCellKey(states, m_store.workbook().activeSheet()));
}

QHash<CellAddress, CheckURLCellRunState> StoreCellRuns::checkURLStates() const
{
    return statesByTableAddress(m_store.checkURLRun().checkURLCellRunStatesByCell(), m_store.workbook().activeSheet());
}

void StoreCellRuns::setCheckURLStates(const QHash<CellAddress, CheckURLCellRunState>& states)
{
    m_store.checkURLRun().setCheckURLCellRunStatesByCell(statesByCellKey(states, m_store.workbook().activeSheet()));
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
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet& table = workbook.activeSheet();
    CellEditing::CellUpdates updates;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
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
