// Turning one stored table into a table of the workbook: header row, stored cells, the
// derived cells of link, lookup and time fields, the views by column, and the formulas
// computed within the table.

#include "Persistence/Repository/ProjectReader.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Formula/FormulaEvaluator.h"
#include "Links/LinkedRecordDerivedRefresh.h"
#include "Persistence/Repository/StoredProjectReading.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredModelDisplaySource.h"
#include "Persistence/Stored/StoredViewOptions.h"
#include "Persistence/Stored/StoredViewRules.h"

#include <QJsonDocument>

#include <algorithm>

namespace zavovoz {

namespace {

template <class Stored> QList<Stored> sortedByOrderIndex(QList<Stored> items)
{
    const auto before = [](const Stored& a, const Stored& b) { return a.orderIndex < b.orderIndex; };
    // The rows arrive in this order; a list already in it stays shared instead of being copied.
    if (!std::is_sorted(items.cbegin(), items.cend(), before))
        std::stable_sort(items.begin(), items.end(), before);
    return items;
}

QString isoText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

// The cells that link, lookup and time fields derive for each record.
void putDerivedCells(SpreadsheetSheet::CellMap& cells, const QList<StoredField>& fields,
    const QList<StoredRecord>& records, const StoredProjectModel& model)
{
    const StoredModelDisplaySource source(model);
    const LinkedRecordDisplayResolver resolver = LinkedRecordDisplayResolver::borrowing(source);
    for (qsizetype index = 0; index < records.size(); ++index) {
        const StoredRecord& record = records.at(index);
        const qint64 row = index + 2;
        for (qsizetype position = 0; position < fields.size(); ++position) {
            const StoredField& field = fields.at(position);
            QString text;
            switch (field.type) {
            case SheetColumnType::linkedRecord:
                text = LinkedRecordDerivedRefresh::linkedRecordText(record.id, field.id, resolver);
                break;
            case SheetColumnType::lookup:
                text = LinkedRecordDerivedRefresh::lookupText(record.id, field.id, {}, resolver);
                break;
            case SheetColumnType::createdAt:
                text = isoText(record.createdAt);
                break;
            case SheetColumnType::updatedAt:
                text = isoText(record.updatedAt);
                break;
            case SheetColumnType::text:
            case SheetColumnType::number:
            case SheetColumnType::date:
            case SheetColumnType::email:
            case SheetColumnType::url:
            case SheetColumnType::boolean:
            case SheetColumnType::singleSelect:
            case SheetColumnType::multiSelect:
            case SheetColumnType::formula:
            case SheetColumnType::button:
            case SheetColumnType::file:
                continue;
            }
            // An empty link or lookup text leaves the stored cell in place.
            if (!text.isEmpty())
                cells.insert(CellAddress(row, position + 1), Cell(text, text));
        }
    }
}

} // namespace

SpreadsheetSheet ProjectReader::materializeSheet(const StoredTable& stored, const StoredProjectModel& model)
{
    QList<StoredCell> cells;
    for (const StoredRecord& record : stored.records)
        cells.append(record.cellsByFieldID.values());
    return StoredProjectReading::materialize(stored, model, cells);
}

SpreadsheetSheet StoredProjectReading::materialize(
    const StoredTable& stored, const StoredProjectModel& model, const QList<StoredCell>& storedCells)
{
    return build(stored, model, [&](const StoredCellPlacement& placement, SpreadsheetSheet::CellMap& cells) {
        for (const StoredCell& cell : storedCells)
            placement.place(cell, cells);
    });
}

SpreadsheetSheet StoredProjectReading::materialize(
    const StoredTable& stored, const Result& read, SqliteConnection& connection)
{
    if (read.tablesWithRecordCells.contains(stored.id))
        return ProjectReader::materializeSheet(stored, read.model);
    return build(stored, read.model, [&](const StoredCellPlacement& placement, SpreadsheetSheet::CellMap& cells) {
        placeCells(stored.id, placement, connection, cells);
    });
}

SpreadsheetSheet StoredProjectReading::build(
    const StoredTable& stored, const StoredProjectModel& model, const CellFill& fill)
{
    const QList<StoredField> fields = sortedByOrderIndex(stored.fields);
    const QList<StoredRecord> records = sortedByOrderIndex(stored.records);

    SpreadsheetSheet::CellMap cells;
    QMap<qint64, SheetColumnType> types;
    QMap<qint64, double> widths;
    QMap<qint64, FieldOptions> options;
    QList<QUuid> fieldIDs;
    for (qsizetype position = 0; position < fields.size(); ++position) {
        const StoredField& field = fields.at(position);
        const qint64 column = position + 1;
        fieldIDs.append(field.id);
        cells.insert(CellAddress(1, column), Cell::fromRawValue(field.name));
        types.insert(column, field.type);
        if (field.width)
            widths.insert(column, *field.width);
        if (field.optionsJSON) {
            const FieldOptions decoded = StoredColumnForms::decodeFieldOptions(field.optionsJSON);
            if (!decoded.isEmpty())
                options.insert(column, decoded);
        }
    }

    QList<QUuid> recordIDs;
    recordIDs.reserve(records.size());
    for (const StoredRecord& record : records)
        recordIDs.append(record.id);
    fill(StoredCellPlacement(fields, records), cells);
    if (!fields.isEmpty())
        putDerivedCells(cells, fields, records, model);

    QList<SheetView> views;
    for (const StoredTableView& view : sortedByOrderIndex(stored.views))
        views.append(ProjectReader::sheetView(view, fieldIDs));

    SpreadsheetSheet sheet(stored.id, stored.name, std::move(cells), records.size() + 1, fields.size(), widths, types,
        fieldIDs, recordIDs, options, true, views, stored.activeViewID);
    sheet.normalizeViews();
    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    return sheet;
}

SheetView ProjectReader::sheetView(const StoredTableView& stored, const QList<QUuid>& fieldIDs)
{
    QHash<QUuid, qint64> columns;
    for (qsizetype position = 0; position < fieldIDs.size(); ++position)
        columns.insert(fieldIDs.at(position), position + 1);
    const auto columnOf = [&](const QUuid& field) { return columns.value(field, 0); };

    QList<ViewFilterRule> filters;
    for (const StoredFilter& filter : StoredViewRules::decodeFilters(stored.filtersJSON)) {
        if (const qint64 column = columnOf(filter.fieldID))
            filters.append(ViewFilterRule(filter.id, column, filter.operation, filter.value));
    }
    QList<ViewSortRule> sorts;
    for (const StoredSort& sort : StoredViewRules::decodeSorts(stored.sortsJSON)) {
        if (const qint64 column = columnOf(sort.fieldID))
            sorts.append(ViewSortRule { sort.id, column, sort.direction });
    }
    QSet<qint64> hidden;
    for (const QUuid& field : StoredViewRules::decodeFieldIDs(stored.hiddenFieldIDsJSON)) {
        if (const qint64 column = columnOf(field))
            hidden.insert(column);
    }
    QList<qint64> order;
    for (const QUuid& field : StoredViewRules::decodeFieldIDs(stored.fieldOrderJSON)) {
        if (const qint64 column = columnOf(field))
            order.append(column);
    }
    QMap<qint64, double> widths;
    for (const StoredFieldWidth& width : StoredViewRules::decodeFieldWidths(stored.fieldWidthsJSON)) {
        if (const qint64 column = columnOf(width.fieldID))
            widths.insert(column, width.width);
    }
    const StoredViewOptions boards = StoredViewOptions::viewOptions(stored.optionsJSON);
    const SheetViewType type = sheetViewTypeFromRawValue(stored.viewType).value_or(SheetViewType::grid);
    return SheetView(stored.id, stored.name, type, filters, sorts, hidden, order, widths, stored.searchText,
        std::max<qint64>(0, stored.frozenColumnCount), stored.rowDensity, boards.kanban, boards.gallery,
        boards.calendar, stored.isDefault, stored.createdAt, stored.updatedAt);
}

} // namespace zavovoz
