/*
 * Answers display questions about a workbook, taking field and record facts from an index over its
 * tables. Only link targets have a choice of origin, settled on each call: the graph if there is
 * one, else the reader function, else no links.
 */
#include "Links/WorkbookDisplaySource.h"

#include <utility>

namespace zavovoz {

WorkbookDisplaySource::WorkbookDisplaySource(QList<SpreadsheetSheet> sheets, const QUuid& projectID,
    LinkedRecordIDsReader repository, std::optional<LinkedRecordTargetGraph> linkGraph)
    : m_index(std::move(sheets))
    , m_projectID(projectID)
    , m_repository(std::move(repository))
    , m_linkGraph(std::move(linkGraph))
{
}

QList<QUuid> WorkbookDisplaySource::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    // The test is whether a graph was given, not whether it has the endpoint: an empty graph still
    // answers with no links, and the reader is not asked.
    if (m_linkGraph)
        return m_linkGraph->targetIDs(recordID, fieldID);
    // Calling an empty std::function would throw, so a source built without a reader leaves here.
    if (!m_repository)
        return {};
    // Display text must never fail: a database error reads as a record without links.
    try {
        return m_repository(recordID, fieldID, m_projectID);
    } catch (...) {
        return {};
    }
}

std::optional<SheetColumnType> WorkbookDisplaySource::columnType(const QUuid& fieldID) const
{
    return m_index.columnType(fieldID);
}

std::optional<LinkedRecordFieldOptions> WorkbookDisplaySource::linkedRecordOptions(const QUuid& fieldID) const
{
    return m_index.linkedRecordOptions(fieldID);
}

std::optional<LookupFieldOptions> WorkbookDisplaySource::lookupOptions(const QUuid& fieldID) const
{
    return m_index.lookupOptions(fieldID);
}

std::optional<QUuid> WorkbookDisplaySource::primaryFieldID(const QUuid& recordID) const
{
    return m_index.primaryFieldID(recordID);
}

QString WorkbookDisplaySource::displayValue(const QUuid& recordID, const QUuid& fieldID) const
{
    return m_index.displayValue(recordID, fieldID);
}

} // namespace zavovoz
