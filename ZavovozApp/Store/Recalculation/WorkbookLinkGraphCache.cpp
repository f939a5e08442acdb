/*
 * Hands back the stored link graph while the workbook still shares the link data it was built
 * from, and otherwise rebuilds the graph and remembers the new sources.
 */
#include "Store/Recalculation/WorkbookLinkGraphCache.h"

#include "Store/Recalculation/RecordLinkLookup.h"

namespace zavovoz {

LinkedRecordTargetGraph WorkbookLinkGraphCache::graph(const Workbook& workbook)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!matches(workbook)) {
        m_graph = RecordLinkLookup::workbookLinkGraph(workbook);
        // Holding these implicitly shared copies makes a later write to the workbook's lists
        // detach into new storage, which is how matches() notices the change.
        Source source { workbook.recordLinks(), {}, {}, {} };
        for (const SpreadsheetSheet& table : workbook.sheets()) {
            source.tableIDs.append(table.id());
            source.recordIDs.append(table.recordIDs());
            source.fieldOptions.append(table.fieldOptions());
        }
        m_source = std::move(source);
    }
    return m_graph;
}

bool WorkbookLinkGraphCache::matches(const Workbook& workbook) const
{
    // Sharing, not equality: comparing 100,000 link lists would cost what building them does.
    if (!m_source || !m_source->recordLinks.isSharedWith(workbook.recordLinks())
        || m_source->tableIDs.size() != workbook.sheets().size())
        return false;
    // Tables are compared by position, so swapping two tables forces a rebuild; the size check
    // above keeps at(i) in range.
    for (qsizetype i = 0; i < workbook.sheets().size(); ++i) {
        const SpreadsheetSheet& table = workbook.sheets().at(i);
        if (m_source->tableIDs.at(i) != table.id() || !m_source->recordIDs.at(i).isSharedWith(table.recordIDs())
            || !m_source->fieldOptions.at(i).isSharedWith(table.fieldOptions()))
            return false;
    }
    return true;
}

} // namespace zavovoz
