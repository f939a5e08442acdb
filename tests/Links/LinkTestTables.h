/*
 * Builds small tables in memory, turns chosen columns into link or lookup fields, and fills a link
 * graph or a workbook with them. Columns count from 1 and record positions from 0; the short
 * accessors turn these into the ids that links and lookups refer to. An id can only be read from a
 * table that exists, so callers make the tables first, then the fields, then the links.
 */
#pragma once
// Small builders for tables and workbooks with link and lookup fields, shared by the link tests.

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Cell.h"
#include "Model/FieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Support/UuidText.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zavovoz::testing {

// A header-row table with the given field names in row 1; records start at row 2.
inline SpreadsheetSheet makeTable(const QString& name, const QStringList& fieldNames, bool usesHeaderRow = true)
{
    SpreadsheetSheet::CellMap cells;
    // Without a header row the names are written nowhere; only their number is still used, as an
    // argument below.
    if (usesHeaderRow) {
        for (qsizetype i = 0; i < fieldNames.size(); ++i)
            cells.insert(CellAddress(1, i + 1), Cell::fromRawValue(fieldNames.at(i)));
    }
    return SpreadsheetSheet(UuidText::createOrdered(), name, cells, 32, fieldNames.size(), {}, {}, {}, {}, {},
        usesHeaderRow, {}, std::nullopt);
}

inline QUuid field(const SpreadsheetSheet& table, qint64 column) { return table.fieldIDs().at(column - 1); }
inline QUuid record(const SpreadsheetSheet& table, qsizetype position) { return table.recordIDs().at(position); }
// With a header in row 1 the first record row is 2, so position 3 is row 5.
inline qint64 rowOf(const SpreadsheetSheet& table, qsizetype position) { return position + table.firstRecordRow(); }

inline void setValue(SpreadsheetSheet& table, qsizetype position, qint64 column, const QString& raw,
    std::optional<QString> computed = std::nullopt)
{
    // The whole cell is replaced, so a computed value set earlier is lost unless it is passed
    // again.
    table.mutableCells().insert(CellAddress(rowOf(table, position), column), Cell(raw, computed));
}

inline void setType(SpreadsheetSheet& table, qint64 column, SheetColumnType type)
{
    table.mutableColumnTypes().insert(column, type);
}

inline void makeLink(SpreadsheetSheet& table, qint64 column, const std::optional<QUuid>& targetTableID,
    const std::optional<QUuid>& inverseFieldID = std::nullopt,
    const std::optional<QUuid>& displayFieldID = std::nullopt)
{
    setType(table, column, SheetColumnType::linkedRecord);
    FieldOptions options;
    // New options replace the old ones. A second call on the same column drops an inverse or
    // display field that is not passed again, which the integrity tests use to break a link.
    options.linkedRecord = LinkedRecordFieldOptions(targetTableID, inverseFieldID, true, displayFieldID);
    table.mutableFieldOptions().insert(column, options);
}

inline void makeLookup(SpreadsheetSheet& table, qint64 column, const std::optional<QUuid>& linkedFieldID,
    const std::optional<QUuid>& targetFieldID)
{
    setType(table, column, SheetColumnType::lookup);
    FieldOptions options;
    options.lookup = LookupFieldOptions(linkedFieldID, targetFieldID);
    table.mutableFieldOptions().insert(column, options);
}

inline Workbook makeWorkbook(QList<SpreadsheetSheet> sheets, QList<WorkbookRecordLink> links = {})
{
    return Workbook(1, QStringLiteral("Links"), std::move(sheets), 0, {}, std::move(links));
}

inline void addLinks(
    LinkedRecordTargetGraph& graph, const QUuid& recordID, const QUuid& fieldID, const QList<QUuid>& targets)
{
    // A second call for the same record and field replaces the earlier targets instead of adding
    // to them.
    graph.targetIDsByEndpoint.insert(LinkedRecordTargetEndpoint { recordID, fieldID }, targets);
}

// Both directions of a two-way link, the way the stored links answer them.
inline void addTwoWayLinks(LinkedRecordTargetGraph& graph, const QUuid& recordID, const QUuid& fieldID,
    const QList<QUuid>& targets, const QUuid& inverseFieldID)
{
    addLinks(graph, recordID, fieldID, targets);
    for (const QUuid& target : targets) {
        // The first back link of a target starts from an empty list. Targets { t, t } still give t
        // a single back link, because the record is looked for before it is added.
        QList<QUuid>& back = graph.targetIDsByEndpoint[LinkedRecordTargetEndpoint { target, inverseFieldID }];
        if (!back.contains(recordID))
            back.append(recordID);
    }
}

inline std::optional<Cell> cellAt(const SpreadsheetSheet& table, qsizetype position, qint64 column)
{
    const auto it = table.cells().constFind(CellAddress(rowOf(table, position), column));
    // A missing cell gives no value, which differs from a cell that holds empty text.
    if (it == table.cells().cend())
        return std::nullopt;
    return it.value();
}

} // namespace zavovoz::testing
