#include "Store/Saving/StoreDirtyMarks.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/ProjectDirtySetOperations.h"

namespace zavovoz {

bool StoreDirtyMarks::tracksChanges() const
{
    return m_document.activeProjectID() || m_cloud.cloudSession().activeZavovozCloudProject();
}

namespace {

void noteCell(ProjectDirtySet& set, qint64 row, qint64 column, const std::optional<Cell>& cell,
    StoreDirtyMarks::Cause cause = StoreDirtyMarks::Cause::edit)
{
    const CellAddress address = CellAddress::unclamped(row, column);
    if (cause == StoreDirtyMarks::Cause::edit)
        set.recomputedCells.remove(address);
    else if (set.recomputedCells.contains(address)
        || (!set.changedCells.contains(address) && !set.deletedCells.contains(address)))
        set.recomputedCells.insert(address); // an edit not yet saved keeps its stamp
    if (!cell || ProjectDirtySetOperations::isEmpty(*cell)) {
        set.changedCells.remove(address);
        set.deletedCells.insert(address);
    } else {
        set.deletedCells.remove(address);
        set.changedCells.insert(address);
    }
}

} // namespace

bool StoreDirtyMarks::isStoredColumn(SheetColumnType type)
{
    // Derived and timestamp cells are never stored from the grid, so they are not marked.
    return capabilities(type).storedFromGrid;
}

void StoreDirtyMarks::markCellDirty(
    qint64 row, qint64 column, const std::optional<Cell>& cell, const std::optional<SpreadsheetSheet>& table)
{
    if (!tracksChanges())
        return;
    const SpreadsheetSheet sheet = table.value_or(m_document.workbook().activeSheet());
    if (row < sheet.firstRecordRow()) {
        markFieldDirty(column, sheet);
        return;
    }
    if (!isStoredColumn(sheet.columnType(column)))
        return;
    ProjectDirtySet set = m_dirty.projectDirtySet();
    ProjectDirtySetOperations::noteTable(set, sheet.id());
    noteCell(set, row, column, cell);
    m_dirty.setProjectDirtySet(set);
}

void StoreDirtyMarks::markCellsDirty(
    const QHash<CellAddress, std::optional<Cell>>& cells, const SpreadsheetSheet& table, Cause cause)
{
    if (!tracksChanges() || cells.isEmpty())
        return;
    // One write of the set for the whole batch: a large recalculation marks many cells.
    ProjectDirtySet set = m_dirty.projectDirtySet();
    bool marked = false;
    QList<qint64> headerColumns;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const CellAddress& address = it.key();
        if (table.usesHeaderRow() && address.row == 1) {
            headerColumns.append(address.column);
        } else if (isStoredColumn(table.columnType(address.column))) {
            if (!marked)
                ProjectDirtySetOperations::noteTable(set, table.id());
            noteCell(set, address.row, address.column, it.value(), cause);
            marked = true;
        }
    }
    if (marked)
        m_dirty.setProjectDirtySet(set);
    for (const qint64 column : std::as_const(headerColumns))
        markFieldDirty(column, table);
}

void StoreDirtyMarks::markChangedCellsDirty(const SheetCommand::CellSnapshots& oldCells,
    const SheetCommand::CellSnapshots& newCells, const std::optional<SpreadsheetSheet>& table)
{
    QSet<CellAddress> addresses;
    for (auto it = oldCells.cbegin(); it != oldCells.cend(); ++it)
        addresses.insert(it.key());
    for (auto it = newCells.cbegin(); it != newCells.cend(); ++it)
        addresses.insert(it.key());
    // One write of the set for all of them: a cell at a time copies the whole set each time,
    // which a paste of many cells turns quadratic.
    QHash<CellAddress, std::optional<Cell>> changed;
    for (const CellAddress& address : addresses) {
        if (oldCells.value(address) != newCells.value(address))
            changed.insert(address, newCells.value(address).value);
    }
    markCellsDirty(changed, table.value_or(m_document.workbook().activeSheet()));
}

void StoreDirtyMarks::markFieldDirty(qint64 column, const std::optional<SpreadsheetSheet>& table)
{
    if (!tracksChanges())
        return;
    const SpreadsheetSheet sheet = table.value_or(m_document.workbook().activeSheet());
    ProjectDirtySet set = m_dirty.projectDirtySet();
    if (column < 1 || column > sheet.fieldIDs().size()) {
        set.requiresFullSave = true;
    } else {
        ProjectDirtySetOperations::noteTable(set, sheet.id());
        set.changedFields.insert(sheet.fieldIDs().at(column - 1));
    }
    m_dirty.setProjectDirtySet(set);
}

void StoreDirtyMarks::markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table)
{
    if (!tracksChanges())
        return;
    const SpreadsheetSheet sheet = table.value_or(m_document.workbook().activeSheet());
    ProjectDirtySet set = m_dirty.projectDirtySet();
    ProjectDirtySetOperations::noteTable(set, sheet.id());
    set.changedViews.insert(viewID.value_or(sheet.activeView().id));
    m_dirty.setProjectDirtySet(set);
}

void StoreDirtyMarks::markFullSaveRequired()
{
    if (!tracksChanges())
        return;
    ProjectDirtySet set = m_dirty.projectDirtySet();
    set.requiresFullSave = true;
    m_dirty.setProjectDirtySet(set);
}

} // namespace zavovoz
