/*
 * Resolves names to record IDs against an in-memory index, adding a record to the working sheet on
 * a miss. The constructor builds the index and the set of occupied rows once; creation keeps both
 * current.
 */
#include "Links/BatchLinkedRecordTargetCreator.h"

#include "Links/RecordNameIndex.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

BatchLinkedRecordTargetCreator::BatchLinkedRecordTargetCreator(SpreadsheetSheet sheet, qint64 displayColumn)
    : m_sheet(std::move(sheet))
    , m_displayColumn(std::max<qint64>(displayColumn, 1))
    , m_idByFoldedName(RecordNameIndex::recordIDsByFoldedName(&m_sheet, m_displayColumn))
    , m_cursor(m_sheet.firstRecordRow())
{
    const qint64 first = m_sheet.firstRecordRow();
    for (auto cell = m_sheet.cells().cbegin(); cell != m_sheet.cells().cend(); ++cell) {
        if (cell.key().row >= first && !cell->isBlank())
            m_occupiedRows.insert(cell.key().row);
    }
}

std::optional<QUuid> BatchLinkedRecordTargetCreator::findOrCreateRecordID(const QString& name)
{
    const QString folded = RecordNameIndex::foldedName(name);
    if (folded.isEmpty())
        return std::nullopt;
    if (const auto found = m_idByFoldedName.constFind(folded); found != m_idByFoldedName.cend())
        return *found;
    // The cursor only moves down: with rows 2 and 3 occupied it goes from 2 to 4, and after a
    // record is made there the next search starts at 5.
    while (m_occupiedRows.contains(m_cursor))
        ++m_cursor;
    const qint64 row = m_cursor;
    m_sheet.setRowCountHint(std::max(m_sheet.rowCountHint(), row + 20));
    m_sheet.setColumnCountHint(std::max(m_sheet.columnCountHint(), m_displayColumn));
    m_sheet.ensureStableIdentifiers();
    const std::optional<QUuid> record = m_sheet.recordID(row);
    // Leaves before the cell, index and cursor change, though the hints may have grown.
    if (!record || !m_sheet.fieldID(m_displayColumn))
        return std::nullopt;
    const CellAddress address(row, m_displayColumn);
    m_sheet.mutableCells().insert(address, Cell::fromRawValue(name));
    m_createdCells.append(address);
    m_occupiedRows.insert(row);
    // Lets a later use of the same name in the batch find this record instead of making another.
    m_idByFoldedName.insert(folded, *record);
    m_didCreate = true;
    m_cursor = row + 1;
    return record;
}

} // namespace zavovoz
