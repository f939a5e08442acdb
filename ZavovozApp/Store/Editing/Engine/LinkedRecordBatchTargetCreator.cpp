/*
 * Answers names from an index of folded display texts that the constructor builds in one pass, so
 * a lookup needs no scan of the table. A record made for a new name goes into the working sheet,
 * the index and the occupied rows together, so the next use of that name finds it.
 */
#include "Store/Editing/Engine/LinkedRecordBatchTargetCreator.h"

#include "Support/TextServices.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

// A display column below 1 becomes 1. The cursor reads m_sheet, not the moved-from parameter,
// which relies on m_sheet being declared first.
LinkedRecordBatchTargetCreator::LinkedRecordBatchTargetCreator(SpreadsheetSheet sheet, qint64 displayColumn)
    : m_sheet(std::move(sheet))
    , m_displayColumn(std::max<qint64>(displayColumn, 1))
    , m_cursor(m_sheet.firstRecordRow())
{
    const qint64 first = m_sheet.firstRecordRow();
    const QList<QUuid>& records = m_sheet.recordIDs();
    for (qsizetype offset = 0; offset < records.size(); ++offset) {
        const QString text = TextServices::trimmed(m_sheet.displayValue(first + offset, m_displayColumn));
        if (text.isEmpty())
            continue;
        const QString key = TextServices::folded(text);
        if (!m_idByFoldedName.contains(key)) // the first record of a text wins
            m_idByFoldedName.insert(key, records.at(offset));
    }
    // Any non-blank cell takes its row, so a record with data but no display text is not reused.
    for (auto cell = m_sheet.cells().cbegin(); cell != m_sheet.cells().cend(); ++cell) {
        if (cell.key().row >= first && !cell->isBlank())
            m_occupiedRows.insert(cell.key().row);
    }
}

std::optional<QUuid> LinkedRecordBatchTargetCreator::targetID(const QString& name)
{
    const QString folded = TextServices::folded(name);
    if (const auto found = m_idByFoldedName.constFind(folded); found != m_idByFoldedName.cend())
        return *found;
    // The cursor only moves forward, as no row is ever freed: with rows 2 and 3 taken it stops at
    // 4, and the next search starts at 5.
    while (m_occupiedRows.contains(m_cursor))
        ++m_cursor;
    const qint64 row = m_cursor;
    m_sheet.setRowCountHint(std::max(m_sheet.rowCountHint(), row + 20));
    m_sheet.setColumnCountHint(std::max(m_sheet.columnCountHint(), m_displayColumn));
    m_sheet.ensureStableIdentifiers();
    const std::optional<QUuid> record = m_sheet.recordID(row);
    if (!record || !m_sheet.fieldID(m_displayColumn))
        return std::nullopt;
    m_sheet.mutableCells().insert(CellAddress(row, m_displayColumn), Cell::fromRawValue(name));
    m_occupiedRows.insert(row);
    m_idByFoldedName.insert(folded, *record);
    m_didCreate = true;
    m_cursor = row + 1;
    return record;
}

} // namespace zavovoz
