/*
 * Groups flat link rows into target lists and filters such lists against a workbook. Grouping
 * keeps first-seen order with a hash from endpoint to list position. Validation first indexes the
 * workbook's tables, fields and the records the lists mention, then judges each list by lookups,
 * dropping what does not fit without an error. Grouping returns the type that validation takes, so
 * the two can be chained.
 */
#include "Persistence/Stored/LoadedRecordLinks.h"

#include "Links/LinkedRecordTargetEndpoint.h"

#include <QHash>
#include <QSet>

namespace zavovoz {

namespace {

struct FieldLocation {
    QUuid tableID;
    // Counted from 1, as columnType() and fieldOptions() are asked below: the first field of a
    // table is column 1.
    qint64 column = 1;
};

} // namespace

QList<WorkbookRecordLink> LoadedRecordLinks::workbookRecordLinks(const QList<StoredRecordLink>& links)
{
    QList<WorkbookRecordLink> result;
    QHash<LinkedRecordTargetEndpoint, qsizetype> positions;
    for (const StoredRecordLink& link : links) {
        const LinkedRecordTargetEndpoint endpoint { link.sourceRecordID, link.sourceFieldID };
        const auto found = positions.constFind(endpoint);
        if (found != positions.cend()) {
            // Rows (R1, F1, A), (R2, F1, B), (R1, F1, C) give two lists, R1 with A and C, then R2
            // with B. A repeated target is kept here; validation removes it.
            result[*found].targetRecordIDs.append(link.targetRecordID);
            continue;
        }
        // size() is the index the list gets from the append below, so the position is stored
        // first.
        positions.insert(endpoint, result.size());
        result.append(WorkbookRecordLink { link.sourceRecordID, link.sourceFieldID, { link.targetRecordID } });
    }
    return result;
}

QList<WorkbookRecordLink> LoadedRecordLinks::validatedRecordLinks(
    const QList<WorkbookRecordLink>& links, const Workbook& workbook)
{
    if (links.isEmpty())
        return {};
    // Only the records the lists name are looked up: a table of a million records would
    // otherwise be indexed whole, about 45 MB beside it, for a few lists or none.
    QSet<QUuid> named;
    for (const WorkbookRecordLink& link : links) {
        named.insert(link.sourceRecordID);
        for (const QUuid& target : link.targetRecordIDs)
            named.insert(target);
    }
    QHash<QUuid, FieldLocation> fieldLocations;
    QHash<QUuid, QUuid> recordTables;
    QHash<QUuid, qsizetype> firstTableByID;
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    for (qsizetype index = 0; index < tables.size(); ++index) {
        const SpreadsheetSheet& table = tables.at(index);
        // When two tables share an id, the first one is the one consulted for column type and
        // options.
        if (!firstTableByID.contains(table.id()))
            firstTableByID.insert(table.id(), index);
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position)
            fieldLocations.insert(table.fieldIDs().at(position), FieldLocation { table.id(), position + 1 });
        for (const QUuid& record : table.recordIDs())
            if (named.contains(record))
                recordTables.insert(record, table.id());
    }

    QList<WorkbookRecordLink> result;
    for (const WorkbookRecordLink& link : links) {
        const auto recordTable = recordTables.constFind(link.sourceRecordID);
        const auto location = fieldLocations.constFind(link.sourceFieldID);
        // A record or field the workbook does not hold, or a field of another table than the
        // record's, drops the whole list.
        if (recordTable == recordTables.cend() || location == fieldLocations.cend()
            || location->tableID != *recordTable)
            continue;
        const auto tableIndex = firstTableByID.constFind(location->tableID);
        if (tableIndex == firstTableByID.cend())
            continue;
        const SpreadsheetSheet& table = tables.at(*tableIndex);
        if (table.columnType(location->column) != SheetColumnType::linkedRecord)
            continue;
        const auto options = table.fieldOptions().constFind(location->column);
        if (options == table.fieldOptions().cend() || !options->linkedRecord || !options->linkedRecord->targetTableID)
            continue;
        const QUuid targetTable = *options->linkedRecord->targetTableID;
        QList<QUuid> kept;
        QSet<QUuid> seen;
        for (const QUuid& target : link.targetRecordIDs) {
            const auto targetTableOfRecord = recordTables.constFind(target);
            // Targets A, B, A, C with B in another table come out as A, C. A target that no table
            // holds is absent from recordTables and is skipped too.
            if (targetTableOfRecord == recordTables.cend() || *targetTableOfRecord != targetTable
                || seen.contains(target))
                continue;
            seen.insert(target);
            kept.append(target);
        }
        // A list with no target left is dropped, not kept empty.
        if (!kept.isEmpty())
            result.append(WorkbookRecordLink { link.sourceRecordID, link.sourceFieldID, kept });
    }
    return result;
}

} // namespace zavovoz
