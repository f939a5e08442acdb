/*
 * Finds fields and records by id and reads their types, options and shown text. The constructor
 * walks the tables once and fills two hashes, one from field id to table and column, the other
 * from record id to table and row offset. The other methods look an id up there and then read the
 * table at that position in m_sheets. No method changes m_sheets afterwards, which keeps the
 * stored positions valid. An unknown id gives an empty optional or an empty string.
 */
#include "Links/LinkedRecordDisplayIndex.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

LinkedRecordDisplayIndex::LinkedRecordDisplayIndex(QList<SpreadsheetSheet> sheets)
    : m_sheets(std::move(sheets))
{
    qsizetype fieldCount = 0;
    qsizetype recordCount = 0;
    for (const SpreadsheetSheet& table : std::as_const(m_sheets)) {
        fieldCount += table.fieldIDs().size();
        recordCount += table.recordIDs().size();
    }
    // The totals are counted first so that the hashes need not grow while they are filled.
    // Repeated ids only make the totals too high.
    m_fieldLocations.reserve(fieldCount);
    m_recordLocations.reserve(recordCount);
    // One record hash instead of two keeps the build to one insertion per record id.
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        const SpreadsheetSheet& table = m_sheets.at(i);
        // Columns are stored 1-based but record offsets 0-based: the first field of the second
        // table becomes { 1, 1 }, its first record { 1, 0 }.
        for (qsizetype k = 0; k < table.fieldIDs().size(); ++k)
            m_fieldLocations.insert(table.fieldIDs().at(k), FieldLocation { i, k + 1 });
        for (qsizetype j = 0; j < table.recordIDs().size(); ++j)
            m_recordLocations.insert(table.recordIDs().at(j), RecordLocation { i, j });
    }
}

std::optional<LinkedRecordDisplayIndex::FieldLocation> LinkedRecordDisplayIndex::fieldLocation(
    const QUuid& fieldID) const
{
    const auto it = m_fieldLocations.constFind(fieldID);
    if (it == m_fieldLocations.cend())
        return std::nullopt;
    return it.value();
}

std::optional<qsizetype> LinkedRecordDisplayIndex::recordSheetIndex(const QUuid& recordID) const
{
    const auto it = m_recordLocations.constFind(recordID);
    if (it == m_recordLocations.cend())
        return std::nullopt;
    return it->sheetIndex;
}

std::optional<qsizetype> LinkedRecordDisplayIndex::recordRowOffset(const QUuid& recordID) const
{
    const auto it = m_recordLocations.constFind(recordID);
    if (it == m_recordLocations.cend())
        return std::nullopt;
    return it->rowOffset;
}

std::optional<SheetColumnType> LinkedRecordDisplayIndex::columnType(const QUuid& fieldID) const
{
    const auto location = fieldLocation(fieldID);
    if (!location)
        return std::nullopt;
    return m_sheets.at(location->sheetIndex).columnType(location->column);
}

// Empty both for an unknown field and for a column without an options entry; the two callers below
// treat these cases alike.
std::optional<FieldOptions> LinkedRecordDisplayIndex::fieldOptions(const QUuid& fieldID) const
{
    const auto location = fieldLocation(fieldID);
    if (!location)
        return std::nullopt;
    const SpreadsheetSheet& table = m_sheets.at(location->sheetIndex);
    const auto it = table.fieldOptions().constFind(location->column);
    if (it == table.fieldOptions().cend())
        return std::nullopt;
    return it.value();
}

std::optional<LinkedRecordFieldOptions> LinkedRecordDisplayIndex::linkedRecordOptions(const QUuid& fieldID) const
{
    const auto options = fieldOptions(fieldID);
    if (!options)
        return std::nullopt;
    // The link part is itself optional, so a field whose options lack it gives the same empty
    // answer as an unknown field.
    return options->linkedRecord;
}

std::optional<LookupFieldOptions> LinkedRecordDisplayIndex::lookupOptions(const QUuid& fieldID) const
{
    const auto options = fieldOptions(fieldID);
    if (!options)
        return std::nullopt;
    return options->lookup;
}

// Takes a record id, not a field id: the record decides the table, and the first entry of that
// table's field list is the answer.
std::optional<QUuid> LinkedRecordDisplayIndex::primaryFieldID(const QUuid& recordID) const
{
    const auto sheetIndex = recordSheetIndex(recordID);
    if (!sheetIndex)
        return std::nullopt;
    const SpreadsheetSheet& table = m_sheets.at(*sheetIndex);
    if (table.fieldIDs().isEmpty())
        return std::nullopt;
    return table.fieldIDs().first();
}

QString LinkedRecordDisplayIndex::displayValue(const QUuid& recordID, const QUuid& fieldID) const
{
    const auto field = m_fieldLocations.constFind(fieldID);
    const auto record = m_recordLocations.constFind(recordID);
    // Row and column must come from the same table, otherwise they would together address an
    // unrelated cell.
    if (field == m_fieldLocations.cend() || record == m_recordLocations.cend()
        || record->sheetIndex != field->sheetIndex)
        return QString();
    const SpreadsheetSheet& table = m_sheets.at(field->sheetIndex);
    // Turns the 0-based offset into a 1-based sheet row, leaving room for a header row. Offset 4
    // is row 6 with a header row and row 5 without.
    const qint64 row = std::max<qint64>(record->rowOffset + 1 + (table.usesHeaderRow() ? 1 : 0), 1);
    const qint64 column = std::max<qint64>(field->column, 1);
    return table.displayValue(row, column);
}

} // namespace zavovoz
