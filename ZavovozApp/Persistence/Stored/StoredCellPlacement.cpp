/*
 * Maps stored cell rows to addresses in a sheet and turns them into its cells. The constructor
 * indexes the fields and records once; afterwards place looks up row and column by identifier and
 * lets cellOf build the cell, while a caller that already knows the column can use cellOf
 * directly. The maps hold positions in the lists given, so they fit only a sheet built in that
 * same order.
 */
#include "Persistence/Stored/StoredCellPlacement.h"

#include "Model/FileCellValue.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredViewRules.h"

namespace zavovoz {

namespace {

bool isSelect(SheetColumnType type)
{
    return type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect;
}

std::optional<QList<FileAttachment>> storedAttachments(const std::optional<QString>& typedValueJSON)
{
    if (!typedValueJSON)
        return std::nullopt;
    try {
        const FileCellValue value = FileCellValue::fromJson(StoredViewRules::parseJSONText(*typedValueJSON));
        // An empty attachment list counts as none, the same as a missing or unreadable typed
        // value.
        if (!value.attachments.isEmpty())
            return value.attachments;
    } catch (const std::exception&) {
        // A typed value that does not read gives no attachments.
    }
    return std::nullopt;
}

} // namespace

StoredCellPlacement::StoredCellPlacement(const QList<StoredField>& fields, const QList<StoredRecord>& records)
{
    m_columns.reserve(size_t(fields.size()));
    for (qsizetype position = 0; position < fields.size(); ++position) {
        const StoredField& field = fields.at(position);
        // Select labels are decoded once per column here, so that cellOf need not parse the
        // options JSON for each cell.
        m_columns.push_back(Column { field.type, StoredColumnForms::selectLabels(field) });
        m_columnByField.insert(field.id, position + 1);
    }
    m_rowByRecord.reserve(records.size());
    // Records start at row 2: the one at index 0 goes to row 2, the one at index 2 to row 4.
    for (qsizetype index = 0; index < records.size(); ++index)
        m_rowByRecord.insert(records.at(index).id, index + 2);
}

std::optional<qint64> StoredCellPlacement::rowOf(const QUuid& recordID) const
{
    const auto found = m_rowByRecord.constFind(recordID);
    return found == m_rowByRecord.cend() ? std::nullopt : std::optional<qint64>(*found);
}

std::optional<qint64> StoredCellPlacement::columnOf(const QUuid& fieldID) const
{
    const auto found = m_columnByField.constFind(fieldID);
    return found == m_columnByField.cend() ? std::nullopt : std::optional<qint64>(*found);
}

bool StoredCellPlacement::readsTypedValue(qint64 column) const
{
    // The column must be one that columnOf returned, from 1 to the number of fields; the index is
    // not checked.
    const SheetColumnType type = m_columns[size_t(column - 1)].type;
    return isSelect(type) || type == SheetColumnType::file;
}

Cell StoredCellPlacement::cellOf(StoredCell&& stored, qint64 column) const
{
    const Column& form = m_columns[size_t(column - 1)];
    // A cell text on both sides, so that a text in place stays so.
    CellText rawText = isSelect(form.type) ? CellText(StoredColumnForms::selectText(stored, form.selectLabels))
                                           : std::move(stored.rawValue);
    // The raw text has been taken out of stored by now, which is fine because the other overload
    // does not read stored.rawValue.
    return cellOf(std::move(stored), std::move(rawText), column);
}

Cell StoredCellPlacement::cellOf(StoredCell&& stored, CellText rawText, qint64 column) const
{
    const Column& form = m_columns[size_t(column - 1)];
    Cell cell;
    cell.rawValue = std::move(rawText);
    // A select column drops the stored computed value; its text comes from the labels.
    if (!isSelect(form.type))
        cell.setComputedValue(std::move(stored.computedValue));
    // No exception is caught here, so a failure to decode the AI result reaches the caller, unlike
    // one in the attachments.
    if (stored.aiResultJSON)
        cell.setAiResult(AICellResult::fromJson(StoredViewRules::parseJSONText(*stored.aiResultJSON)));
    if (form.type == SheetColumnType::file)
        cell.setAttachments(storedAttachments(stored.typedValueJSON));
    // Must follow the assignment of rawValue, since the type is inferred from that text.
    cell.type = Cell::inferType(cell.rawValue);
    return cell;
}

void StoredCellPlacement::place(const StoredCell& stored, SpreadsheetSheet::CellMap& cells) const
{
    const std::optional<qint64> row = rowOf(stored.recordID);
    const std::optional<qint64> column = columnOf(stored.fieldID);
    // cellOf consumes its argument, so a copy is handed over and the caller's row stays whole.
    if (row && column)
        cells.insert(CellAddress(*row, *column), cellOf(StoredCell(stored), *column));
}

} // namespace zavovoz
