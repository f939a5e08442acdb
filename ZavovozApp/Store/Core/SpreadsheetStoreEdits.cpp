// The store's own rewrites of the workbook: link lists put back by undo and redo (with those
// of deleted records), and columns opened or closed.
#include "Store/Core/SpreadsheetStore.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkUpkeep.h"
#include "Store/Links/StoreLinks.h"

namespace zavovoz {

void SpreadsheetStore::applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements)
{
    links().lists().applyLinkReplacements(replacements);
}

void SpreadsheetStore::replayLinksOfDeletedRecords(const RowStructureChange& change, UndoDirection direction)
{
    QList<QUuid> records;
    records.reserve(change.removedRecords.size());
    for (const auto& [index, id] : change.removedRecords)
        records.append(id);
    links().upkeep().replayLinksOfDeletedRecords(change.removedLinks, records, direction);
}

void SpreadsheetStore::insertColumn(qsizetype tableIndex, qint64 column)
{
    Workbook workbook = m_workbook;
    FieldColumnBookkeeping::insertColumn(workbook, tableIndex, column);
    setWorkbook(workbook);
}

void SpreadsheetStore::removeColumn(qsizetype tableIndex, qint64 column)
{
    Workbook workbook = m_workbook;
    FieldColumnBookkeeping::removeColumn(workbook, tableIndex, column);
    setWorkbook(workbook);
}

} // namespace zavovoz
