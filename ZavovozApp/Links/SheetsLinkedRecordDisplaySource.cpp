/*
 * Answers display questions from two values fixed at construction: link targets come from the
 * graph, and field and record facts come from the index over the tables. Each override is a plain
 * forward to one of the two.
 */
#include "Links/SheetsLinkedRecordDisplaySource.h"

#include <utility>

namespace zavovoz {

// Both arguments are taken by value and moved on, so a caller that moves its own lists in avoids a
// copy. The tables live on inside the index, which also serves sheets().
SheetsLinkedRecordDisplaySource::SheetsLinkedRecordDisplaySource(
    QList<SpreadsheetSheet> sheets, LinkedRecordTargetGraph linkGraph)
    : m_index(std::move(sheets))
    , m_linkGraph(std::move(linkGraph))
{
}

QList<QUuid> SheetsLinkedRecordDisplaySource::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    return m_linkGraph.targetIDs(recordID, fieldID);
}

std::optional<SheetColumnType> SheetsLinkedRecordDisplaySource::columnType(const QUuid& fieldID) const
{
    return m_index.columnType(fieldID);
}

std::optional<LinkedRecordFieldOptions> SheetsLinkedRecordDisplaySource::linkedRecordOptions(const QUuid& fieldID) const
{
    return m_index.linkedRecordOptions(fieldID);
}

std::optional<LookupFieldOptions> SheetsLinkedRecordDisplaySource::lookupOptions(const QUuid& fieldID) const
{
    return m_index.lookupOptions(fieldID);
}

std::optional<QUuid> SheetsLinkedRecordDisplaySource::primaryFieldID(const QUuid& recordID) const
{
    return m_index.primaryFieldID(recordID);
}

QString SheetsLinkedRecordDisplaySource::displayValue(const QUuid& recordID, const QUuid& fieldID) const
{
    return m_index.displayValue(recordID, fieldID);
}

} // namespace zavovoz
