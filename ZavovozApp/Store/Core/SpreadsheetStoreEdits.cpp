// The store's own rewrites of the workbook: link lists put back by undo and redo, and
// columns opened or closed.
#include "Store/Core/SpreadsheetStore.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Store/Links/StoreLinks.h"

namespace zavovoz {

void SpreadsheetStore::applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements)
{
    links().applyLinkReplacements(replacements);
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
