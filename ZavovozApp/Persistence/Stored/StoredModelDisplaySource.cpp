/*
 * Answers display questions about records and fields, such as their links, types, options and
 * shown text, from a stored project model that it owns. Each method is a lookup by identifier in
 * that model, and an unknown field or record gives none or an empty text instead of an error.
 */
#include "Persistence/Stored/StoredModelDisplaySource.h"

namespace zavovoz {

// The model is taken by value and moved in, so a caller that is done with its own can move it here
// and avoid a copy.
StoredModelDisplaySource::StoredModelDisplaySource(StoredProjectModel model)
    : m_model(std::move(model))
{
}

QList<QUuid> StoredModelDisplaySource::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    return m_model.orderedTargetIDs(recordID, fieldID);
}

std::optional<SheetColumnType> StoredModelDisplaySource::columnType(const QUuid& fieldID) const
{
    const auto field = m_model.fieldsByID.constFind(fieldID);
    if (field == m_model.fieldsByID.constEnd())
        return std::nullopt;
    return field->type;
}

std::optional<LinkedRecordFieldOptions> StoredModelDisplaySource::linkedRecordOptions(const QUuid& fieldID) const
{
    const std::optional<FieldOptions> options = m_model.fieldOptions(fieldID);
    // None has two sources that callers cannot tell apart: no options for the field at all, or
    // options without a linked-record part.
    return options ? options->linkedRecord : std::nullopt;
}

std::optional<LookupFieldOptions> StoredModelDisplaySource::lookupOptions(const QUuid& fieldID) const
{
    const std::optional<FieldOptions> options = m_model.fieldOptions(fieldID);
    return options ? options->lookup : std::nullopt;
}

std::optional<QUuid> StoredModelDisplaySource::primaryFieldID(const QUuid& recordID) const
{
    const auto record = m_model.recordsByID.constFind(recordID);
    if (record == m_model.recordsByID.constEnd())
        return std::nullopt;
    // Goes from the record to its table and on to that table's first field, so all records of one
    // table get the same primary field. A table with no entry in the map gives none.
    const auto first = m_model.firstFieldByTableID.constFind(record->tableID);
    if (first == m_model.firstFieldByTableID.constEnd())
        return std::nullopt;
    return first->id;
}

QString StoredModelDisplaySource::displayValue(const QUuid& recordID, const QUuid& fieldID) const
{
    // A field of another table shows nothing for the record, not the record's own times.
    const auto record = m_model.recordsByID.constFind(recordID);
    const auto field = m_model.fieldsByID.constFind(fieldID);
    if (record == m_model.recordsByID.constEnd() || field == m_model.fieldsByID.constEnd()
        || record->tableID != field->tableID)
        return QString();
    // Reached only when record and field both exist and belong to the same table.
    return m_model.storedValue(recordID, fieldID);
}

} // namespace zavovoz
